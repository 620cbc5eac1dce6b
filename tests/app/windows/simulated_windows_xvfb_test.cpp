// Other applications' windows on the simulated desktop of the running program, acted on through the
// X server's pointer and keyboard as a user would: the windows the simulated Mac opens at start show
// with their title bars beside the palette; a click on a window's minimize button sends
// it into the simulated Dock with the Dock's own effect, a click on its tile there brings it back,
// and Super+M (Command-M) minimizes the window of the application in front. The screenshots stay in
// the tests' build folder. Skipped on the offscreen platform; ctest runs each test under xvfb-run
// beside a compositing manager (see tests/CMakeLists.txt).

#include "support/app/simulated_windows_xvfb_fixture.h"

#include "platform/sim/dock/world_dock.h"
#include "platform/sim/windows/window_chrome.h"
#include "platform/sim/windows/world_minimizing.h"
#include "platform/sim/windows/world_windows.h"
#include "platform/sim/world.h"

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

class SimulatedWindowsXvfbTest : public SimulatedWindowsProgramXvfbTest {
protected:
    bool isMinimized(platform::WindowNumber number) {
        const std::optional<platform::sim::SimWindow> window = world().windows().window(number);
        return window && window->minimized && !world().minimizing().transition(number);
    }
    bool isShown(platform::WindowNumber number) {
        const std::optional<platform::sim::SimWindow> window = world().windows().window(number);
        return window && !window->minimized && window->onScreen && !world().minimizing().transition(number);
    }

    static bool isNear(QColor color, QColor expected) {
        return std::abs(color.red() - expected.red()) + std::abs(color.green() - expected.green()) +
                   std::abs(color.blue() - expected.blue()) <
               30;
    }
};

TEST_F(SimulatedWindowsXvfbTest, TheMinimizeButtonTheDocksTileAndSuperMActOnAWindow) {
    ASSERT_NO_FATAL_FAILURE(showPalette());
    const std::optional<platform::sim::SimWindow> shown = frontWindow();
    ASSERT_TRUE(shown) << "no simulated application window at start";
    const Rect button = platform::sim::windowButtonFrame(shown->frame, platform::sim::WindowButton::minimize);
    const QImage screen = test_support::grabSettledScreen("simulated_windows_at_start.png");
    EXPECT_TRUE(isNear(screen.pixelColor(static_cast<int>(button.midX()), static_cast<int>(button.midY())),
                       QColor(0xFE, 0xBC, 0x2E)))
        << "the minimize button shows on screen";

    clickAt(Point(button.midX(), button.midY()));
    ASSERT_TRUE(runUntil([&] { return world().minimizing().transition(shown->number).has_value(); }))
        << "the click did not start the Dock's effect";
    ASSERT_TRUE(runUntil([&] { return isMinimized(shown->number); }));
    const std::optional<Rect> tile = world().dock().minimizedWindowTileFrame(shown->number);
    ASSERT_TRUE(tile);
    test_support::grabSettledScreen("simulated_windows_minimized.png");

    const Rect tileInX = windowServerRectFromAppKit(*tile, world().windows().primaryHeight());
    clickAt(Point(tileInX.midX(), tileInX.midY()));
    ASSERT_TRUE(runUntil([&] { return isShown(shown->number); })) << "a click on the tile did not restore it";

    // Command-M reaches the application in front, once a click on its window brought it there.
    ASSERT_NO_FATAL_FAILURE(clickToBringToFront(*shown));
    pointer->pressChord({"Super_L", "m"});
    ASSERT_TRUE(runUntil([&] { return isMinimized(shown->number); })) << "Super+M did not minimize the window";
}

} // namespace
} // namespace zelmar::app
