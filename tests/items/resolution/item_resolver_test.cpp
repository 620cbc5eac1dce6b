/*
 * Checks what resolving a stored palette item reports and what it asks to have saved. The resolver
 * tests fill a FakeDisk with paths, bookmarks, volumes or bundles, resolve an item, then read the
 * returned resolvedItem, the optional updatedItem, the completed event recorded by the disk, and
 * the captured log lines. An empty updatedItem means the stored item needs no change. The table at
 * the end calls supportedApplicationIdentity without any disk, to pin when a cached application
 * identity survives new evidence and when it is replaced or cleared.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"
#include "items/resolution/application_identity_continuity.h"
#include "items/resolution/item_resolver.h"
#include "support/items/resolver_doubles.h"
#include "support/uuids.h"

namespace zelmar {
namespace {

using ::testing::ElementsAre;
using D = ItemResolutionDiagnostics;
using Status = ResolvedItem::Status;
using test_support::bookmarkOf;
using test_support::FakeDisk;
using test_support::uuidNumber;

// The bookmark text doubles as a lookup key: the tests use the same string in disk.resolving and
// disk.recorded. A text with no entry in disk.resolving, such as "old" in the broken bookmark
// tests, fails to resolve.
PaletteItem item(std::string_view kind, std::string path, std::optional<std::string> bookmark = std::nullopt) {
    PaletteItem made = PaletteItem::makeBareItem(uuidNumber(1), PaletteItemKind(std::string(kind)));
    made.path = std::move(path);
    if (bookmark) {
        made.bookmark = bookmarkOf(*bookmark);
    }
    return made;
}

const D::Context kContext{uuidNumber(9), 1, D::Purpose::background, std::nullopt};

class ItemResolverTest : public ::testing::Test {
protected:
    // Builds a resolver from the disk on each call, so a test sets its disk fields first. Tests
    // that replace part of the resolver, such as its clock, call disk.resolver() themselves.
    ItemResolution resolve(const PaletteItem& stored) const {
        return disk.resolver().resolve(stored, kContext, {}, false);
    }
    // Reads the latest completed event, so at least one resolve must have run; back() on an empty
    // list is undefined.
    D::Disposition disposition() const { return disk.completed().back().disposition; }
    std::vector<D::Stage> stages() const {
        std::vector<D::Stage> found;
        // Held in a local so that the failures stay alive during the loop even if completed()
        // returns by value.
        const auto completed = disk.completed();
        for (const auto& failure : completed.back().failures) {
            found.push_back(failure.stage);
        }
        return found;
    }

    FakeDisk disk;
    // As a fixture member it captures from before the test body starts, so the exact log checks
    // see every line of the test.
    LogCapture log;
};

TEST_F(ItemResolverTest, AnItemWithoutBookmarkResolvesAtItsPathWithoutMakingOne) {
    disk.paths = {"/Users/alex/Notes.txt"};
    const ItemResolution resolution = resolve(item("file", "/Users/alex/Notes.txt"));
    EXPECT_EQ(resolution.resolvedItem.status, Status::resolved);
    EXPECT_EQ(resolution.resolvedItem.displayName, "Notes.txt");
    EXPECT_EQ(resolution.updatedItem, std::nullopt);
    // Having no bookmark is not a reason to create one while the path can be read directly. The
    // import flag in the next test changes that for the same path.
    EXPECT_EQ(disk.bookmarksCreated, 0);
    EXPECT_EQ(disposition(), D::Disposition::storedPath);
    EXPECT_EQ(resolution.resolvedItem.applicationCustomizationOverride, ApplicationCustomizationOverride::pending());
}

TEST_F(ItemResolverTest, AnImportedItemGetsABookmarkAndAFailedOneIsRecorded) {
    disk.paths = {"/Users/alex/Notes.txt"};
    PaletteItem imported = item("file", "/Users/alex/Notes.txt");
    imported.allowsTemplateImportFallbacks = true;
    ItemResolution resolution = resolve(imported);
    ASSERT_TRUE(resolution.updatedItem.has_value());
    EXPECT_EQ(resolution.updatedItem->bookmark, bookmarkOf("/Users/alex/Notes.txt"));
    // A successful import clears the flag, so later resolves treat the item as an ordinary one.
    EXPECT_FALSE(resolution.updatedItem->allowsTemplateImportFallbacks);

    // Starts again from the unchanged imported item. The failed bookmark does not stop the path
    // from resolving, but the flag stays set, so the item still counts as an import next time.
    disk.failCreate = {"/Users/alex/Notes.txt"};
    resolution = resolve(imported);
    EXPECT_EQ(resolution.resolvedItem.status, Status::resolved);
    EXPECT_THAT(stages(), ElementsAre(D::Stage::createBookmark));
    EXPECT_TRUE(resolution.updatedItem->allowsTemplateImportFallbacks);
}

TEST_F(ItemResolverTest, WithoutPathAccessAFailedBookmarkNeedsAuthorizationEvenForMissingPaths) {
    // With direct access off, a bookmark is attempted even though nothing exists at the path. Its
    // failure decides the status, so the result is authorizationRequired and not missing.
    disk.canAccessPathsWithoutBookmarks = false;
    disk.failCreate = {"/Nowhere"};
    const ItemResolution resolution = resolve(item("file", "/Nowhere"));
    EXPECT_EQ(resolution.resolvedItem.status, Status::authorizationRequired);
    EXPECT_EQ(disposition(), D::Disposition::authorizationRequired);
    EXPECT_THAT(stages(), ElementsAre(D::Stage::createBookmark));
}

TEST_F(ItemResolverTest, ABrokenBookmarkOnANetworkVolumeLeavesTheItemMissing) {
    disk.paths = {"/Volumes/Share/Plan.txt"};
    // The bookmark cannot be resolved, but a remount URL is recorded for it. That is what keeps
    // the resolver from accepting the stored path, although disk.paths contains it; the local
    // volume test below has no such record and does fall back to the path.
    disk.recorded["old"] = {false, Url::parse("smb://server/Share").value()};
    const ItemResolution resolution = resolve(item("file", "/Volumes/Share/Plan.txt", "old"));
    EXPECT_EQ(resolution.resolvedItem.status, Status::missing);
    EXPECT_EQ(resolution.resolvedItem.volumeRemountURL, Url::parse("smb://server/Share").value());
    EXPECT_EQ(resolution.resolvedItem.iconSource, std::nullopt);
    EXPECT_EQ(disposition(), D::Disposition::missingOrUnavailable);
    // Missing status alone does not make an item unavailable; this one still has a URL to remount
    // its volume from.
    EXPECT_FALSE(resolution.resolvedItem.isUnavailable());

    // The kind alone is enough to give an unreachable folder a generic icon, while the file above
    // gets none.
    const ItemResolution folder = resolve(item("folder", "/Volumes/Share/Plans", "old"));
    EXPECT_EQ(folder.resolvedItem.iconSource, ResolvedItem::IconSource(ResolvedItem::GenericFolderIcon{}));
}

TEST_F(ItemResolverTest, ABrokenBookmarkOnALocalVolumeIsReplacedFromTheStoredPath) {
    disk.paths = {"/Users/alex/Plan.txt"};
    // Nothing is recorded for "old", so there is no remount URL and the stored path may be used.
    // The failure is still reported, and a new bookmark made from that path replaces the broken
    // one.
    const ItemResolution resolution = resolve(item("file", "/Users/alex/Plan.txt", "old"));
    EXPECT_EQ(resolution.resolvedItem.status, Status::resolved);
    EXPECT_EQ(disposition(), D::Disposition::storedPath);
    ASSERT_TRUE(resolution.updatedItem.has_value());
    EXPECT_EQ(resolution.updatedItem->bookmark, bookmarkOf("/Users/alex/Plan.txt"));
    EXPECT_THAT(stages(), ElementsAre(D::Stage::resolveBookmark));
}

TEST_F(ItemResolverTest, AMovedItemIsFollowedLoggedOnceAndSaved) {
    disk.paths = {"/Users/alex/Archive/Plan.txt"};
    // The bookmark leads to a different path than the stored one, which is how a move is noticed.
    disk.resolving.insert_or_assign("plan",
                                    platform::BookmarkResolution{Url::fileURL("/Users/alex/Archive/Plan.txt"), false});
    const ItemResolution resolution = resolve(item("file", "/Users/alex/Plan.txt", "plan"));
    ASSERT_TRUE(resolution.updatedItem.has_value());
    EXPECT_EQ(resolution.updatedItem->path, "/Users/alex/Archive/Plan.txt");
    // The bookmark already reaches the new location, so it is kept and only the path changes; the
    // creation counter below must stay at 0.
    EXPECT_EQ(resolution.updatedItem->bookmark, bookmarkOf("plan"));
    EXPECT_TRUE(resolution.applicationIdentityContinuityIsProven);
    EXPECT_EQ(disk.bookmarksCreated, 0);
    EXPECT_THAT(log.messages("items"),
                ElementsAre("Item moved from /Users/alex/Plan.txt to /Users/alex/Archive/Plan.txt"));
}

TEST_F(ItemResolverTest, ANetworkBookmarkIsRefreshedOnceTheVolumeReportsItsRemountURL) {
    disk.paths = {"/Volumes/Share/Plan.txt"};
    // The bookmark resolves but has no remount URL recorded, while the volume now reports one.
    // That difference triggers the refresh.
    disk.recorded["/Volumes/Share/Plan.txt"] = {false, std::nullopt};
    disk.resolving.insert_or_assign("/Volumes/Share/Plan.txt",
                                    platform::BookmarkResolution{Url::fileURL("/Volumes/Share/Plan.txt"), false});
    disk.remountURLs.insert_or_assign("/Volumes/Share/Plan.txt", Url::parse("smb://server/Share").value());
    EXPECT_TRUE(resolve(item("file", "/Volumes/Share/Plan.txt", "/Volumes/Share/Plan.txt")).updatedItem.has_value());
    EXPECT_EQ(disk.bookmarksCreated, 1);

    // Once the recorded URL equals the reported one there is nothing to save. The counter is
    // cumulative, so 1 here means that no second bookmark was made; without this check a network
    // item could be rewritten on every resolve.
    disk.recorded["/Volumes/Share/Plan.txt"] = {false, Url::parse("smb://server/Share").value()};
    EXPECT_FALSE(resolve(item("file", "/Volumes/Share/Plan.txt", "/Volumes/Share/Plan.txt")).updatedItem.has_value());
    EXPECT_EQ(disk.bookmarksCreated, 1);
}

TEST_F(ItemResolverTest, TheCompletedEventNamesTheStoredPathAndNeverANegativeTime) {
    disk.clock = 5;
    ItemResolver resolver = disk.resolver();
    double now = 5;
    // Time runs backwards: successive reads give 4, then 3, so end minus start is -1 and has to be
    // reported as 0.
    resolver.diagnostics.now = [&now] { return now -= 1; };
    resolver.resolve(item("file", "/Gone"), kContext, {}, false);
    EXPECT_EQ(disk.completed().back().elapsed, 0);
    EXPECT_EQ(disk.completed().back().path, "/Gone");
    EXPECT_EQ(disk.completed().back().status, Status::missing);
}

TEST_F(ItemResolverTest, AnApplicationThatCannotBeReachedFallsBackWithoutWaiting) {
    ManualExecutor executor;
    ManualClock clock;
    ItemResolver resolver = disk.resolver();
    // The first callback drops the job it is given, so an answer that depended on a queued lookup
    // could not arrive. Getting fallback rather than pending shows that an application missing
    // from the disk is settled at once.
    resolver.customAppIdentifiers = std::make_shared<ApplicationCustomAppIdentifierCache>(
        [](ApplicationCustomAppIdentifierCache::Job) {},
        [](std::string_view, const Url&) -> Expected<std::optional<Bytes>, Error> { return std::nullopt; }, clock,
        executor);
    const ItemResolution resolution = resolver.resolve(item("app", "/Applications/Gone.app"), kContext, {}, false);
    EXPECT_EQ(resolution.resolvedItem.applicationCustomizationOverride, ApplicationCustomizationOverride::fallback());
}

TEST_F(ItemResolverTest, AVolumeItemNeverTakesTheBookmarkRoad) {
    // The item has a bookmark, but its failure is reported under resolveVolumeBookmark, not
    // resolveBookmark. With no volume mounted, the name and the remount URL come from the stored
    // reference.
    PaletteItem volume = item("volume", "/Volumes/Backup", "/Volumes/Backup");
    volume.volume = VolumeReference{"Backup", "UUID-B", "smb://nas/Backup"};
    const ItemResolution resolution = resolve(volume);
    EXPECT_EQ(resolution.resolvedItem.status, Status::unmounted);
    EXPECT_EQ(resolution.resolvedItem.displayName, "Backup");
    EXPECT_EQ(resolution.resolvedItem.volumeRemountURL, Url::parse("smb://nas/Backup").value());
    EXPECT_EQ(disposition(), D::Disposition::unmounted);
    EXPECT_THAT(stages(), ElementsAre(D::Stage::resolveVolumeBookmark));
}

TEST_F(ItemResolverTest, AVolumeIsFoundByItsReferenceNotByABookmarkToAnotherVolume) {
    disk.paths = {"/Volumes/Other"};
    // Both volumes are called Backup, so the name cannot tell them apart; only the UUID can.
    disk.volumes["/Volumes/Other"] = VolumeReference{"Backup", "UUID-OTHER"};
    disk.volumes["/Volumes/Backup 1"] = VolumeReference{"Backup", "UUID-B"};
    disk.mounted = {Url::fileURL("/Volumes/Other", DirectoryHint::isDirectory),
                    Url::fileURL("/Volumes/Backup 1", DirectoryHint::isDirectory)};
    // The old bookmark resolves without error, but to UUID-OTHER, while the item refers to UUID-B.
    // It must be rejected, and the search through the mounted volumes then finds "/Volumes/Backup
    // 1".
    disk.resolving.insert_or_assign(
        "old", platform::BookmarkResolution{Url::fileURL("/Volumes/Other", DirectoryHint::isDirectory), false});
    disk.resolving.insert_or_assign(
        "/Volumes/Backup 1",
        platform::BookmarkResolution{Url::fileURL("/Volumes/Backup 1", DirectoryHint::isDirectory), false});
    PaletteItem volume = item("volume", "/Volumes/Backup", "old");
    volume.volume = VolumeReference{"Backup", "UUID-B"};
    const ItemResolution resolution = resolve(volume);
    EXPECT_EQ(resolution.resolvedItem.status, Status::resolved);
    EXPECT_EQ(resolution.resolvedItem.url.path(), "/Volumes/Backup 1");
    // The misleading bookmark is replaced, so the next resolve does not start from the wrong
    // volume.
    EXPECT_EQ(resolution.updatedItem->bookmark, bookmarkOf("/Volumes/Backup 1"));
    EXPECT_EQ(disposition(), D::Disposition::mountedVolume);
}

TEST_F(ItemResolverTest, AFolderThatIsAVolumeRootBecomesAVolumeItem) {
    disk.paths = {"/Volumes/Photos"};
    // This entry marks the path as a volume root, which is what turns the stored folder into a
    // volume item.
    disk.volumes["/Volumes/Photos"] = VolumeReference{"Photos", "UUID-P"};
    const ItemResolution resolution = resolve(item("folder", "/Volumes/Photos"));
    ASSERT_TRUE(resolution.updatedItem.has_value());
    EXPECT_EQ(resolution.updatedItem->kind, PaletteItemKind::volume);
    EXPECT_EQ(resolution.resolvedItem.displayName, "Photos");
}

TEST_F(ItemResolverTest, AnAliasToAnUnmountedFolderKeepsItsTargetData) {
    disk.paths = {"/Users/alex/Reports alias"};
    // The file is still an alias, but its target cannot be reached. It keeps acting like a folder,
    // with a folder icon, yet offers no contents URL to open.
    disk.aliases["/Users/alex/Reports alias"] = {std::nullopt, true};
    PaletteItem alias = item("file", "/Users/alex/Reports alias");
    alias.aliasTargetBookmark = bookmarkOf("reports");
    alias.aliasTargetRemountURLString = "smb://server/Reports";
    const ItemResolution resolution = resolve(alias);
    EXPECT_EQ(resolution.resolvedItem.folderAliasTarget,
              ResolvedItem::FolderAliasTarget(ResolvedItem::UnreachableAliasTarget{}));
    EXPECT_EQ(resolution.resolvedItem.iconSource, ResolvedItem::IconSource(ResolvedItem::GenericFolderIcon{}));
    EXPECT_EQ(resolution.resolvedItem.folderContentsURL(), std::nullopt);
    EXPECT_TRUE(resolution.resolvedItem.isFolderLike());
    // Nothing is saved, so the stored target bookmark and remount URL survive until the target can
    // be reached again. Clearing them here would lose the way back to it.
    EXPECT_EQ(resolution.updatedItem, std::nullopt);
}

TEST_F(ItemResolverTest, AFileNoLongerAnAliasLosesBothTargetFieldsWithALineEach) {
    // There is no aliases entry this time, so the file is known not to be an alias and the stored
    // target data is obsolete.
    disk.paths = {"/Users/alex/Reports"};
    PaletteItem former = item("file", "/Users/alex/Reports");
    former.aliasTargetBookmark = bookmarkOf("reports");
    former.aliasTargetRemountURLString = "smb://server/Reports";
    const ItemResolution resolution = resolve(former);
    ASSERT_TRUE(resolution.updatedItem.has_value());
    EXPECT_EQ(resolution.updatedItem->aliasTargetBookmark, std::nullopt);
    EXPECT_EQ(resolution.updatedItem->aliasTargetRemountURLString, std::nullopt);
    // ElementsAre also checks order: the remount URL line comes before the bookmark line.
    EXPECT_THAT(log.messages("items"), ElementsAre("Cleared obsolete alias target remount URL for /Users/alex/Reports",
                                                   "Cleared obsolete alias target bookmark for /Users/alex/Reports"));
}

TEST_F(ItemResolverTest, AnApplicationReadsItsBackgroundFlagAndRecordsItsIdentity) {
    disk.paths = {"/Applications/Agent.app"};
    // The background flag is given as the string "YES" rather than a boolean, and must still count
    // as true.
    disk.bundles.insert_or_assign("/Applications/Agent.app",
                                  platform::Bundle{Url::fileURL("/Applications/Agent.app"),
                                                   PlistValue::dictionary({{"CFBundleIdentifier", "com.example.Agent"},
                                                                           {"LSBackgroundOnly", "YES"}})});
    disk.evidence = ApplicationCustomizationIdentityEvidence{
        ApplicationCustomizationIdentifier::bundleIdentifier("com.example.agent")};
    const ItemResolution resolution = resolve(item("app", "/Applications/Agent.app"));
    // The reported bundle identifier keeps the capital A of the property list, while the recorded
    // customization identity is the lowercase one from the evidence.
    EXPECT_EQ(resolution.resolvedItem.applicationBundleIdentifier, "com.example.Agent");
    EXPECT_TRUE(resolution.resolvedItem.applicationLaunchesInBackground);
    EXPECT_EQ(resolution.resolvedItem.applicationCustomizationIdentifier, disk.evidence->identifier);
    EXPECT_EQ(resolution.updatedItem->applicationCustomizationIdentifier, disk.evidence->identifier);
    EXPECT_THAT(log.messages("items"),
                ElementsAre("Recorded application identity bundle:com.example.agent for /Applications/Agent.app"));
    // Recording a bundle identity here must not cost a signing probe.
    EXPECT_EQ(disk.signingProbes, 0);
}

TEST_F(ItemResolverTest, AnImportedFolderMovesIntoThisHome) {
    disk.paths = {"/Users/alex/Projects"};
    // The stored path lies in another user's home and the bookmark does not resolve. For an
    // import, the part below the home folder, Projects, is looked up under the current home
    // instead.
    PaletteItem imported = item("folder", "/Users/sam/Projects", "sam");
    imported.allowsTemplateImportFallbacks = true;
    const ItemResolution resolution = resolve(imported);
    EXPECT_EQ(resolution.resolvedItem.status, Status::resolved);
    EXPECT_EQ(resolution.updatedItem->path, "/Users/alex/Projects");
    EXPECT_EQ(disposition(), D::Disposition::importedHome);
    EXPECT_FALSE(resolution.updatedItem->allowsTemplateImportFallbacks);
}

TEST_F(ItemResolverTest, AnImportedVolumeWithTwoNamesakesStaysUnmounted) {
    disk.volumes["/Volumes/Data"] = VolumeReference{"Data", "U1"};
    disk.volumes["/Volumes/Data 1"] = VolumeReference{"Data", "U2"};
    disk.mounted = {Url::fileURL("/Volumes/Data"), Url::fileURL("/Volumes/Data 1")};
    PaletteItem imported = item("volume", "/Volumes/Data");
    // U9 matches neither U1 nor U2, so only the name is left to go by. Two mounted volumes share
    // it, and the resolver leaves the item unmounted rather than pick one.
    imported.volume = VolumeReference{"Data", "U9"};
    imported.allowsTemplateImportFallbacks = true;
    EXPECT_EQ(resolve(imported).resolvedItem.status, Status::unmounted);
    EXPECT_THAT(log.messages("items"),
                ElementsAre("Could not import volume Data because 2 mounted volumes have that name"));
}

using Identifier = ApplicationCustomizationIdentifier;
using Evidence = ApplicationCustomizationIdentityEvidence;

// The cached and stored fields are what the item already holds, evidence is what a new inspection
// found, and supported is the identity expected to remain. A supported value of nullopt means that
// the cached identity is cleared. The name becomes part of the test name, so it must be unique and
// free of spaces.
struct IdentityCase {
    const char* name;
    std::optional<Identifier> cached;
    std::optional<ApplicationCustomizationFileIdentity> storedFile;
    std::optional<ApplicationCustomizationSigningIdentity> storedSigning;
    Evidence evidence;
    std::optional<Identifier> supported;
};

class SupportedApplicationIdentity : public ::testing::TestWithParam<IdentityCase> {};

TEST_P(SupportedApplicationIdentity, FollowsTheEvidence) {
    PaletteItem app = item("app", "/Applications/Editor.app");
    app.applicationCustomizationIdentifier = GetParam().cached;
    app.applicationCustomizationFileIdentity = GetParam().storedFile;
    app.applicationCustomizationSigningIdentity = GetParam().storedSigning;
    EXPECT_EQ(supportedApplicationIdentity(app, GetParam().evidence), GetParam().supported);
}

const Identifier kBundle = Identifier::bundleIdentifier("com.example.editor");
// Shares its identifier text with kBundle, so the two differ by kind of identity and by team, not
// by application.
const Identifier kSigned = Identifier::signedCode("TEAM", "com.example.editor");
const Identifier kDocument = Identifier::document("VOL", 7);
const Identifier kPath = Identifier::filePath("/Applications/Editor.app");
const ApplicationCustomizationSigningIdentity kSigning{"TEAM", "com.example.editor"};
using FileInspection = Evidence::FileIdentityInspection;
using SigningInspection = Evidence::SigningIdentityInspection;
using BundleInspection = Evidence::BundleIdentifierInspection;

// Evidence lists the identifier first, then the bundle, file and signing inspections; an
// inspection left as {} or omitted counts as undetermined. An undetermined result does not
// disprove a signed or bundle identity, but an absent one does: kBundle survives kDocument while
// its bundle check is indeterminate and gives way once it is absent. Equal signing outweighs a
// changed file, so going from file 1 to file 2 keeps kBundle; without a signing result the same
// change takes the new document identity. When the cache falls and the evidence has no identifier,
// the result is nullopt.
INSTANTIATE_TEST_SUITE_P(
    Cases, SupportedApplicationIdentity,
    ::testing::Values(
        IdentityCase{"NoCacheTakesEvenAPath", std::nullopt, std::nullopt, std::nullopt, Evidence{kPath}, kPath},
        IdentityCase{"SignedCacheWithAbsentSigningIsReplaced", kSigned, std::nullopt, std::nullopt,
                     Evidence{kDocument, {}, {}, SigningInspection::absent()}, kDocument},
        IdentityCase{"SignedCacheWithAbsentSigningAndNoIdentifierIsCleared", kSigned, std::nullopt, std::nullopt,
                     Evidence{std::nullopt, {}, {}, SigningInspection::absent()}, std::nullopt},
        IdentityCase{"BundleCacheOutlivesWeakerEvidence", kBundle, std::nullopt, std::nullopt,
                     Evidence{kDocument, BundleInspection::indeterminate()}, kBundle},
        IdentityCase{"BundleCacheGoesWhenTheBundleIdentifierIsAbsent", kBundle, std::nullopt, std::nullopt,
                     Evidence{kDocument, BundleInspection::absent()}, kDocument},
        IdentityCase{
            "EqualSigningIgnoresAChangedFile", kBundle, ApplicationCustomizationFileIdentity{"VOL", 1}, kSigning,
            Evidence{kBundle, {}, FileInspection::identified({"VOL", 2}), SigningInspection::identified(kSigning)},
            kBundle},
        IdentityCase{"UndeterminedSigningAndAChangedFileTakeTheEvidence", kDocument,
                     ApplicationCustomizationFileIdentity{"VOL", 1}, std::nullopt,
                     Evidence{Identifier::document("VOL", 2), {}, FileInspection::identified({"VOL", 2})},
                     Identifier::document("VOL", 2)},
        IdentityCase{"APathCacheWithoutEvidenceIdentifierIsCleared", kPath, std::nullopt, std::nullopt, Evidence{},
                     std::nullopt}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace zelmar
