/*
 * Checks the answers a ResolvedItem derives from its kind, status, alias target and mount state:
 * which folder to list, whether it acts like a folder, and whether it is unavailable. Two tables
 * pair such states with the expected answers, and the remaining tests cover swapping the inner
 * item and equality. The items are built in memory and their locations are only compared as
 * values.
 */
#include <gtest/gtest.h>

#include "model/items/resolved_item.h"
#include "support/uuids.h"

namespace zelmar {
namespace {

using Status = ResolvedItem::Status;
using test_support::uuidNumber;

// The item's own location and the alias target differ, so a case shows which of the two was
// returned.
const Url kItemURL = Url::fileURL("/Users/alex/Projects", DirectoryHint::isDirectory);
const Url kTargetURL = Url::fileURL("/Volumes/Share/Reports", DirectoryHint::isDirectory);

// The alias argument takes either a URL, for a reachable target, or the unreachable marker.
// Leaving it out means the item is no folder alias.
ResolvedItem resolved(std::string_view kind, Status status = Status::resolved,
                      std::optional<ResolvedItem::FolderAliasTarget> alias = std::nullopt) {
    ResolvedItem value{PaletteItem::makeBareItem(uuidNumber(1), PaletteItemKind(std::string(kind))), kItemURL};
    value.status = status;
    value.folderAliasTarget = std::move(alias);
    return value;
}

struct FolderCase {
    const char* name;
    ResolvedItem item;
    std::optional<Url> contentsURL;
    bool folderLike;
};

class ResolvedItemFolderQueries : public ::testing::TestWithParam<FolderCase> {};

// The two queries are checked together because they can disagree. A missing folder has no contents
// location but still counts as a folder.
TEST_P(ResolvedItemFolderQueries, FollowTheOrderOfTheRules) {
    EXPECT_EQ(GetParam().item.folderContentsURL(), GetParam().contentsURL);
    EXPECT_EQ(GetParam().item.isFolderLike(), GetParam().folderLike);
}

const ResolvedItem::UnreachableAliasTarget kUnreachable{};

// A location is given only when the status is resolved: a resolved file alias answers its target,
// the same alias with status missing answers none, and both are folder-like. "Folder" with a
// capital is another kind and gets neither answer.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResolvedItemFolderQueries,
    ::testing::Values(
        FolderCase{"ResolvedFolder", resolved("folder"), kItemURL, true},
        FolderCase{"ResolvedVolume", resolved("volume"), kItemURL, true},
        FolderCase{"ResolvedFile", resolved("file"), std::nullopt, false},
        FolderCase{"MissingFolder", resolved("folder", Status::missing), std::nullopt, true},
        FolderCase{"UnmountedVolume", resolved("volume", Status::unmounted), std::nullopt, true},
        FolderCase{"FileAliasToReachableFolder", resolved("file", Status::resolved, kTargetURL), kTargetURL, true},
        FolderCase{"FileAliasToUnreachableFolder", resolved("file", Status::resolved, kUnreachable), std::nullopt,
                   true},
        // The alias rule comes before the kind rule: an unreachable target answers none, not the
        // folder's own location.
        FolderCase{"FolderWithUnreachableAliasTarget", resolved("folder", Status::resolved, kUnreachable), std::nullopt,
                   true},
        FolderCase{"MissingAliasToReachableFolder", resolved("file", Status::missing, kTargetURL), std::nullopt, true},
        FolderCase{"KindsCompareExactly", resolved("Folder"), std::nullopt, false}),
    [](const auto& info) { return info.param.name; });

struct AvailabilityCase {
    const char* name;
    Status status;
    bool hasRemountURL;
    bool mountAttemptFailed;
    bool unavailable;
};

class ResolvedItemAvailability : public ::testing::TestWithParam<AvailabilityCase> {};

// An item is unavailable when its status is missing and it either has no remount address or a
// mount attempt has already failed.
TEST_P(ResolvedItemAvailability, DimsOnlyMissingItemsThatCannotBeMounted) {
    ResolvedItem item = resolved("folder", GetParam().status);
    if (GetParam().hasRemountURL) {
        item.volumeRemountURL = Url::parse("smb://server/share").value();
    }
    item.mountAttemptFailed = GetParam().mountAttemptFailed;
    EXPECT_EQ(item.isUnavailable(), GetParam().unavailable);
}

// The same missing item with a remount address goes from available to unavailable once mounting
// has failed. For the statuses other than missing, a failed mount or an absent address makes no
// difference.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResolvedItemAvailability,
    ::testing::Values(AvailabilityCase{"MissingWithoutRemount", Status::missing, false, false, true},
                      AvailabilityCase{"MissingWithRemount", Status::missing, true, false, false},
                      AvailabilityCase{"MissingAfterFailedMount", Status::missing, true, true, true},
                      AvailabilityCase{"AuthorizationRequiredWithoutRemount", Status::authorizationRequired, false,
                                       false, false},
                      AvailabilityCase{"Unmounted", Status::unmounted, false, true, false},
                      AvailabilityCase{"Resolved", Status::resolved, false, false, false}),
    [](const auto& info) { return info.param.name; });

TEST(ResolvedItemWithItem, ReplacesOnlyTheItem) {
    ResolvedItem value = resolved("app");
    // These fields are moved away from their defaults so that losing one of them in withItem would
    // show up in the comparisons.
    value.applicationBundleIdentifier = "com.example.Editor";
    value.applicationLaunchesInBackground = true;
    value.applicationCustomizationOverride = ApplicationCustomizationOverride::fallback();

    EXPECT_EQ(value.withItem(value.item), value);

    PaletteItem moved = value.item;
    moved.savedPosition = -2;
    const ResolvedItem changed = value.withItem(moved);
    EXPECT_EQ(changed.item, moved);
    // Putting the old item back must give the original value again, which shows that the first
    // swap left the other fields untouched.
    EXPECT_EQ(changed.withItem(value.item), value);
    EXPECT_NE(changed, value);
}

TEST(ResolvedItemEquality, ComparesTheNewFields) {
    const ResolvedItem base = resolved("app");
    ResolvedItem other = base;
    other.mountAttemptFailed = true;
    EXPECT_NE(other, base);
    // Resetting to the base before each change keeps the difference to one field, so no comparison
    // can pass because of an earlier change.
    other = base;
    other.applicationLaunchesInBackground = true;
    EXPECT_NE(other, base);
    other = base;
    other.applicationCustomizationIdentifier = ApplicationCustomizationIdentifier::bundleIdentifier("com.example.A");
    EXPECT_NE(other, base);
}

} // namespace
} // namespace zelmar
