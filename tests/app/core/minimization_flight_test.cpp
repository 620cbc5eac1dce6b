// A window minimized through its button flies into the palette's cell and back out when the cell
// restores it: the program's windows stand in a Qt window stack, as in the application, so the
// palettes lay out their cells and report where they will be, and the flights have panels of their
// own.

#include "support/app/minimization_fixture.h"

#include "platform/sim/input/world_input.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <string>

namespace zelmar::app {
namespace {

using MinimizationFlightTest = MinimizationTest;

TEST_F(MinimizationFlightTest, AMinimizeButtonClickFliesTheWindowsImageIntoANewCell) {
    const platform::WindowNumber window = launchIntercepting(true);
    ZelmarVekMinimizedWindows& engine = coordinator().service();

    world->input().click(minimizeButton(window));
    runUntil([&] { return engine.flightCount() == 1; });
    ASSERT_EQ(engine.flightCount(), 1U) << "the image flies from the window to the palette's new cell";
    EXPECT_FALSE(minimized(window)) << "the window is minimized once the image has landed";
    ASSERT_EQ(cells().size(), 1U);
    EXPECT_TRUE(cells()[0].isAnimating);

    runUntil([&] { return minimized(window) && engine.flightCount() == 0 && !cells()[0].isAnimating; });
    EXPECT_TRUE(minimized(window));
    ASSERT_EQ(cells().size(), 1U);
    EXPECT_EQ(cells()[0].id.windowID, window);
    EXPECT_FALSE(engine.operation(cells()[0].id));
    EXPECT_TRUE(engine.imageForWindow(cells()[0].id)) << "the cell shows the window's thumbnail";
    for (const std::string& line : log.messages("windows")) {
        EXPECT_EQ(line.find("using native minimization"), std::string::npos) << line;
    }
}

} // namespace
} // namespace zelmar::app
