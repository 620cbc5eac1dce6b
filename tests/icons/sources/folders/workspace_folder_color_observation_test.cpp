#include "icons/sources/folders/observation/workspace_folder_color_observation.h"

#include "platform/sim/system/world_appearance.h"
#include "support/sim/sim_world_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace zelmar {
namespace {

using platform::NotificationCenterKind;

class WorkspaceFolderColorObservationTest : public platform::sim::SimWorldTest {
protected:
    std::unique_ptr<WorkspaceFolderColorObservation> observe(std::vector<NotificationCenterKind> centers = {
                                                                 NotificationCenterKind::workspace,
                                                                 NotificationCenterKind::processDefault}) {
        return std::make_unique<WorkspaceFolderColorObservation>(*host.distributedNotifications, centers,
                                                                 [this] { ++changes; });
    }
    void post(NotificationCenterKind center, std::string_view name = platform::kIconAppearanceConfigurationDidChange) {
        host.distributedNotifications->post(center, name);
    }

    int changes = 0;
};

TEST_F(WorkspaceFolderColorObservationTest, EachCentresNoticeCallsBackOnceLaterOnTheMainThread) {
    const auto observation = observe();
    post(NotificationCenterKind::workspace);
    EXPECT_EQ(changes, 0) << "never from within the post";
    executor.runUntilIdle();
    EXPECT_EQ(changes, 1);
    post(NotificationCenterKind::processDefault);
    post(NotificationCenterKind::workspace);
    executor.runUntilIdle();
    EXPECT_EQ(changes, 3) << "nothing merges notices of two centres";
}

TEST_F(WorkspaceFolderColorObservationTest, OtherNamesAndOtherCentresAreNotHeard) {
    const auto observation = observe();
    post(NotificationCenterKind::workspace, "NSWorkspaceDidChangeFileLabelsNotification");
    post(NotificationCenterKind::distributed);
    executor.runUntilIdle();
    EXPECT_EQ(changes, 0);
    const auto none = observe({});
    post(NotificationCenterKind::workspace);
    executor.runUntilIdle();
    EXPECT_EQ(changes, 1) << "only the first observation listens";
}

TEST_F(WorkspaceFolderColorObservationTest, CancellingOrDroppingStopsEvenNoticesAlreadyPosted) {
    auto cancelled = observe();
    post(NotificationCenterKind::workspace);
    cancelled->cancel();
    cancelled->cancel();
    executor.runUntilIdle();
    post(NotificationCenterKind::processDefault);
    executor.runUntilIdle();
    EXPECT_EQ(changes, 0);

    auto dropped = observe();
    post(NotificationCenterKind::workspace);
    dropped.reset();
    executor.runUntilIdle();
    EXPECT_EQ(changes, 0);
}

TEST_F(WorkspaceFolderColorObservationTest, TheSimulatedWorkspaceAnnouncesAccentAndIconAppearanceChanges) {
    const auto observation = observe({NotificationCenterKind::workspace});
    world->appearance().setAccentColor(AccentColor::orange);
    executor.runUntilIdle();
    EXPECT_EQ(changes, 1);
    world->appearance().setIconAppearanceConfiguration(std::nullopt);
    world->appearance().setIconAppearanceConfiguration(platform::IconAppearanceConfiguration{});
    executor.runUntilIdle();
    EXPECT_EQ(changes, 2);
}

} // namespace
} // namespace zelmar
