// The palette's window on an X server with and without a compositing manager. Without one, the
// server would show the window's clear parts (its room for magnification) black, so the window takes
// the shape of what it draws: its plate and icons. With one, the window keeps no shape; one that
// starts later takes the shape away. Skipped on the offscreen platform; ctest runs the Without*
// tests under xvfb-run alone and the With* tests beside a compositing manager (see
// tests/CMakeLists.txt).

#include "support/app/palette_program_xvfb_fixture.h"
#include "support/qt/x_window_shape.h"

#include "platform/qt/windows/compositing_watch.h"

#include <algorithm>
#include <sstream>
#include <string>

namespace zelmar::app {
namespace {

class PaletteShapeXvfbTest : public PaletteProgramXvfbTest {
protected:
    QWidget& paletteWidget() const { return dynamic_cast<platform::qt::Panel&>(window->panel().window()).widget(); }

    std::optional<QRegion> shape() const {
        return test_support::xBoundingShape(static_cast<std::uint32_t>(paletteWidget().internalWinId()));
    }

    // The middle of each icon, in the window's coordinates.
    std::vector<QPoint> iconMiddles() const {
        std::vector<QPoint> middles;
        const QPoint origin = paletteWidget().geometry().topLeft();
        for (const Rect& frame : iconFrames(*root)) {
            middles.push_back(iconArea(frame).center() - origin);
        }
        return middles;
    }

    std::string describe() const {
        std::ostringstream text;
        const auto region = shape();
        text << "window " << paletteWidget().internalWinId() << " " << paletteWidget().width() << "x"
             << paletteWidget().height();
        if (region) {
            const QRect bounds = region->boundingRect();
            text << " shape " << bounds.x() << "," << bounds.y() << " " << bounds.width() << "x" << bounds.height();
        }
        for (const QPoint middle : iconMiddles()) {
            text << " icon " << middle.x() << "," << middle.y() << (region && region->contains(middle) ? "+" : "-");
        }
        return text.str();
    }

    // Shaped to hold the icons and none of the window's corners, which lie in its clear room.
    bool isShapedToItsPlate() const {
        const auto region = shape();
        if (!region) {
            return false;
        }
        const QRect all = paletteWidget().rect();
        for (const QPoint corner : {all.topLeft(), all.topRight(), all.bottomLeft(), all.bottomRight()}) {
            if (region->contains(corner)) {
                return false;
            }
        }
        const auto middles = iconMiddles();
        return !middles.empty() &&
               std::all_of(middles.begin(), middles.end(), [&](QPoint middle) { return region->contains(middle); });
    }
};

TEST_F(PaletteShapeXvfbTest, WithoutACompositorThePaletteWindowHoldsOnlyWhatItDrawsUntilOneStarts) {
    auto* watch = platform::qt::CompositingWatch::ofApplication();
    ASSERT_NE(watch, nullptr);
    ASSERT_FALSE(watch->isCompositing()) << "runs without a compositing manager";
    ASSERT_NO_FATAL_FAILURE(showPaletteAtRest(4));
    ASSERT_TRUE(runUntil([&] { return isShapedToItsPlate(); })) << describe();

    test_support::TestCompositor compositor;
    ASSERT_TRUE(compositor.isStarted()) << "xcompmgr is not installed (scripts/install-deps)";
    ASSERT_TRUE(runUntil([&] { return watch->isCompositing() && !shape(); }));
}

TEST_F(PaletteShapeXvfbTest, WithACompositorThePaletteWindowHasNoShape) {
    auto* watch = platform::qt::CompositingWatch::ofApplication();
    ASSERT_NE(watch, nullptr);
    ASSERT_TRUE(watch->isCompositing()) << "runs beside a compositing manager";
    ASSERT_NO_FATAL_FAILURE(showPaletteAtRest(4));
    EXPECT_FALSE(shape());
}

} // namespace
} // namespace zelmar::app
