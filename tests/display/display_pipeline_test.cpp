// The display services wired as the application wires them, over the simulated Mac: the watcher
// reads the reservation environment's snapshots, the directory takes every settled result and
// names the watcher's persistence candidates.

#include "display/display_change_watcher.h"
#include "display/display_directory.h"
#include "display/dock_reservation_environment.h"

#include "support/store/memory_display_record_store.h"

#include "support/sim/sim_world_fixture.h"

#include "platform/sim/dock/sim_dock_private.h"
#include "platform/sim/windows/world_displays.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using namespace std::chrono_literals;

// The directory's displays without a stored record, as the program answers the watcher.
class DirectoryCandidates final : public DisplayPersistenceCandidates {
public:
    // Only a reference is kept, so the directory has to outlive this adapter. In the fixture it
    // does, because members are destroyed in reverse order of declaration and the directory is
    // declared before the candidates and the watcher.
    explicit DirectoryCandidates(const DisplayDirectory& directory) : directory_(directory) {}
    std::vector<DisplaySnapshot> persistenceCandidates() override { return directory_.unsavedSnapshots(); }

private:
    const DisplayDirectory& directory_;
};

class DisplayPipelineTest : public platform::sim::SimWorldTest {
protected:
    void SetUp() override {
        SimWorldTest::SetUp();
        dockPrivate = std::static_pointer_cast<platform::sim::SimDockPrivate>(host.dockPrivate);
        environment = std::make_unique<ZelmarVekDockReservationEnvironment>(
            ScreenSource::live(*host.screens), liveNativeAccess(*dockPrivate, *host.screens));
        directory = std::make_unique<DisplayDirectory>(store);
        candidates = std::make_shared<DirectoryCandidates>(*directory);
        // The snapshot source calls the environment at each read instead of holding a copy, so a
        // reservation switched on later shows in what the watcher reads next.
        watcher = DisplayChangeWatcher::create(ScreenSource{[this] { return environment->adjustedSnapshots(); }},
                                               host.screens->screenParametersChanged(), executor, clock, candidates);
        // Connected before the watcher starts, so the very first settled result already reaches
        // the directory.
        settling = watcher->screensSettled().connect([this](const DisplaySettleResult& result) {
            directory->applySnapshots(result.snapshots, result.confirmedSnapshotIDs);
        });
        unsettling = watcher->screensUnsettled().connect([this] { ++unsettled; });
        // A reservation change raises no screen event of the host, so it needs this route of its
        // own into the watcher.
        screenChanges = environment->changed().connect([this] { watcher->screensChanged(); });
        watcher->start();
        // A settling time of zero plus the drained executor puts the first display into the
        // directory before the test body begins; both tests read attachedDisplays() straight away.
        watcher->beginSettling(0s);
        executor.runUntilIdle();
    }

    // The snapshot source and the slots capture the fixture, so the watcher is stopped and queued
    // work drained while the members still exist.
    void TearDown() override {
        watcher->stop();
        executor.runUntilIdle();
    }

    void advance(Duration by) { clock.advance(by, executor); }

    MemoryDisplayRecordStore store;
    std::shared_ptr<platform::sim::SimDockPrivate> dockPrivate;
    std::unique_ptr<ZelmarVekDockReservationEnvironment> environment;
    std::unique_ptr<DisplayDirectory> directory;
    std::shared_ptr<DirectoryCandidates> candidates;
    std::shared_ptr<DisplayChangeWatcher> watcher;
    Connection settling;
    Connection unsettling;
    Connection screenChanges;
    int unsettled = 0;
};

TEST_F(DisplayPipelineTest, ANewDisplaySettlesItsIdentityAndIsStoredOnceItStayed) {
    ASSERT_EQ(directory->attachedDisplays().size(), 1u);
    EXPECT_TRUE(store.records.empty()) << "provisional until confirmed";
    advance(3s);
    ASSERT_EQ(store.records.size(), 1u);
    EXPECT_EQ(store.records[0].id, directory->attachedDisplays()[0].record.id);

    platform::sim::SimDisplay studio;
    studio.id = 2;
    studio.name = "Studio";
    studio.frame = Rect(1440, 0, 1920, 1080);
    studio.uuid = "0E6D52C4-1B1E-4C3A-9C36-5B8D2C7B9A10";
    // Attaching with a pending identity holds the settling open: two seconds pass below and the
    // directory still lists one display.
    studio.identityPending = true;
    world->displays().attach(studio);
    executor.runUntilIdle();
    advance(2s);
    EXPECT_EQ(directory->attachedDisplays().size(), 1u) << "still settling while the display has no identity";
    world->displays().settleIdentity(2);
    executor.runUntilIdle();
    // With the identity known, one second is enough to settle, but not to store: the directory has
    // two displays and the store still one record. The further three seconds below bring the
    // second record.
    advance(1s);
    ASSERT_EQ(directory->attachedDisplays().size(), 2u);
    EXPECT_EQ(directory->attachedDisplays()[1].snapshot.identity.id, "uuid:0E6D52C4-1B1E-4C3A-9C36-5B8D2C7B9A10");
    EXPECT_EQ(store.records.size(), 1u);
    EXPECT_EQ(unsettled, 1);

    advance(3s);
    ASSERT_EQ(store.records.size(), 2u);
    EXPECT_EQ(store.records[1].name, "Studio");
    EXPECT_TRUE(directory->unsavedSnapshots().empty());
}

TEST_F(DisplayPipelineTest, AReservationExtendsVisibleFramesAtOnce) {
    const Rect visible = directory->attachedDisplays()[0].snapshot.visibleFrame;
    EXPECT_LT(visible.size.height, 900 - 24);
    environment->setActive(true);
    // Nothing runs the executor between setActive() and this check, so the new frame has to travel
    // from environment to watcher to directory within the call. The height is 900 - 24 = 876: the
    // Dock strip is given back, the menu bar is not.
    EXPECT_EQ(directory->attachedDisplays()[0].snapshot.visibleFrame, Rect(0, 0, 1440, 900 - 24));
    environment->setActive(false);
    EXPECT_EQ(directory->attachedDisplays()[0].snapshot.visibleFrame, visible);
    EXPECT_EQ(unsettled, 0);
}

} // namespace
} // namespace zelmar
