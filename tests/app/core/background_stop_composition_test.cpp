// Stopping an application that runs in the background, through the program's running-application
// operations: the permission window asks first, one stop runs at a time.

#include "support/app/app_core_fixture.h"
#include "support/app/permission_windows.h"

#include "platform/sim/system/permissions/world_permissions.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmar::app {
namespace {

using Result = Expected<void, Error>;

Task<void> collect(Task<Result> task, std::shared_ptr<std::optional<Result>> into) {
    *into = co_await std::move(task);
}

class BackgroundStopCompositionTest : public AppCoreTest {
protected:
    std::shared_ptr<std::optional<Result>> stop(std::string name) {
        RunningApplicationDescriptor descriptor;
        descriptor.localizedName = std::move(name);
        descriptor.isRunningInBackground = true;
        auto result = std::make_shared<std::optional<Result>>();
        spawn(executor,
              collect(components().runningApplicationOperations->stopRunningInBackground(descriptor), result));
        executor.runUntilIdle();
        return result;
    }
};

TEST_F(BackgroundStopCompositionTest, AStopAsksForAccessibilityNamingTheApplicationAndRefusesASecondMeanwhile) {
    world->permissions().setGranted(platform::sim::Permission::accessibility, false);
    launch();
    executor.runUntilIdle();
    const auto first = stop("Music");
    ZelmarVekAccessibilityPermissionWindowController* window = test_support::frontPermissionWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->model().purpose(), ZelmarVekAccessibilityPermissionPurpose::stopRunningInBackground("Music"));

    const LogCapture capture;
    const auto second = stop("Photos");
    ASSERT_TRUE(second->has_value());
    EXPECT_EQ(second->value().error().code, AccessibilityPermissionFailure::requestInProgress);
    EXPECT_EQ(
        capture.messages("items"),
        std::vector<std::string>{"Ignored background stop for Photos because another stop request is in progress"});

    test_support::pressCancel(*window);
    executor.runUntilIdle();
    ASSERT_TRUE(first->has_value());
    EXPECT_TRUE(isCancellation(first->value().error()));
    EXPECT_FALSE(components().backgroundStopCoordinator->isBusy());
}

} // namespace
} // namespace zelmar::app
