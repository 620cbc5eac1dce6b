/*
 * Runs volume commands against recording fakes, then mounts and ejects through a simulated Finder.
 * The fixture points the file operations and the access callbacks at one shared log, so a test
 * reads the order of start, action and stop from a single vector. A test sets ejectResult or
 * mountResult first, and perform then builds the action's context from the fixture and drives the
 * task to its result. The last test bypasses the action and the fakes: it calls the Finder
 * functions directly on the simulated host.
 */
#include "items/volumes/volume_item_action.h"
#include "support/items/open_recording.h"

#include "support/sim/sim_services_fixture.h"

#include "foundation/async/continuation.h"
#include "platform/sim/files/world_finder.h"
#include "platform/sim/files/world_volumes.h"

namespace zelmar {
namespace {

using Command = VolumeItemAction::Command;
using Status = ResolvedItem::Status;

class VolumeItemActionTest : public testing::SimServicesTest {
protected:
    // The callbacks capture the fixture and read ejectResult and mountResult when they run, not
    // here. A test can therefore change the answer between two calls of perform without wiring the
    // operations again.
    void SetUp() override {
        SimServicesTest::SetUp();
        operations.open =
            test_support::recordingOpen([this](const Url& url) { calls.push_back("open " + url.path()); });
        operations.ejectVolume = [this](Url url) {
            calls.push_back("eject " + url.path());
            return answer(ejectResult);
        };
        operations.mountVolumeItem = [this](PaletteItem item) {
            calls.push_back("mount " + item.path);
            return answer(mountResult);
        };
        access = {[this](const Url& url) {
                      calls.push_back("start " + url.path());
                      return true;
                  },
                  [this](const Url& url) { calls.push_back("stop " + url.path()); }};
    }

    // The result is taken by value, so the coroutine frame holds its own copy and a later change
    // to the fixture's member cannot alter an answer already given.
    static Task<Expected<void, Error>> answer(Expected<void, Error> result) { co_return result; }

    // Makes a volume cell whose path, name and URL all say Backup, so every log entry of the fakes
    // ends in /Volumes/Backup. The fakes never read the bookmark bytes; the cases depend on
    // whether a bookmark is there at all.
    static PalettePresentationItem cell(Status status, bool withMountBookmark = true) {
        PaletteItem item = PaletteItem::makeBareItem(Uuid::random(), PaletteItemKind::volume);
        item.path = "/Volumes/Backup";
        item.volume = VolumeReference{"Backup"};
        if (withMountBookmark) {
            item.volume.edit().mountBookmark = Bytes{1, 2};
        }
        ResolvedItem resolved{item, Url::fileURL("/Volumes/Backup", DirectoryHint::isDirectory)};
        // The status is set after construction and only on the resolved item; the palette item
        // itself stays the same for each status.
        resolved.status = status;
        return {PalettePresentationItem::File{resolved}};
    }

    Expected<void, Error> perform(Command command, PalettePresentationItem target) {
        // The temporary action lives until the end of this return expression, so it outlasts the
        // task that run drives.
        return run(VolumeItemAction(command).perform(ItemActionContext{std::move(target), {}, access, operations, {}}));
    }

