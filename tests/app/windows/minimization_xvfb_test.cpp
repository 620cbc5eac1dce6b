// Windows minimized into a palette through the running program on a real X server (Xvfb), acted on
// through the X server's pointer as a user would: a click on a simulated window's minimize button
// flies the window's image into a new cell of the palette that lists minimized windows, the window
// ends minimized and the cell shows it; a click on the cell flies the image back and restores the
// window to its frame. The screenshots stay in the tests' build folder. Skipped on the offscreen
// platform; ctest runs it under xvfb-run beside a compositing manager (see tests/CMakeLists.txt).

#include "support/app/simulated_windows_xvfb_fixture.h"

#include "app/core/composition/minimize/zelmar_vek_minimization_coordinator.h"
#include "platform/sim/system/permissions/world_permissions.h"
#include "platform/sim/windows/window_chrome.h"
#include "platform/sim/windows/world_windows.h"
#include "platform/sim/world.h"

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

class MinimizationXvfbTest : public SimulatedWindowsProgramXvfbTest {
protected:
    // The palette lists and animates minimized windows, with both permissions, and gestures are
    // intercepted.
    void showMinimizedWindows(PaletteVisibility visibility) {
        ASSERT_NO_FATAL_FAILURE(showPalette());
        world().permissions().setGranted(platform::sim::Permission::accessibility, true);
        world().permissions().setGranted(platform::sim::Permission::screenRecording, true);
        PaletteConfiguration palette = window->model()->configuration();
        palette.showsMinimizedWindows = true;
        palette.animatesMinimizedWindows = true;
        palette.minimizedWindowAnimation = MinimizedWindowAnimation::genie;
        palette.visibility = visibility;
        components().store.store->updatePalette(palette);
        ASSERT_TRUE(runUntil([&] { return engine().interceptsEvents(); })) << "minimize gestures are not intercepted";
        settle();
    }

    ZelmarVekMinimizedWindows& engine() {
        return program->delegate()->controller()->minimizationCoordinator()->service();
    }

    bool isMinimized(platform::WindowNumber number) {
        const std::optional<platform::sim::SimWindow> window = world().windows().window(number);
        return window && window->minimized;
    }

    // The palette's cell of the window, when it has one.
    std::optional<ZelmarVekMinimizedWindowDescriptor> cellOf(platform::WindowNumber number) {
        for (const PalettePresentationItem& item : window->model()->displayedPresentationItems()) {
            if (const auto* cell = std::get_if<PalettePresentationItem::MinimizedWindow>(&item.content.value());
                cell && cell->descriptor.id.windowID == number) {
                return cell->descriptor;
            }
        }
        return std::nullopt;
    }

    // The share of the pixels of `area` that differ clearly between two screenshots.
    static double shareChanged(const QImage& one, const QImage& other, const QRect& area) {
        int changed = 0;
        int all = 0;
        for (int y = area.top(); y <= area.bottom(); y += 2) {
            for (int x = area.left(); x <= area.right(); x += 2) {
                const QColor a = one.pixelColor(x, y);
                const QColor b = other.pixelColor(x, y);
                changed +=
                    std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 30;
                ++all;
            }
        }
        return all == 0 ? 0 : static_cast<double>(changed) / all;
    }
};

