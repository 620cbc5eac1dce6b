/*
 * Drives `VolumeAccessMounter` with its platform calls replaced by lambdas, so an item's bookmarks
 * and saved volume become a URL, or an error, without real disks. The bookmark, access and network
 * lambdas append to `calls`, and the answers come from `locations`, `volumes` and `mounted`. A
 * test adjusts those tables and flags first, then acts, then reads back the call list and the log.
 * Resolution alone goes through the `resolve` helper; a whole mount goes through `run`, or through
 * `start` and `drive` where the calling task is cancelled on the way.
 */
#include "items/volumes/volume_access_mounter.h"

#include "support/sim/sim_services_fixture.h"

#include "model/items/errors/item_action_error.h"

#include <map>

namespace zelmar {
namespace {

VolumeReference volumeWithUUID(std::string uuid) {
    VolumeReference volume{"Backup"};
    volume.uuid = std::move(uuid);
    return volume;
}

// Bookmark data is one byte naming a path of `locations`; volumes are found by path.
class VolumeAccessMounterTest : public testing::SimServicesTest {
protected:
    void SetUp() override {
        SimServicesTest::SetUp();
        // Resolution without mounting, recorded as "resolve N". Keeping its text apart from
        // "mounting N" lets a test tell which of the two paths the mounter took.
        mounter.bookmarks.resolve =
            [this](std::span<const std::uint8_t> data) -> Expected<platform::BookmarkResolution, Error> {
            calls.push_back("resolve " + std::to_string(data[0]));
            auto url = lookUp(data);
            if (!url) {
                return unexpected(url.error());
            }
            return platform::BookmarkResolution{*url, false};
        };
        // The attempt is recorded before `canRestore` is looked at, so a refused creation still
        // shows up in `calls`.
        mounter.bookmarks.create = [this](const Url& url) -> Expected<Bytes, Error> {
            calls.push_back("create " + url.path());
            if (!canRestore) {
                return unexpected(Error::cocoa(CocoaError::fileReadNoPermission));
            }
            // Byte 99 is entered into the table before it is handed out, so the new bookmark
            // resolves to the same path: `create` for "/Volumes/Backup" returns {99}, and `resolve
            // 99` then finds that path.
            locations[99] = url.path();
            return Bytes{99};
        };
        // Resolution that may mount. The scope request becomes part of the recorded text, so
        // "mounting 1" and "mounting 1 scoped" are counted as different calls.
        mounter.resolveMountBookmark = [this](std::span<const std::uint8_t> data, bool scoped) {
            calls.push_back("mounting " + std::to_string(data[0]) + (scoped ? " scoped" : ""));
            // The hook runs after the call is recorded and before the answer is looked up, which
            // places a cancellation in the middle of the blocking call.
            if (onMountingResolution) {
                onMountingResolution();
            }
            return lookUp(data);
        };
        // Access is granted on each request and both ends are recorded, so a test can check that
        // starts and stops balance.
        mounter.access = {[this](const Url& url) {
                              calls.push_back("start " + url.path());
                              return true;
                          },
                          [this](const Url& url) { calls.push_back("stop " + url.path()); }};
        // Only an exact path in `volumes` is a volume root. "/Volumes/Backup/Inner" has no entry,
        // so the probe answers nothing for it even though its parent is a volume.
        mounter.volumeProbe.reference = [this](const Url& url) -> std::optional<VolumeReference> {
            auto found = volumes.find(url.path());
            return found == volumes.end() ? std::nullopt : std::optional<VolumeReference>(found->second);
        };
        mounter.volumeProbe.mountedURLs = [this] { return mounted; };
        mounter.mountNetworkVolume = [this](Url url) {
            calls.push_back("network " + url.absoluteString());
            return succeed();
        };
        // Blocking work goes to a queue that the test runs itself, which makes it possible to stop
        // between the worker's answer and its delivery to the caller.
        mounter.worker = &queue;
    }

    static Task<Expected<void, Error>> succeed() { co_return Expected<void, Error>(); }
    static Task<Expected<void, Error>> fail(Error error) { co_return unexpected(std::move(error)); }

    // Reads the first byte without a length check, so bookmark data must not be empty. A byte
    // missing from the table, such as 7, fails with `fileNoSuchFile`.
    Expected<Url, Error> lookUp(std::span<const std::uint8_t> data) {
        auto found = locations.find(data[0]);
        if (found == locations.end()) {
            return unexpected(Error::cocoa(CocoaError::fileNoSuchFile));
        }
        return Url::fileURL(found->second, DirectoryHint::isDirectory);
    }

