// A magnified palette settles back at rest once the X server's pointer leaves it, also where the
// pointer's first place outside is over no window of the program (the simulated desktop is not
// shown): a jump away, leaving upward step by step, and, without a compositing manager, leaving
// through a clear part of the window that its shape lets the pointer through. Skipped on the
// offscreen platform; ctest runs the With* tests beside a compositing manager and the Without*
// tests without one (see tests/CMakeLists.txt).

#include "support/app/palette_program_xvfb_fixture.h"
#include "support/qt/x_window_shape.h"

#include "platform/qt/windows/compositing_watch.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace zelmar::app {
namespace {

class PalettePointerLeaveXvfbTest : public PaletteProgramXvfbTest {
protected:
    void SetUp() override {
        // Restored with the rest of the program's environment when the test ends.
        ::unsetenv("ZELMAR_SIM_DESKTOP");
        seededFirstLaunch = true;
        PaletteProgramXvfbTest::SetUp();
    }

    // The palette magnified under the pointer resting on its second icon, nothing else shown.
    void magnifyOverSecondIcon() {
        ASSERT_EQ(program->desktop(), nullptr) << "runs without the simulated desktop";
        ASSERT_NO_FATAL_FAILURE(showPaletteAtRest(4));
        ASSERT_NO_FATAL_FAILURE(restPointerOnIcon(1));
    }

    // Moves the X pointer through `path` (X's screen coordinates), one point a turn, and then waits
    // for the palette to settle at rest.
    bool settlesAfterLeavingThrough(const std::vector<QPoint>& path) {
        std::size_t next = 0;
        return runUntil([&] {
            if (next < path.size()) {
                pointer->moveTo(path[next].x(), path[next].y());
                ++next;
                return false;
            }
            return isMagnified(*root, *window, false);
        });
    }

    QRect paletteFrame() const { return platform::qt::qtRectFromAppKit(window->panel().window().frame()); }
};

TEST_F(PalettePointerLeaveXvfbTest, WithACompositorAMagnifiedPaletteSettlesAfterThePointerLeavesForNoWindow) {
    struct Case {
        std::string name;
        // From the pointer's place on the magnified icon and the palette window's frame.
        std::function<std::vector<QPoint>(QPoint, QRect)> path;
    };
    const std::vector<Case> cases = {
        {"a jump to the middle of the screen",
         [](QPoint, QRect) { return std::vector<QPoint>{QGuiApplication::primaryScreen()->geometry().center()}; }},
        {"upward in steps of 20 pixels",
         [](QPoint from, QRect frame) {
             std::vector<QPoint> path;
             for (int y = from.y() - 20; y > frame.top() - 100; y -= 20) {
                 path.emplace_back(from.x(), y);
             }
             return path;
         }},
    };
    for (const Case& leaving : cases) {
        SCOPED_TRACE(leaving.name);
        ASSERT_NO_FATAL_FAILURE(magnifyOverSecondIcon());
        const test_support::XTestPointer::Position at = pointer->position();
        EXPECT_TRUE(settlesAfterLeavingThrough(leaving.path(QPoint(at.x, at.y), paletteFrame())))
            << "the palette stays magnified";
    }
}

TEST_F(PalettePointerLeaveXvfbTest, WithoutACompositorAMagnifiedPaletteSettlesAfterThePointerLeavesThroughAClearPart) {
    auto* watch = platform::qt::CompositingWatch::ofApplication();
    ASSERT_NE(watch, nullptr);
    ASSERT_FALSE(watch->isCompositing()) << "runs without a compositing manager";
    ASSERT_NO_FATAL_FAILURE(magnifyOverSecondIcon());
    auto& widget = dynamic_cast<platform::qt::Panel&>(window->panel().window()).widget();
    const std::optional<QRegion> shape =
        test_support::xBoundingShape(static_cast<std::uint32_t>(widget.internalWinId()));
    ASSERT_TRUE(shape) << "the magnified palette's window has no shape";

    // Above the last icon, the least magnified, where the window keeps room for a fully magnified one
    // and draws nothing: X lets the pointer through there, to the root window.
    const QRect frame = paletteFrame();
    const QRect last = iconArea(iconFrames(*root).back());
    const QPoint clear(last.center().x(), frame.top() + 2);
    ASSERT_TRUE(frame.contains(clear));
    ASSERT_FALSE(shape->contains(clear - frame.topLeft())) << "the window draws above its last icon";
    const test_support::XTestPointer::Position at = pointer->position();
    // Sideways into the clear part, then up and away, each place over no window of the program.
    EXPECT_TRUE(settlesAfterLeavingThrough({QPoint(at.x, clear.y()), clear, QPoint(clear.x(), frame.top() - 60)}))
        << "the palette stays magnified";
}

} // namespace
} // namespace zelmar::app