TEST_F(MinimizationXvfbTest, TheMinimizeButtonFliesTheWindowIntoItsCellAndTheCellBringsItBack) {
    ASSERT_NO_FATAL_FAILURE(showMinimizedWindows(PaletteVisibility::show));
    const std::optional<platform::sim::SimWindow> shown = frontWindow();
    ASSERT_TRUE(shown) << "no simulated application window at start";

    const Rect button = platform::sim::windowButtonFrame(shown->frame, platform::sim::WindowButton::minimize);
    clickAt(Point(button.midX(), button.midY()));
    ASSERT_TRUE(runUntil([&] { return engine().flightCount() == 1; }, 5ms)) << "no flight into the palette";
    // Halfway through the genie's half second.
    runProgramUntil(
        clock, [] { return false; }, 5ms, 50);
    ASSERT_EQ(engine().flightCount(), 1U);
    const QImage flying = test_support::grabSettledScreen("minimization_mid_flight.png");

    ASSERT_TRUE(runUntil([&] { return isMinimized(shown->number) && engine().flightCount() == 0; }))
        << "the window did not end minimized";
    ASSERT_TRUE(runUntil([&] { return cellOf(shown->number) && !cellOf(shown->number)->isAnimating; }));
    const ZelmarVekMinimizedWindowDescriptor cell = *cellOf(shown->number);
    EXPECT_TRUE(engine().imageForWindow(cell.id)) << "the cell shows the window's thumbnail";
    settle();
    const QImage landed = test_support::grabSettledScreen("minimization_landed.png");

    // Between the window and the palette (beside and above it) the flying image showed; now the
    // desktop does.
    const double screenHeight = world().windows().primaryHeight();
    const Rect paletteFrame = window->currentSolution()->windowFrame;
    const QRect paletteInX = platform::qt::qtRectFromAppKit(paletteFrame);
    const int left = paletteInX.right() + 4;
    const int right = static_cast<int>(shown->frame.minX()) - 4;
    const int top = static_cast<int>(shown->frame.midY());
    const int bottom = paletteInX.top() - 4;
    ASSERT_TRUE(left < right && top < bottom) << "no room between the window and the palette";
    const QRect band(left, top, right - left, bottom - top);
    EXPECT_GT(shareChanged(flying, landed, band), 0.02) << "no image between the window and the palette mid-flight";

    const std::optional<Rect> cellFrame = root->cellFrameInScreen(PalettePresentationItemID::minimizedWindow(cell.id));
    ASSERT_TRUE(cellFrame) << "the cell was not drawn";
    const Rect cellInX = windowServerRectFromAppKit(*cellFrame, screenHeight);
    clickAt(Point(cellInX.midX(), cellInX.midY()));
    ASSERT_TRUE(runUntil([&] { return !isMinimized(shown->number) && engine().flightCount() == 0; }))
        << "a click on the cell did not restore the window";
    EXPECT_EQ(world().windows().window(shown->number)->frame, shown->frame);
    EXPECT_TRUE(runUntil([&] { return !cellOf(shown->number); })) << "the cell stays";
    test_support::grabSettledScreen("minimization_restored.png");
}

// An auto-hidden palette takes the window at once: the image flies towards the screen's edge, where
// the hidden palette's cell is, and the palette stays hidden.
TEST_F(MinimizationXvfbTest, AWindowFliesIntoAnAutoHiddenPaletteAtOnce) {
    ASSERT_NO_FATAL_FAILURE(showMinimizedWindows(PaletteVisibility::autoHide));
    const std::optional<platform::sim::SimWindow> shown = frontWindow();
    ASSERT_TRUE(shown) << "no simulated application window at start";
    const Rect button = platform::sim::windowButtonFrame(shown->frame, platform::sim::WindowButton::minimize);
    pointer->moveTo(static_cast<int>(button.midX()), static_cast<int>(button.midY()));
    ASSERT_TRUE(runUntil([&] { return window->isConcealed() && !window->autoHideTransition(); }))
        << "the palette does not hide";

    const Instant clicked = clock.now();
    clickAt(Point(button.midX(), button.midY()));
    ASSERT_TRUE(runUntil([&] { return engine().flightCount() == 1 || isMinimized(shown->number); }, 5ms));
    EXPECT_EQ(engine().flightCount(), 1U) << "no flight into the hidden palette";
    EXPECT_LT(clock.now() - clicked, std::chrono::milliseconds(500)) << "the flight waited for the palette";
    test_support::grabSettledScreen("minimization_into_hidden_palette.png");

    ASSERT_TRUE(runUntil([&] { return isMinimized(shown->number) && engine().flightCount() == 0; }))
        << "the window did not end minimized";
    EXPECT_TRUE(cellOf(shown->number)) << "the hidden palette lists the window";
    EXPECT_TRUE(window->isConcealed()) << "the palette stays hidden";
}

} // namespace
} // namespace zelmar::app
