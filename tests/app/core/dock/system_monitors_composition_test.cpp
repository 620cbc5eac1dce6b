// The small system monitors in the running program: Game Mode withdraws the palettes set to hide
// during it and brings them back when it ends; the Trash item follows drops at once and the
// Finder's record of the Trash afterwards.

#include "support/app/palette_presence_fixture.h"
#include "support/foundation/run_for.h"

#include "dock/presentation/system/game_mode_monitor.h"
#include "platform/sim/files/world_finder.h"
#include "platform/system/distributed_notifications.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

class SystemMonitorsCompositionTest : public PalettePresenceTest {
protected:
    void setGameMode(bool on) {
        host.distributedNotifications->postDarwin(GameModeMonitor::kNotificationName, on ? 1 : 0);
        settle();
    }
};

TEST_F(SystemMonitorsCompositionTest, GameModeHidesOnlyAPaletteSetToHideDuringIt) {
    ASSERT_NO_FATAL_FAILURE(setEditing(false));
    ASSERT_NO_FATAL_FAILURE(changeThePalette([](PaletteConfiguration& c) { c.hideDuringGameMode = false; }));
    setGameMode(true);
    EXPECT_NO_FATAL_FAILURE(expectSeen(Seen::shown));
    setGameMode(false);

    ASSERT_NO_FATAL_FAILURE(changeThePalette([](PaletteConfiguration& c) { c.hideDuringGameMode = true; }));
    setGameMode(true);
    EXPECT_TRUE(components().running.gameModeMonitor->isActive());
    EXPECT_NO_FATAL_FAILURE(expectSeen(Seen::withdrawn));
    setGameMode(false);
    EXPECT_NO_FATAL_FAILURE(expectSeen(Seen::shown));
}

TEST_F(SystemMonitorsCompositionTest, TheTrashShowsADropAtOnceAndThenFollowsTheFindersRecord) {
    TrashStateMonitor& trash = *components().items.trashStateMonitor;
    // Started as the central model starts it for a palette that shows the Trash.
    trash.start();
    executor.runUntilIdle();
    ASSERT_EQ(trash.state(), TrashState::empty);
    ASSERT_TRUE(components().items.router.trashState);
    const Uuid drop = components().items.router.trashState->beginDrop();
    EXPECT_EQ(trash.state(), TrashState::full);
    components().items.router.trashState->finishDrop(drop, Error::posix(EACCES));
    EXPECT_EQ(trash.state(), TrashState::empty) << "a failed drop reads the Finder's record at once";

    const std::filesystem::path file = world->homeDirectory() / "Documents" / "draft.txt";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "draft";
    ASSERT_TRUE(world->finder().moveToTrash(file.string()));
    test_support::runUntil(executor, [&] { return trash.state() == TrashState::full; });
    EXPECT_EQ(trash.state(), TrashState::full);
}

} // namespace
} // namespace zelmar::app
