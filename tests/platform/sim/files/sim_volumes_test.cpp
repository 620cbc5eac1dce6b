/*
 * Tests the simulated volumes and the services built on them: mount notices, the mount table,
 * network shares, Finder events, bookmarks and security-scoped access. The World side mounts,
 * scripts or injects a fault, and the host side is then asked what the program would see. Mounted
 * volumes are real folders under the World's root, so files can be written and looked for
 * directly. Notices and network completions arrive when the executor runs, and scripted delays
 * also need the test clock to advance.
 */
#include "support/sim/sim_world_fixture.h"

#include "platform/linux/linux_file_system.h"
#include "platform/sim/files/sim_volumes.h"
#include "support/platform/hanging_fuse_folder.h"

#include "platform/sim/files/world_finder.h"
#include "platform/sim/files/world_servers.h"
#include "platform/sim/files/world_volumes.h"

#include <cerrno>
#include <fstream>

namespace zelmar::platform::sim {
namespace {

class SimVolumesTest : public SimWorldTest {
protected:
    // Connecting late loses nothing that is still queued: notices are delivered when the executor
    // runs, so changes made earlier in a test are collected here. The connection ends with the
    // function, before the captured vector goes away.
    std::vector<VolumeNotice> collectNotices() {
        std::vector<VolumeNotice> notices;
        Connection connection =
            host.volumes->notices().connect([&](const VolumeNotice& notice) { notices.push_back(notice); });
        executor.runUntilIdle();
        return notices;
    }

    // Builds the path from the name alone, so it can also be used for a volume that is not
    // mounted, to check that its folder is gone.
    std::string volumePath(std::string_view name) const { return (world->root() / "Volumes" / name).string(); }
};

TEST_F(SimVolumesTest, TheStartupDiskAndScenarioVolumesAreMountedFromTheStart) {
    auto root = host.volumes->inspect(Url::fileURL(world->root().string(), DirectoryHint::isDirectory));
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->isVolume);
    EXPECT_EQ(root->isRootFileSystem, true);
    EXPECT_EQ(root->uuid, std::string(WorldVolumes::kStartupDiskUUID));
    // A path inside a volume is answered with the root of the volume that holds it.
    EXPECT_EQ(host.volumes->mountPoint((world->root() / "Applications").string())->path(), world->root().string());
    EXPECT_TRUE(collectNotices().empty()) << "the world starts in its state, without notices";
}

TEST_F(SimVolumesTest, MountUnmountAndRenameChangeTheTableAndPostNotices) {
    auto mounted = world->volumes().mount({.name = "Backup", .uuid = "B-UUID", .fsType = "hfs"});
    ASSERT_TRUE(mounted);
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the volume is renamed and unmounted.
    std::ofstream(volumePath("Backup") + "/file.txt") << "kept";
    auto info = host.volumes->inspect(*mounted);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->uuid, "B-UUID");
    EXPECT_EQ(info->localizedName, "Backup");
    EXPECT_EQ(info->isRootFileSystem, false);
    ASSERT_TRUE(world->volumes().rename("Backup", "Archive"));
    ASSERT_TRUE(world->volumes().unmount("Archive"));
    EXPECT_FALSE(std::filesystem::exists(volumePath("Archive")));

    const std::vector<VolumeNotice> notices = collectNotices();
    ASSERT_EQ(notices.size(), 3u);
    // The first notice still carries the URL from the time of mounting, although the volume has
    // been renamed and unmounted before it is delivered.
    EXPECT_EQ(notices[0], (VolumeNotice{VolumeNoticeKind::didMount, *mounted, std::nullopt, std::nullopt}));
    EXPECT_EQ(notices[1].kind, VolumeNoticeKind::didRenameVolume);
    EXPECT_EQ(notices[1].volumeURL->path(), volumePath("Archive"));
    EXPECT_EQ(notices[1].oldVolumeURL->path(), volumePath("Backup"));
    EXPECT_EQ(notices[2].kind, VolumeNoticeKind::didUnmount);

    // The UUID identifies the volume across the rename, so it comes back as Archive with the file
    // that was written while it was called Backup.
    ASSERT_TRUE(world->volumes().mountKnown(std::string("B-UUID"), std::nullopt));
    EXPECT_TRUE(std::filesystem::exists(volumePath("Archive") + "/file.txt")) << "files come back with the volume";
    EXPECT_FALSE(world->volumes().mount({.name = "Archive"})) << "names are unique among mounted volumes";
}