    // The path is the same for each item, so differences in outcome come from the bookmark and the
    // saved volume. It is also the path that the expected log lines name.
    PaletteItem item(std::optional<Bytes> bookmark, std::optional<VolumeReference> volume) const {
        PaletteItem result = PaletteItem::makeBareItem(Uuid::random(), PaletteItemKind::volume);
        result.path = "/Volumes/Backup";
        result.bookmark = std::move(bookmark);
        result.volume = std::move(volume);
        return result;
    }

    // Calls the resolution directly with a fresh flag that nothing cancels, so neither the worker
    // queue nor `drive` is involved.
    Expected<Url, Error> resolve(const PaletteItem& target, bool usesMounting = true) {
        MountCancellationFlag flag;
        return mounter.resolveAccessURL(target, usesMounting, flag);
    }

    std::size_t countOf(const std::string& call) const { return std::count(calls.begin(), calls.end(), call); }

    VolumeAccessMounter mounter;
    std::vector<std::string> calls;
    // Byte 1 leads to the volume's root and byte 2 to a folder inside it. Other bytes fail to
    // resolve, until `create` adds 99.
    std::map<std::uint8_t, std::string> locations = {{1, "/Volumes/Backup"}, {2, "/Volumes/Backup/Inner"}};
    std::map<std::string, VolumeReference> volumes = {{"/Volumes/Backup", volumeWithUUID("B")}};
    std::vector<Url> mounted;
    bool canRestore = true;
    std::function<void()> onMountingResolution;
};

TEST_F(VolumeAccessMounterTest, TheSameBookmarkIsTriedOnce) {
    VolumeReference saved = volumeWithUUID("B");
    // The item's own bookmark and the saved mount bookmark hold the same byte, so two candidates
    // should lead to one resolution.
    saved.mountBookmark = Bytes{1};
    auto url = resolve(item(Bytes{1}, saved));
    ASSERT_TRUE(url);
    EXPECT_EQ(url->path(), "/Volumes/Backup");
    EXPECT_EQ(countOf("mounting 1"), 1u);
    // The two counts are compared with each other, not with a number: however often access is
    // opened, it must be closed as often.
    EXPECT_EQ(countOf("start /Volumes/Backup"), countOf("stop /Volumes/Backup"));
}

TEST_F(VolumeAccessMounterTest, AFolderInsideTheVolumeIsNotItsRoot) {
    VolumeReference saved = volumeWithUUID("B");
    // Byte 2 resolves without an error, so the refusal comes from the check on the resolved
    // location and not from the bookmark.
    auto url = resolve(item(Bytes{2}, saved));
    EXPECT_EQ(itemActionError(url.error()), ItemActionError::volumeMountFailed);
    EXPECT_EQ(logLines(),
              std::vector<std::string>{
                  "Resolved volume root /Volumes/Backup/Inner does not match saved volume /Volumes/Backup"});
}

TEST_F(VolumeAccessMounterTest, WithoutBookmarksNeededAMatchingMountedRootIsReturned) {
    // The wrong volume is listed first, so taking the first mounted root would return
    // "/Volumes/Other". Only the UUID "B" picks out the second.
    mounted = {Url::fileURL("/Volumes/Other", DirectoryHint::isDirectory),
               Url::fileURL("/Volumes/Backup", DirectoryHint::isDirectory)};
    volumes["/Volumes/Other"] = volumeWithUUID("O");
    // Byte 7 cannot be resolved, which leaves the mounted volumes as the only way to a URL.
    auto url = resolve(item(Bytes{7}, volumeWithUUID("B")));
    ASSERT_TRUE(url) << url.error().debugDescription();
    EXPECT_EQ(url->path(), "/Volumes/Backup");
    // The path is usable as it is here, so no new bookmark should be made for it.
    EXPECT_EQ(countOf("create /Volumes/Backup"), 0u);
}

TEST_F(VolumeAccessMounterTest, WhenPathsNeedBookmarksAMountedVolumeIsReauthorized) {
    mounter.bookmarks.canAccessPathsWithoutBookmarks = false;
    mounted = {Url::fileURL("/Volumes/Backup", DirectoryHint::isDirectory)};
    VolumeReference saved = volumeWithUUID("B");
    saved.mountBookmark = Bytes{1};
    // Byte 7 fails first, then the mounted root matches by UUID. Its path goes through `create`,
    // which answers 99, and resolving 99 gives the URL that is returned.
    auto url = resolve(item(Bytes{7}, saved));
    ASSERT_TRUE(url);
    EXPECT_EQ(countOf("mounting 7 scoped"), 1u) << "the mount bookmark resolution asks for security scope";
    EXPECT_EQ(countOf("mounting 1 scoped"), 0u) << "the saved mount bookmark is never tried";
    EXPECT_EQ(countOf("create /Volumes/Backup"), 1u);
    EXPECT_EQ(countOf("resolve 99"), 1u);
}

TEST_F(VolumeAccessMounterTest, AMatchThatCannotBeReauthorizedNeedsAuthorization) {
    mounter.bookmarks.canAccessPathsWithoutBookmarks = false;
    // The volume is still found and still matches; only the creation of a new bookmark is refused.
    // That is why the expected error asks for authorization and does not report a failed mount.
    canRestore = false;
    mounted = {Url::fileURL("/Volumes/Backup", DirectoryHint::isDirectory),
               Url::fileURL("/Volumes/Other", DirectoryHint::isDirectory)};
    volumes["/Volumes/Other"] = volumeWithUUID("O");
    auto url = resolve(item(std::nullopt, volumeWithUUID("B")));
    EXPECT_EQ(itemActionError(url.error()), ItemActionError::authorizationRequired);
    EXPECT_TRUE(logLines().back().starts_with("Could not restore access to mounted volume /Volumes/Backup: "));
}

TEST_F(VolumeAccessMounterTest, AnUnrecognisableSavedVolumeAcceptsAnyVolumeRoot) {
    mounted = {Url::fileURL("/Volumes/Backup", DirectoryHint::isDirectory)};
    // The saved reference has a name and no UUID, and that name differs from "Backup". Byte 1 is
    // still accepted because it leads to a volume root.
    auto accepted = resolve(item(Bytes{1}, VolumeReference{"No identity"}));
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->path(), "/Volumes/Backup");
    // The first resolution left its calls behind; without clearing them the count of starts below
    // would include them.
    calls.clear();
    // Byte 2 leads inside the volume. The mounted "/Volumes/Backup" must not stand in for it, as
    // nothing in the saved reference could confirm a match.
    auto refused = resolve(item(Bytes{2}, VolumeReference{"No identity"}));
    EXPECT_EQ(itemActionError(refused.error()), ItemActionError::volumeMountFailed);
    EXPECT_EQ(countOf("start /Volumes/Backup"), 0u) << "mounted volumes are not looked at";
}

TEST_F(VolumeAccessMounterTest, MountingForAccessRefusesItemsWithoutASource) {
    // Neither a bookmark nor a remount address is present; the name alone gives the mounter
    // nothing to work with.
    PaletteItem noSource = item(std::nullopt, VolumeReference{"Backup"});
    EXPECT_FALSE(hasVolumeMountSource(noSource, true));
    auto refused = run(mounter.mount(noSource));
    EXPECT_EQ(itemActionError(refused.error()), ItemActionError::operationUnavailable);
    EXPECT_EQ(logLines(), std::vector<std::string>{"Cannot mount volume for access at /Volumes/Backup because its "
                                                   "mounting or access reference is unavailable"});
    PaletteItem bookmarked = item(Bytes{1}, volumeWithUUID("B"));
    EXPECT_FALSE(hasVolumeMountSource(PaletteItem::makeBareItem(Uuid::random(), PaletteItemKind::folder), true));
    EXPECT_TRUE(hasVolumeMountSource(bookmarked, false));
}

TEST_F(VolumeAccessMounterTest, ANetworkVolumeIsMountedFirstAndThenResolvedWithoutMounting) {
    VolumeReference saved = volumeWithUUID("B");
    saved.remountURLString = "smb://nas/Backup";
    // The mounted volume reports the same address as the saved one, so the two references agree
    // when they are compared after the mount.
    volumes["/Volumes/Backup"].remountURLString = "smb://nas/Backup";
    auto url = run(mounter.mount(item(Bytes{1}, saved)));
    ASSERT_TRUE(url) << url.error().debugDescription();
    EXPECT_EQ(calls.front(), "network smb://nas/Backup");
    // Once the share is mounted, the bookmark goes through the resolver that does not mount, so a
    // second mount cannot be set off.
    EXPECT_EQ(countOf("resolve 1"), 1u);
    EXPECT_EQ(countOf("mounting 1"), 0u);
}

TEST_F(VolumeAccessMounterTest, CancellingDuringABlockingResolutionEndsRightAfterIt) {
    TaskHandle<void> caller;
    // Cancels from inside the worker's call. Byte 1 still resolves, so the error below comes from
    // the cancellation and not from the lookup.
    onMountingResolution = [&caller] { caller.cancel(); };
    auto result = start(mounter.mount(item(Bytes{1}, volumeWithUUID("B"))), &caller);
    drive();
    // The outer optional is filled when the task ends, so this checks completion. The value inside
    // it then tells success from error.
    ASSERT_TRUE(result->has_value());
    EXPECT_TRUE(isCancellation((*result)->error()));
    EXPECT_TRUE(logLines().front().starts_with("Could not resolve access bookmark for volume /Volumes/Backup: "));
    EXPECT_TRUE(logLines().back().starts_with("Mount for access cancelled for volume /Volumes/Backup: "));
    // The resolved URL must not be used after the cancellation, so access to it is never opened.
    EXPECT_EQ(countOf("start /Volumes/Backup"), 0u);
}

TEST_F(VolumeAccessMounterTest, ARemountAddressThatIsNoURLCountsAsNone) {
    VolumeReference saved = volumeWithUUID("B");
    saved.remountURLString = "";
    auto url = run(mounter.mount(item(Bytes{1}, saved)));
    ASSERT_TRUE(url) << url.error().debugDescription();
    EXPECT_EQ(
        std::count_if(calls.begin(), calls.end(), [](const std::string& call) { return call.starts_with("network"); }),
        0);
    EXPECT_EQ(countOf("mounting 1"), 1u) << "without a network mount the resolution may mount";
}

TEST_F(VolumeAccessMounterTest, AFailedNetworkMountIsReportedAndNothingIsResolved) {
    // This replacement records nothing, unlike the fixture's, so an empty `calls` shows that no
    // bookmark was resolved and no access was started.
    mounter.mountNetworkVolume = [](Url) -> Task<Expected<void, Error>> { return fail(Error::posix(EHOSTUNREACH)); };
    VolumeReference saved = volumeWithUUID("B");
    saved.remountURLString = "smb://nas/Backup";
    auto url = run(mounter.mount(item(Bytes{1}, saved)));
    ASSERT_FALSE(url);
    // The network error reaches the caller with its own domain and code, not turned into an item
    // action error.
    EXPECT_TRUE(url.error().is(ErrorDomain::posix, EHOSTUNREACH));
    EXPECT_TRUE(calls.empty());
    ASSERT_EQ(logLines().size(), 1u);
    EXPECT_TRUE(logLines()[0].starts_with("Could not mount volume for access at /Volumes/Backup: "));
}

TEST_F(VolumeAccessMounterTest, AMountedShareWhoseBookmarkFailsAnswersTheBookmarksError) {
    VolumeReference saved = volumeWithUUID("B");
    saved.remountURLString = "smb://nas/Backup";
    // The network mount succeeds, byte 7 cannot be resolved and `mounted` is empty, so the failure
    // can only arise after the share was mounted.
    auto url = run(mounter.mount(item(Bytes{7}, saved)));
    ASSERT_FALSE(url);
    EXPECT_EQ(itemActionError(url.error()), ItemActionError::volumeMountFailed);
    EXPECT_EQ(calls.front(), "network smb://nas/Backup");
    EXPECT_TRUE(logLines().back().starts_with("Could not mount volume for access at /Volumes/Backup: "));
}

TEST_F(VolumeAccessMounterTest, CancellingDuringTheNetworkMountNeverStartsTheResolution) {
    TaskHandle<void> caller;
    mounter.mountNetworkVolume = [&caller](Url) -> Task<Expected<void, Error>> {
        caller.cancel();
        return fail(Error::cancelled());
    };
    VolumeReference saved = volumeWithUUID("B");
    saved.remountURLString = "smb://nas/Backup";
    auto result = start(mounter.mount(item(Bytes{1}, saved)), &caller);
    drive();
    ASSERT_TRUE(result->has_value());
    EXPECT_TRUE(isCancellation((*result)->error()));
    EXPECT_TRUE(calls.empty());
    // Giving up is logged at info level, since a cancelled mount is not a failure.
    EXPECT_EQ(logs.entries().back().level, LogLevel::info);
    EXPECT_TRUE(logLines().back().starts_with("Mount for access cancelled for volume /Volumes/Backup: "));
}

TEST_F(VolumeAccessMounterTest, AURLFoundJustBeforeTheCallerGaveUpIsDropped) {
    TaskHandle<void> caller;
    auto result = start(mounter.mount(item(Bytes{1}, volumeWithUUID("B"))), &caller);
    // Stepping by hand matters here: the main queue hands the work to the worker, the worker
    // answers, and the main queue is not run again before the cancellation. A plain `drive` would
    // finish the mount first.
    main.runUntilIdle();
    queue.runUntilIdle();
    ASSERT_EQ(countOf("mounting 1"), 1u) << "the worker has answered";
    caller.cancel();
    drive();
    ASSERT_TRUE(result->has_value());
    ASSERT_FALSE(**result);
    EXPECT_TRUE(isCancellation((*result)->error()));
    // One line only: the resolution itself succeeded, so there is no "Could not resolve" line as
    // there is when the cancellation falls inside it.
    ASSERT_EQ(logLines().size(), 1u);
    EXPECT_TRUE(logLines()[0].starts_with("Mount for access cancelled for volume /Volumes/Backup: "));
}

} // namespace
} // namespace zelmar
