// The permission window's controller as other windows see it: its level and which window is its.

#include "dock/permission/window/zelmar_vek_accessibility_permission_window_controller.h"

#include "platform/windows/registered_window.h"
#include "support/sim/sim_world_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace zelmar {
namespace {

struct LevelCase {
    const char* name;
    std::int32_t dockWindowLevel;
    std::int32_t permissionLevel;
};

class PermissionWindowLevelTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(PermissionWindowLevelTest, IsAboveTheDockButNeverBelowModalPanels) {
    EXPECT_EQ(accessibilityPermissionWindowLevel(GetParam().dockWindowLevel), GetParam().permissionLevel);
}

INSTANTIATE_TEST_SUITE_P(DockLevels, PermissionWindowLevelTest,
                         ::testing::Values(LevelCase{"MacDock", 20, 21}, LevelCase{"JustBelowModal", 6, 8},
                                           LevelCase{"OneBelowModal", 7, 8}, LevelCase{"AtModal", 8, 9},
                                           LevelCase{"Normal", 0, 8}, LevelCase{"BelowNormal", -20, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

using PermissionWindowControllerTest = platform::sim::SimWorldTest;

TEST_F(PermissionWindowControllerTest, ItsWindowStandsAtThePermissionLevelAndIsKnownWhileItLives) {
    EXPECT_EQ(ZelmarVekAccessibilityPermissionWindowController::windowLevel(), 21);
    platform::RegisteredWindow other(*host.windowRegistry, false);
    platform::WindowNumber number = 0;
    {
        ZelmarVekAccessibilityPermissionWindowController controller(
            std::make_unique<platform::RegisteredWindow>(*host.windowRegistry, false));
        number = controller.window().windowNumber();
        EXPECT_EQ(controller.window().level(), 21);
        EXPECT_EQ(ZelmarVekAccessibilityPermissionWindowController::controllerOf(number), &controller);
        EXPECT_EQ(ZelmarVekAccessibilityPermissionWindowController::controllerOf(other.windowNumber()), nullptr);
    }
    EXPECT_EQ(ZelmarVekAccessibilityPermissionWindowController::controllerOf(number), nullptr);
}

} // namespace
} // namespace zelmar