TEST_F(SimVolumesTest, TheMountTableAnswersLikeGetfsstatWithItsFaults) {
    ASSERT_TRUE(world->volumes().mount(
        {.name = "Share", .fsType = "smbfs", .local = false, .browsable = false, .mountedFrom = "//alex@nas/Share"}));
    EXPECT_EQ(host.volumes->mountCount().value(), 3u);
    // The argument is room for entries, not a wanted count: with room for 19 the table still has
    // the three that exist.
    auto table = host.volumes->readMounts(3 + 16);
    ASSERT_TRUE(table);
    ASSERT_EQ(table->size(), 3u);
    EXPECT_EQ(table->back(), (MountTableEntry{volumePath("Share"), "//alex@nas/Share", "smbfs", kMountFlagDontBrowse}));

    world->volumes().failMountCount(EPERM);
    EXPECT_EQ(host.volumes->mountCount().error(), EPERM);
    EXPECT_TRUE(host.volumes->mountCount()) << "a fault is used once";
    world->volumes().failMountRead(EIO);
    EXPECT_EQ(host.volumes->readMounts(8).error(), EIO);
    // The read now returns as many entries as it had room for, five, and Share is not among them
    // although it is still mounted. A full table therefore does not prove that a missing volume is
    // gone.
    world->volumes().fillNextMountReadWithOtherMounts();
    table = host.volumes->readMounts(5);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->size(), 5u);
    EXPECT_TRUE(std::none_of(table->begin(), table->end(),
                             [&](const MountTableEntry& entry) { return entry.mountOn == volumePath("Share"); }));
}

TEST_F(SimVolumesTest, NetworkSharesMountAsScriptedOnTheWorldClock) {
    world->servers().script("smb://nas/Share", {.outcome = ServerScript::Outcome::mount,
                                                .delay = std::chrono::seconds(2),
                                                .volume = {.name = "Share", .fsType = "smbfs", .local = false}});
    // This server fails a silent request with -6003 and accepts one that forces a new session, so
    // the same URL gives "silent -6003" and "forced 0" below.
    world->servers().script("smb://nas/Locked", {.outcome = ServerScript::Outcome::requireFreshCredentials,
                                                 .status = -6003,
                                                 .volume = {.name = "Locked", .fsType = "smbfs", .local = false}});
    world->servers().script("smb://nas/Never", {.outcome = ServerScript::Outcome::neverComplete, .cancelStatus = 0});
    std::vector<std::string> completions;
    const auto record = [&](std::string name) {
        // The name is copied into the callback, while the vector is captured by reference and has
        // to outlive the requests that are still open.
        return
            [&completions, name](std::int32_t status) { completions.push_back(name + " " + std::to_string(status)); };
    };
    const PlistDictionary silent{{"UIOption", "NoUI"}};
    const PlistDictionary forced{{"UIOption", "ForceUI"}, {"ForceNewSession", true}};
    // Status 0 here means that the request was accepted. The outcome of the mount comes later
    // through the callback.
    EXPECT_EQ(host.networkMounts->start(Url::parse("smb://nas/Share").value(), silent, record("share")).status, 0);
    host.networkMounts->start(Url::parse("smb://nas/Locked").value(), silent, record("silent"));
    host.networkMounts->start(Url::parse("smb://nas/Locked").value(), forced, record("forced"));
    const auto never = host.networkMounts->start(Url::parse("smb://nas/Never").value(), silent, record("never"));
    executor.runUntilIdle();
    // Share is missing although it was started first, because its two seconds pass on the test
    // clock and not in real time.
    EXPECT_EQ(completions, (std::vector<std::string>{"silent -6003", "forced 0"}));
    clock.advance(std::chrono::seconds(2));
    executor.runUntilIdle();
    EXPECT_EQ(completions.back(), "share 0");
    EXPECT_TRUE(std::filesystem::exists(volumePath("Share")));
    // Just the request that never completes is left; cancelling it returns the scripted status 0
    // and brings the count to zero.
    EXPECT_EQ(world->servers().outstandingCount(), 1u);
    EXPECT_EQ(host.networkMounts->cancel(*never.request), 0);
    EXPECT_EQ(world->servers().outstandingCount(), 0u);
    // A server without a script also accepts the request and then reports EHOSTUNREACH through the
    // callback, so the error is not visible in the start status.
    EXPECT_EQ(host.networkMounts->start(Url::parse("smb://elsewhere/x").value(), silent, record("x")).status, 0);
    executor.runUntilIdle();
    EXPECT_EQ(completions.back(), "x " + std::to_string(EHOSTUNREACH));
}

