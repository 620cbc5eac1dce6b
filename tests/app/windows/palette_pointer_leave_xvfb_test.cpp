// A magnified palette settles back at rest once the X server's pointer leaves it, and magnifies
// again once the pointer comes back onto an icon, also where the pointer's places outside are over
// no window of the program (the simulated desktop is not shown): from over an icon, from the gap
// between two magnified icons and from the clear part above them, by a jump away and upward step by
// step, and, without a compositing manager, through a clear part of the window that its shape lets
// the pointer through. Off its icons the palette passes clicks through, and X then lets the pointer
// through all of its window. Skipped on the offscreen platform; ctest runs the With* tests beside a
// compositing manager and the Without* tests without one (see tests/CMakeLists.txt).

#include "support/app/palette_program_xvfb_fixture.h"
#include "support/qt/x_window_shape.h"

#include "platform/qt/windows/compositing_watch.h"
#include "platform/sim/input/world_input.h"
#include "platform/sim/world.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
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

    // A place the pointer leaves from, in X's screen coordinates, from the magnified icons' frames
    // (screen space, y up) and the palette window's frame.
    using Place = std::function<QPoint(const std::vector<Rect>&, QRect)>;

    // Moves the X pointer to `place`, and again while the magnified icons move it away (they follow
    // the pointer, by a pixel or more), until they hold still, the program has the pointer there and
    // the palette is still magnified. Where the pointer rests then; none when it does not.
    std::optional<QPoint> restPointerAt(const Place& place) {
        int stillTurns = 0;
        QPoint at;
        const bool rests = runUntil([&] {
            const std::vector<Rect> icons = iconFrames(*root);
            if (icons.size() < 3) {
                return false;
            }
            const QPoint wanted = place(icons, paletteFrame());
            const test_support::XTestPointer::Position position = pointer->position();
            at = QPoint(position.x, position.y);
            if ((wanted - at).manhattanLength() > 2) {
                pointer->moveTo(wanted.x(), wanted.y());
                stillTurns = 0;
                return false;
            }
            ++stillTurns;
            return stillTurns >= 5 &&
                   program->appHost()->world().input().location() == platform::qt::appKitPointFromQt(at) &&
                   !root->isAnimating() && root->magnificationProgress() == 1;
        });
        return rests ? std::optional(at) : std::nullopt;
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

    // From each place, by each path: the palette settles, and magnifies again under the pointer
    // back on its icon.
    void leaveFromEachPlaceByEachPath(bool compositing) {
        auto* watch = platform::qt::CompositingWatch::ofApplication();
        ASSERT_NE(watch, nullptr);
        ASSERT_EQ(watch->isCompositing(), compositing) << "runs with a compositing manager only if told";
        struct Start {
            std::string name;
            Place place;
        };
        const std::vector<Start> starts = {
            {"over an icon", [](const std::vector<Rect>& icons, QRect) { return iconArea(icons[1]).center(); }},
            {"the gap between two magnified icons",
             [](const std::vector<Rect>& icons, QRect) {
                 const double gap = (icons[1].maxX() + icons[2].minX()) / 2;
                 return platform::qt::qtRectFromAppKit(Rect(gap, icons[1].midY(), 1, 1)).topLeft();
             }},
            {"the clear part above them",
             [](const std::vector<Rect>& icons, QRect) {
                 const double top = std::max({icons[0].maxY(), icons[1].maxY(), icons[2].maxY()});
                 return platform::qt::qtRectFromAppKit(Rect(icons[1].midX(), top + 4, 1, 1)).topLeft();
             }},
        };
        struct Leaving {
            std::string name;
            std::function<std::vector<QPoint>(QPoint, QRect)> path;
        };
        const std::vector<Leaving> paths = {
            {"by a jump to the middle of the screen",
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
        ASSERT_NO_FATAL_FAILURE(magnifyOverSecondIcon());
        for (const Start& start : starts) {
            for (const Leaving& leaving : paths) {
                SCOPED_TRACE("from " + start.name + " " + leaving.name);
                const std::optional<QPoint> from = restPointerAt(start.place);
                ASSERT_TRUE(from) << "the palette does not stay magnified with the pointer there";
                ASSERT_TRUE(paletteFrame().contains(*from)) << "the place is outside the palette's window";
                EXPECT_TRUE(settlesAfterLeavingThrough(leaving.path(*from, paletteFrame())))
                    << "the palette stays magnified";
                ASSERT_NO_FATAL_FAILURE(restPointerOnIcon(1)) << "the palette no longer follows the pointer";
            }
        }
    }

    QRect paletteFrame() const { return platform::qt::qtRectFromAppKit(window->panel().window().frame()); }

    // What a failed look at the window's shape saw: its shown rectangles near `at`, the window's frame
    // as the program and the server have it, and the icons as last drawn.
    std::string describe(const QRegion& shape, QRect frame, QPoint at) const {
        const auto text = [](QRect r) {
            return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
                   std::to_string(r.height());
        };
        std::string out = "point " + std::to_string(at.x()) + "," + std::to_string(at.y()) + "; frame " + text(frame);
        QWindow* shown = root->window()->windowHandle();
        if (const auto server = shown && shown->handle() ? pointer->frameOf(shown->winId()) : std::nullopt) {
            out += "; on the server " + text(QRect(server->x, server->y, server->width, server->height));
        }
        out += "; icons";
        for (const Rect& icon : iconFrames(*root)) {
            out += " " + text(platform::qt::qtRectFromAppKit(icon));
        }
        // The shape's rectangles near the window's top, in its own coordinates.
        out += "; animating " + std::to_string(root->isAnimating()) + "; shape within " + text(shape.boundingRect()) +
               ", at its top";
        for (const QRect& rect : shape) {
            if (rect.top() <= at.y() - frame.top() + 10) {
                out += " " + text(rect);
            }
        }
        return out;
    }
};

TEST_F(PalettePointerLeaveXvfbTest, WithACompositorAMagnifiedPaletteSettlesAfterThePointerLeavesForNoWindow) {
    leaveFromEachPlaceByEachPath(true);
}

TEST_F(PalettePointerLeaveXvfbTest, WithoutACompositorAMagnifiedPaletteSettlesAfterThePointerLeavesForNoWindow) {
    leaveFromEachPlaceByEachPath(false);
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
    ASSERT_FALSE(shape->contains(clear - frame.topLeft()))
        << "the window draws above its last icon: " << describe(*shape, frame, clear);
    const test_support::XTestPointer::Position at = pointer->position();
    // Sideways into the clear part, then up and away, each place over no window of the program.
    EXPECT_TRUE(settlesAfterLeavingThrough({QPoint(at.x, clear.y()), clear, QPoint(clear.x(), frame.top() - 60)}))
        << "the palette stays magnified";
}

} // namespace
} // namespace zelmar::app