    std::vector<std::string> calls;
    FileOperations operations;
    SecurityScopedResourceAccess access;
    Expected<void, Error> ejectResult;
    Expected<void, Error> mountResult;
};

TEST_F(VolumeItemActionTest, AvailabilityFollowsTheResolution) {
    struct Case {
        Status status;
        bool mountBookmark;
        bool openOrMount, mount, eject;
    };
    // Ejecting goes with a resolved volume, mounting with an unmounted one that has a bookmark,
    // and openOrMount with either. The second and third rows differ only in the bookmark, and
    // losing it takes away both mount commands.
    const Case cases[] = {
        {Status::resolved, true, true, false, true},
        {Status::unmounted, true, true, true, false},
        {Status::unmounted, false, false, false, false},
        {Status::missing, true, false, false, false},
        {Status::authorizationRequired, true, false, false, false},
    };
    for (const Case& c : cases) {
        const PalettePresentationItem target = cell(c.status, c.mountBookmark);
        EXPECT_EQ(VolumeItemAction(Command::openOrMount).isAvailable(target), c.openOrMount);
        EXPECT_EQ(VolumeItemAction(Command::mount).isAvailable(target), c.mount);
        EXPECT_EQ(VolumeItemAction(Command::eject).isAvailable(target), c.eject);
    }
    // Asking for an unavailable command is answered with an error, so a caller that skips
    // isAvailable still gets a defined result.
    EXPECT_EQ(itemActionError(perform(Command::eject, cell(Status::missing)).error()),
              ItemActionError::operationUnavailable);
    EXPECT_EQ(VolumeItemAction(Command::openOrMount).identifier(), "openVolume");
    EXPECT_EQ(VolumeItemAction(Command::eject).title(), "Eject");
}

TEST_F(VolumeItemActionTest, RunningApplicationCellsActThroughTheirBackingItem) {
    // Reuses the resolved item of an ordinary volume cell as the backing item, so both kinds of
    // cell refer to the same volume.
    const auto file = std::get<PalettePresentationItem::File>(cell(Status::resolved).content.value());
    const PalettePresentationItem backed{PalettePresentationItem::RunningApplication{{}, file.resolved}};
    const PalettePresentationItem bare{PalettePresentationItem::RunningApplication{{}, std::nullopt}};
    EXPECT_TRUE(VolumeItemAction(Command::eject).isAvailable(backed));
    EXPECT_FALSE(VolumeItemAction(Command::eject).isAvailable(bare));
}

TEST_F(VolumeItemActionTest, OpeningAndEjectingHoldAccessAndAlwaysGiveItBack) {
    EXPECT_TRUE(perform(Command::openOrMount, cell(Status::resolved)));
    // Comparing the whole vector proves the order and also that no further call was made.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"start /Volumes/Backup", "open /Volumes/Backup", "stop /Volumes/Backup"}));
    // The log grows for the whole test; without clearing it the second comparison would still
    // begin with the three entries of the open.
    calls.clear();
    ejectResult = unexpected(Error::osStatus(-47));
    auto ejected = perform(Command::eject, cell(Status::resolved));
    // The eject error reaches the caller unchanged, and the log below still ends with stop
    // although the operation failed.
    EXPECT_EQ(ejected.error(), Error::osStatus(-47));
    EXPECT_EQ(calls,
              (std::vector<std::string>{"start /Volumes/Backup", "eject /Volumes/Backup", "stop /Volumes/Backup"}));
}

TEST_F(VolumeItemActionTest, MountingDoesNotOpenAfterwardsAndSortsItsFailures) {
    EXPECT_TRUE(perform(Command::openOrMount, cell(Status::unmounted)));
    // One entry means that no open follows the mount, and that mounting does not start or stop
    // access as opening and ejecting do.
    EXPECT_EQ(calls, std::vector<std::string>{"mount /Volumes/Backup"});

    mountResult = unexpected(Error::osStatus(kUserCanceledErr));
    auto cancelled = perform(Command::mount, cell(Status::unmounted));
    // A cancelled mount keeps its own error code, so a caller can tell it from a real failure,
    // which becomes volumeMountFailed below.
    EXPECT_EQ(cancelled.error(), Error::osStatus(kUserCanceledErr));
    // A single entry also shows that the successful mount above logged nothing.
    ASSERT_EQ(logs.entries().size(), 1u);
    EXPECT_EQ(logs.entries()[0].level, LogLevel::info);
    EXPECT_TRUE(logLines()[0].starts_with("Mount cancelled for volume /Volumes/Backup: "));

    mountResult = unexpected(Error::posix(EIO));
    auto failed = perform(Command::mount, cell(Status::unmounted));
    EXPECT_EQ(itemActionError(failed.error()), ItemActionError::volumeMountFailed);
    // Index 1 is the entry of this second failure, because the log still holds the cancellation at
    // index 0.
    EXPECT_TRUE(logLines()[1].starts_with("Could not mount volume /Volumes/Backup: "));
}

TEST_F(VolumeItemActionTest, TheFinderMountsFromTheSavedBookmarkAndEjects) {
    ASSERT_TRUE(world->volumes().mount({.name = "Backup", .uuid = "B-UUID"}));
    const Url root = Url::fileURL((world->root() / "Volumes/Backup").string(), DirectoryHint::isDirectory);
    PaletteItem item = PaletteItem::makeBareItem(Uuid::random(), PaletteItemKind::volume);
    item.volume = VolumeReference{"Backup"};
    // A remount address alone is not enough: the mount is refused with operationUnavailable as
    // long as the bookmark is absent.
    item.volume.edit().remountURLString = "smb://nas/Backup";
    EXPECT_EQ(itemActionError(run(mountVolumeItemThroughFinder(item, host.appleEvents)).error()),
              ItemActionError::operationUnavailable);
    EXPECT_EQ(world->calls().count("AppleEvents.send"), 0u) << "nothing is sent without a mount bookmark";

    // The bookmark is created while the volume is still mounted at root. The unmount has to come
    // after it, and it leaves the mount below something to do.
    item.volume.edit().mountBookmark = *host.bookmarks->create(root, 0, true);
    ASSERT_TRUE(world->volumes().unmount("Backup"));
    ASSERT_TRUE(run(mountVolumeItemThroughFinder(item, host.appleEvents)));
    // The simulated Finder was asked to open the volume's root, the same path the bookmark was
    // made from.
    EXPECT_EQ(world->finder().opened(), std::vector<std::string>{root.path()});
    EXPECT_EQ(world->calls().named("AppleEvents.send")[0].arguments,
              (std::vector<std::string>{"aevt/odoc", "com.apple.finder", "97", "-1"}));

    ASSERT_TRUE(run(ejectVolumeThroughFinder(root, host.appleEvents)));
    // The mount point's directory disappears with the eject, which is how the test sees that the
    // volume is gone.
    EXPECT_FALSE(std::filesystem::exists(root.path()));
    // From here a send fails by itself, and its code must come back from the eject instead of an
    // ItemActionError.
    world->faults().on("AppleEvents.send").fail(Error::osStatus(platform::procNotFound));
    EXPECT_EQ(run(ejectVolumeThroughFinder(root, host.appleEvents)).error().code, platform::procNotFound);
}

} // namespace
} // namespace zelmar