TEST_F(SimVolumesTest, TheFinderMountsFromABookmarkAndEjects) {
    ASSERT_TRUE(world->volumes().mount({.name = "Photos", .uuid = "P-UUID"}));
    auto bookmark = host.bookmarks->create(Url::fileURL(volumePath("Photos"), DirectoryHint::isDirectory), 0, true);
    ASSERT_TRUE(bookmark);
    ASSERT_TRUE(world->volumes().unmount("Photos"));
    // The bookmark itself is intact; resolving fails because the volume is unmounted and this
    // option forbids mounting it.
    EXPECT_FALSE(host.bookmarks->resolve(*bookmark, kBookmarkResolutionWithoutMounting));

    AppleEvent open{fourCharCode("aevt"), fourCharCode("odoc"), "com.apple.finder", -1, 0, {}};
    open.setParameter(AECodes::directObject,
                      AppleEventDescriptor::list({*AppleEventDescriptor::data(AECodes::bookmarkData, *bookmark)}));
    // Opening the bookmark makes the Finder mount the volume again, which the eject below relies
    // on.
    ASSERT_TRUE(host.appleEvents->send(open, kAENoReply | kAECanInteract | kAECanSwitchLayer, kAEDefaultTimeout));
    EXPECT_EQ(world->finder().opened(), std::vector<std::string>{volumePath("Photos")});

    AppleEvent eject{fourCharCode("fndr"), fourCharCode("ejct"), "com.apple.finder", -1, 0, {}};
    eject.setParameter(AECodes::directObject,
                       *AppleEventDescriptor::fileURL(Url::fileURL(volumePath("Photos"), DirectoryHint::isDirectory)));
    ASSERT_TRUE(host.appleEvents->send(eject, 0x61, -1));
    EXPECT_FALSE(std::filesystem::exists(volumePath("Photos")));

    // The fault is set after the successful eject, so it hits the next send to the Finder.
    world->faults().on("AppleEvents.send", "com.apple.finder").fail(Error::osStatus(procNotFound));
    auto refused = host.appleEvents->send(eject, 0x61, -1);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, procNotFound);
    // A refused event is recorded as well. The arguments are kept as decimal text, so 0x61 appears
    // as "97".
    EXPECT_EQ(world->calls().named("AppleEvents.send").back().arguments,
              (std::vector<std::string>{"fndr/ejct", "com.apple.finder", "97", "-1"}));
}

TEST_F(SimVolumesTest, BookmarkResolutionMayMountAKnownVolume) {
    ASSERT_TRUE(world->volumes().mount({.name = "Backup", .uuid = "B-UUID"}));
    std::filesystem::create_directories(volumePath("Backup") + "/Docs");
    auto bookmark =
        host.bookmarks->create(Url::fileURL(volumePath("Backup") + "/Docs", DirectoryHint::isDirectory), 0, false);
    ASSERT_TRUE(world->volumes().unmount("Backup"));
    // Option 0 allows mounting, so resolving brings Backup back and succeeds, unlike a resolution
    // that forbids mounting.
    auto resolved = host.bookmarks->resolve(*bookmark, 0);
    ASSERT_TRUE(resolved) << resolved.error().description;
    EXPECT_EQ(resolved->url.path(), volumePath("Backup") + "/Docs");
    EXPECT_FALSE(resolved->isStale);

    // This fault has no error attached: resolution still succeeds and just reports the bookmark as
    // stale. The one after it carries an error and makes the call fail.
    world->faults().on("Bookmarks.stale");
    EXPECT_TRUE(host.bookmarks->resolve(*bookmark, 0)->isStale);
    world->faults().on("Bookmarks.resolve").fail(Error::cocoa(CocoaError::fileReadNoPermission));
    EXPECT_FALSE(host.bookmarks->resolve(*bookmark, 0));
}

TEST_F(SimVolumesTest, SecurityScopedAccessIsCountedPerPathAndCanBeDenied) {
    const Url documents = Url::fileURL((world->homeDirectory() / "Documents").string(), DirectoryHint::isDirectory);
    EXPECT_TRUE(host.securityScopedAccess->start(documents));
    world->faults().on("SecurityScopedAccess.start", documents.path());
    EXPECT_FALSE(host.securityScopedAccess->start(documents));
    // The denied start does not need a stop, so one stop balances the path. It is still counted as
    // an attempt, which gives a start count of 2.
    EXPECT_EQ(world->accessCounts().unbalanced(), std::vector<std::string>{documents.path()});
    host.securityScopedAccess->stop(documents);
    EXPECT_TRUE(world->accessCounts().unbalanced().empty());
    EXPECT_EQ(world->accessCounts().startCount(documents.path()), 2u);
}

// A folder on a file system that hangs is given up at the read deadline instead of holding its inspection.
TEST_F(SimVolumesTest, AFolderOnAFileSystemThatHangsIsGivenUpAtTheReadDeadline) {
    test_support::HangingFuseFolder hanging;
    // The FUSE mount depends on the machine, so the test is skipped with the reason where it
    // cannot be made.
    if (!hanging.mounted()) {
        GTEST_SKIP() << hanging.failure();
    }
    // A separate SimVolumes is built with a deadline of 50 milliseconds, so the test does not
    // depend on the deadline of the fixture's host.
    const SimVolumes volumes(*world, std::make_shared<linux_host::LinuxFileSystem>(std::chrono::milliseconds(50)));
    const Expected<VolumeInfo, Error> inspected =
        volumes.inspect(Url::fileURL((hanging.path() / "Share").string(), DirectoryHint::isDirectory));
    ASSERT_FALSE(inspected);
    EXPECT_TRUE(inspected.error().is(ErrorDomain::posix, ETIMEDOUT)) << inspected.error().debugDescription();
    // Checked after the error, to show that the inspection ended by its deadline and not because
    // the folder had answered.
    EXPECT_TRUE(hanging.hangs()) << "the inspection waited for the folder until it gave up";
}

} // namespace
} // namespace zelmar::platform::sim
