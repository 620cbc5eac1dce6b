/*
 * Checks that volume changes are gathered and handed over in batches on the main queue, and that
 * an observation feeds them from the volume notices. The fixture registers two receivers and notes
 * the batch sizes of each, so both can be seen to get the same batch.
 */
#include "items/volumes/volume_change_intake.h"

#include "support/sim/sim_services_fixture.h"

#include "platform/sim/files/world_volumes.h"

namespace zelmar {
namespace {

class VolumeChangeIntakeTest : public testing::SimServicesTest {
protected:
    void SetUp() override {
        SimServicesTest::SetUp();
        intake = VolumeChangeIntake::make(
            main, [this](const std::vector<VolumeChange>& batch) { identityBatches.push_back(batch.size()); },
            [this](const std::vector<VolumeChange>& batch) {
                storeBatches.push_back(batch.size());
                for (const VolumeChange& change : batch) {
                    seen.push_back(change);
                }
            });
    }

    // Two changes built from the same path are equal in each field, which the duplicate check
    // below relies on.
    static VolumeChange change(std::string path) {
        return VolumeChange{
            Url::fileURL(path, DirectoryHint::isDirectory), std::nullopt, true, std::nullopt, true, std::nullopt};
    }

    std::shared_ptr<VolumeChangeIntake> intake;
    std::vector<std::size_t> identityBatches;
    std::vector<std::size_t> storeBatches;
    std::vector<VolumeChange> seen;
};

TEST_F(VolumeChangeIntakeTest, ChangesBeforeTheRefreshRunsJoinOneBatch) {
    intake->receive(change("/Volumes/A"));
    intake->receive(change("/Volumes/B"));
    // Repeats the first change before the queue has run: A, B, A becomes a batch of two.
    intake->receive(change("/Volumes/A"));
    EXPECT_TRUE(storeBatches.empty());
    main.runUntilIdle();
    EXPECT_EQ(identityBatches, std::vector<std::size_t>{2});
    EXPECT_EQ(storeBatches, std::vector<std::size_t>{2});
    intake->receive(change("/Volumes/C"));
    main.runUntilIdle();
    EXPECT_EQ(storeBatches, (std::vector<std::size_t>{2, 1}));
    // Delivered changes do not stay behind, so C arrives alone in a second batch of one.
    EXPECT_EQ(intake->pendingCount(), 0u);
}

TEST_F(VolumeChangeIntakeTest, TheObservationTurnsNoticesIntoChanges) {
    VolumeObservation observation(host.volumes, main, intake);
    observation.start();
    ASSERT_TRUE(world->volumes().mount({.name = "USB", .uuid = "U"}));
    // This notice has no location at all. It yields no change, so `seen` holds only the one for
    // the mounted volume.
    world->volumes().postNotice({platform::VolumeNoticeKind::didMount, std::nullopt, std::nullopt, std::nullopt});
    drive();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].url.path(), (world->root() / "Volumes/USB").string());
    EXPECT_EQ(seen[0].isLocal, true);

    // Stopping comes before the unmount, so that notice must not reach the intake.
    observation.stop();
    ASSERT_TRUE(world->volumes().unmount("USB"));
    drive();
    EXPECT_EQ(seen.size(), 1u);

    // The observation holds its intake weakly, so it has to cope with one that no longer exists.
    VolumeObservation orphan(host.volumes, main, std::weak_ptr<VolumeChangeIntake>());
    orphan.start();
    ASSERT_TRUE(world->volumes().mount({.name = "USB", .uuid = "U"}));
    drive();
    EXPECT_EQ(seen.size(), 1u) << "an intake that is gone ends the task";
}

} // namespace
} // namespace zelmar
