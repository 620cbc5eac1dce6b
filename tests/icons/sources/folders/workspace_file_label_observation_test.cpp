#include "icons/sources/folders/observation/workspace_file_label_observation.h"

#include "support/sim/sim_world_fixture.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using platform::NotificationCenterKind;

class WorkspaceFileLabelObservationTest : public platform::sim::SimWorldTest {
protected:
    void post(NotificationCenterKind center, std::string_view name = platform::kDidChangeFileLabels) {
        host.distributedNotifications->post(center, name);
    }

    int changes = 0;
};

TEST_F(WorkspaceFileLabelObservationTest, OnlyTheWorkspacesLabelNoticeCallsBackUntilCancelled) {
    WorkspaceFileLabelObservation observation(*host.distributedNotifications, [this] { ++changes; });
    post(NotificationCenterKind::workspace);
    EXPECT_EQ(changes, 0) << "never from within the post";
    executor.runUntilIdle();
    EXPECT_EQ(changes, 1);
    post(NotificationCenterKind::processDefault);
    post(NotificationCenterKind::workspace, platform::kIconAppearanceConfigurationDidChange);
    executor.runUntilIdle();
    EXPECT_EQ(changes, 1);
    post(NotificationCenterKind::workspace);
    observation.cancel();
    observation.cancel();
    executor.runUntilIdle();
    EXPECT_EQ(changes, 1) << "a notice posted before the cancel is not heard after it";
}

} // namespace
} // namespace zelmar
