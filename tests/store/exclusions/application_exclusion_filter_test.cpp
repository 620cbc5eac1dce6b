/*
 * Tests how the store decides that an application is excluded and how it takes excluded
 * applications out of a palette. The lists of the global settings and, in exclude mode, of the
 * palette are united and compared with each application's bundle identifier, which comes from the
 * item, from data passed in or from a resolver. The fixture plugs in a resolver that answers from
 * a table and counts requests, so the tests can also pin down when an answer is reused. The later
 * tests filter whole palettes, with their items, running application positions, claim data and
 * customizations.
 */
#include "support/store/store_fixture.h"

#include "model/applications/application_grouping_identifier.h"

#include <map>

namespace zelmar::testing {
namespace {

// "customAppId:" and the Base64 text of "Custom".
constexpr const char* kCustomKey = "customAppId:Q3VzdG9t";

// No customization identity is set here, so the bundle identifier has to come from the resolver
// unless a test supplies it in another way.
PaletteItem appItem(int number, std::string path, std::optional<Bytes> bookmark = std::nullopt) {
    PaletteItem item = PaletteItem::makeBareItem(uuidNumber(number), PaletteItemKind::app);
    item.path = std::move(path);
    item.bookmark = std::move(bookmark);
    return item;
}

PaletteItem folderItem(int number, std::string path) {
    PaletteItem item = PaletteItem::makeBareItem(uuidNumber(number), PaletteItemKind::folder);
    item.path = std::move(path);
    return item;
}

// Keeps the order of the items, so comparing the result checks the order as well as which items
// are left.
std::vector<Uuid> itemIDs(const PaletteConfiguration& palette) {
    std::vector<Uuid> ids;
    for (const PaletteItem& item : palette.items) {
        ids.push_back(item.id);
    }
    return ids;
}

// A store whose resolver answers from a table of paths and counts what it is asked.
class StoreExclusionTest : public StoreTest {
protected:
    // Fills in the configuration by hand, because the resolver has to be in place before the store
    // is loaded.
    void SetUp() override {
        ZelmarStore::Configuration configuration;
        configuration.backend = backend_;
        configuration.writeScheduler = ZelmarStore::defaultWriteScheduler(main_, clock_);
        configuration.applicationExclusionIdentityResolver.bundleIdentifier =
            [this](const PaletteItem& item) -> std::optional<std::string> {
            // Counts before the lookup, so requests that find nothing are counted too. The table
            // is read at call time, which lets a test add or remove an application later.
            ++resolutions_[item.path];
            const auto found = bundles_.find(item.path);
            return found == bundles_.end() ? std::nullopt : std::optional(found->second);
        };
        store_ = ZelmarStore::load(std::move(configuration));
        main_.runUntilIdle();
    }

    // Changes only the exclusion list and hands the other settings back as they were. Palettes
    // already in the store are filtered as a result of this call, so a test that stores one first
    // need not apply the exclusions itself.
    void excludeGlobally(std::vector<std::string> identifiers) {
        GlobalSettings global = store_->global();
        global.excludedRunningApplicationBundleIdentifiers = std::move(identifiers);
        store_->setGlobal(global);
    }

    // A path that was never asked for gives 0. The lookup uses find because operator[] would
    // insert an entry and cannot be used in a const method.
    int resolutions(const std::string& path) const {
        const auto found = resolutions_.find(path);
        return found == resolutions_.end() ? 0 : found->second;
    }

    // Mail has a capital letter in its identifier while the tests exclude it in lower case, so a
    // match proves that case is ignored.
    std::map<std::string, std::string> bundles_{{"/Applications/Mail.app", "com.example.Mail"},
                                                {"/Applications/Notes.app", "com.example.notes"}};
    // Keyed by path alone, so requests for one path with different bookmarks add to the same
    // count.
    std::map<std::string, int> resolutions_;
    // Declared last and so destroyed first: the resolver held by the store uses the two maps
    // above, which must outlive it.
    std::unique_ptr<ZelmarStore> store_;
};

TEST(EffectiveExcludedApplicationIdentifiers, UnitesTheListsTheFilterModeCountsLowerCasedWithoutEmptyEntries) {
    struct Case {
        const char* name;
        RunningApplicationFilterMode mode;
        std::vector<std::string> global;
        std::vector<std::string> own;
        std::set<std::string> expected;
    };
    // In the first row "com.A" and "Com.B" become {"com.a", "com.b"}. Only truly empty entries are
    // dropped; a single blank is not trimmed and stays in the result.
    const std::vector<Case> cases{
        {"exclude mode adds the palette's list",
         RunningApplicationFilterMode::exclude,
         {"com.A"},
         {"Com.B"},
         {"com.a", "com.b"}},
        {"include mode ignores it", RunningApplicationFilterMode::include, {"com.A"}, {"com.b"}, {"com.a"}},
        {"empty entries go, blanks stay", RunningApplicationFilterMode::exclude, {"", " "}, {""}, {" "}},
        {"nothing anywhere", RunningApplicationFilterMode::exclude, {}, {}, {}},
    };
    for (const Case& testCase : cases) {
        PaletteConfiguration palette = makePalette(1);
        palette.runningApplicationFilterMode = testCase.mode;
        palette.excludedRunningApplicationBundleIdentifiers = testCase.own;
        EXPECT_EQ(effectiveExcludedApplicationIdentifiers(palette, testCase.global), testCase.expected)
            << testCase.name;
    }
}

TEST_F(StoreExclusionTest, OnlyApplicationItemsAreTestedAndNothingResolvesWhileNothingIsExcluded) {
    const PaletteConfiguration palette = makePalette(1);
    // With both lists empty the answer is false before any lookup, which the count of 0 below
    // confirms.
    EXPECT_FALSE(store_->excludesApplicationItem(appItem(11, "/Applications/Mail.app"), palette));

    excludeGlobally({"com.example.mail"});
    // The folder has the path of an excluded application, but the kind of the item is looked at
    // first, so the resolver is still not asked.
    EXPECT_FALSE(store_->excludesApplicationItem(folderItem(12, "/Applications/Mail.app"), palette));
    EXPECT_EQ(resolutions("/Applications/Mail.app"), 0);

    // Both sides compare lower-cased.
    EXPECT_TRUE(store_->excludesApplicationItem(appItem(11, "/Applications/Mail.app"), palette));
}

TEST_F(StoreExclusionTest, APaletteInIncludeModeExcludesOnlyByTheGlobalList) {
    PaletteConfiguration palette = makePalette(1);
    palette.runningApplicationFilterMode = RunningApplicationFilterMode::include;
    palette.excludedRunningApplicationBundleIdentifiers = {"com.example.notes"};
    // The global list is empty and include mode leaves the palette's own list out, so nothing is
    // excluded. Switching the mode alone turns the answer round.
    EXPECT_FALSE(store_->excludesApplicationItem(appItem(11, "/Applications/Notes.app"), palette));

    palette.runningApplicationFilterMode = RunningApplicationFilterMode::exclude;
    EXPECT_TRUE(store_->excludesApplicationItem(appItem(11, "/Applications/Notes.app"), palette));
}

TEST_F(StoreExclusionTest, ABundleIdentifierIdentityMatchesWithoutTheResolverAndOtherIdentitiesAskIt) {
    excludeGlobally({"com.example.own"});
    PaletteItem own = appItem(11, "/Applications/Own.app");
    // This identity already holds the bundle identifier, and the path is not in the resolver's
    // table, so the match can come only from the identity.
    own.applicationCustomizationIdentifier = ApplicationCustomizationIdentifier::bundleIdentifier("com.example.own");
    PaletteItem byPath = appItem(12, "/Applications/Mail.app");
    byPath.applicationCustomizationIdentifier = ApplicationCustomizationIdentifier::filePath("/Applications/Mail.app");

    EXPECT_TRUE(store_->excludesApplicationItem(own, makePalette(1)));
    // A file path identity does not tell the bundle, so the resolver is asked once. It answers
    // "com.example.Mail", which is not on the list.
    EXPECT_FALSE(store_->excludesApplicationItem(byPath, makePalette(1)));
    EXPECT_EQ(resolutions("/Applications/Own.app"), 0);
    EXPECT_EQ(resolutions("/Applications/Mail.app"), 1);
}

TEST_F(StoreExclusionTest, AFoundIdentityIsAskedForOncePerPathAndBookmark) {
    excludeGlobally({"com.example.mail"});
    const PaletteConfiguration palette = makePalette(1);

    EXPECT_TRUE(store_->excludesApplicationItem(appItem(11, "/Applications/Mail.app"), palette));
    // A different item with the same path and no bookmark reuses the first answer, so the item's
    // id plays no part in the reuse.
    EXPECT_TRUE(store_->excludesApplicationItem(appItem(12, "/Applications/Mail.app"), palette));
    EXPECT_EQ(resolutions("/Applications/Mail.app"), 1);

    // Another bookmark is another reference.
    EXPECT_TRUE(store_->excludesApplicationItem(appItem(13, "/Applications/Mail.app", Bytes{1, 2}), palette));
    EXPECT_EQ(resolutions("/Applications/Mail.app"), 2);
}

TEST_F(StoreExclusionTest, AnApplicationNotFoundYetIsAskedForAgainAndExcludedOnceItIsFound) {
    excludeGlobally({"com.example.away"});
    const PaletteConfiguration palette = makePalette(1);
    const PaletteItem away = appItem(11, "/Volumes/External/Away.app");

    EXPECT_FALSE(store_->excludesApplicationItem(away, palette));
    EXPECT_FALSE(store_->excludesApplicationItem(away, palette));
    // A miss is not remembered. Otherwise an application on a volume that is mounted later would
    // stay unexcluded after it could be found.
    EXPECT_EQ(resolutions(away.path), 2);

    bundles_[away.path] = "com.example.away";
    EXPECT_TRUE(store_->excludesApplicationItem(away, palette));
    // The third request found the application and its answer was recorded. Taking it out of the
    // table no longer matters, and the count stays at 3.
    bundles_.erase(away.path);
    EXPECT_TRUE(store_->excludesApplicationItem(away, palette));
    EXPECT_EQ(resolutions(away.path), 3);
}

TEST_F(StoreExclusionTest, AKnownBundleIdentifierReplacesTheRecordedOne) {
    const PaletteItem mail = appItem(11, "/Applications/Mail.app");
    // The identity keeps the case the resolver gave; lower-casing belongs to the comparison with
    // the lists.
    EXPECT_EQ(store_->applicationExclusionIdentity(mail), "com.example.Mail");
    // The identifier passed in wins over the recorded one and is recorded in its place, so the
    // next call without one returns it. Only the very first call reached the resolver.
    EXPECT_EQ(store_->applicationExclusionIdentity(mail, "com.example.newmail"), "com.example.newmail");
    EXPECT_EQ(store_->applicationExclusionIdentity(mail), "com.example.newmail");
    EXPECT_EQ(resolutions(mail.path), 1);
}

TEST_F(StoreExclusionTest, WithoutExclusionsAPaletteOnlyGainsClaimEvidenceAndDeferredExclusions) {
    PaletteConfiguration palette = makePalette(1);
    // Include mode and an empty global list leave no exclusion in force, although the palette's
    // own list names Mail.
    palette.runningApplicationFilterMode = RunningApplicationFilterMode::include;
    palette.excludedRunningApplicationBundleIdentifiers = {"com.example.mail"};
    palette.items = {appItem(11, "/Applications/Mail.app")};
    palette.runningApplicationPositions = {{kCustomKey, 2}};
    store_->setPalettes({palette});
    RunningApplicationDescriptor custom;
    custom.id.bundleIdentifier = "com.example.custom";
    custom.localizedName = "Custom";
    // The resolved name "Custom" ties this running application to kCustomKey, under which the
    // palette holds a position.
    custom.applicationCustomizationOverride = ApplicationCustomizationOverride::resolved("Custom");
    store_->updateRunningApplicationClaimEvidence({custom});

    const PaletteConfiguration result = store_->applyApplicationExclusions(palette);

    // The expected palette differs from the input only by the evidence for kCustomKey, so Mail and
    // the position 2 must both survive.
    PaletteConfiguration expected = palette;
    expected.runningApplicationClaimMetadata = {{kCustomKey, {"com.example.custom", "Custom", std::nullopt}}};
    EXPECT_EQ(result, expected);
    EXPECT_EQ(resolutions("/Applications/Mail.app"), 0);
}

TEST_F(StoreExclusionTest, ACustomPositionWithoutMetadataRemembersTheExclusionForLater) {
    PaletteConfiguration palette = makePalette(1);
    palette.runningApplicationPositions = {{kCustomKey, 2}};
    // kCustomKey holds a name and no bundle identifier, so this exclusion cannot yet be matched to
    // the position. The position is kept and the identifier is noted under its key, in lower case.
    excludeGlobally({"com.example.Custom"});

    const PaletteConfiguration waiting = store_->applyApplicationExclusions(palette);
    EXPECT_EQ(waiting.runningApplicationPositions, palette.runningApplicationPositions);
    EXPECT_EQ(waiting.deferredRunningApplicationClaimExclusions,
              (ClaimExclusions{{kCustomKey, {"com.example.custom"}}}));

    // Once the bundle is known the position goes, with its claim data.
    PaletteConfiguration known = waiting;
    // The metadata now links the key to the excluded bundle. The position, the metadata and the
    // deferred note have to go together, or data for a removed application would stay behind.
    known.runningApplicationClaimMetadata = {{kCustomKey, {"com.example.custom", "Custom", std::nullopt}}};
    const PaletteConfiguration result = store_->applyApplicationExclusions(known);
    EXPECT_TRUE(result.runningApplicationPositions.empty());
    EXPECT_TRUE(result.runningApplicationClaimMetadata.empty());
    EXPECT_TRUE(result.deferredRunningApplicationClaimExclusions.empty());
}

TEST_F(StoreExclusionTest, AnExcludedIdentifierThatMatchesNothingLeavesThePaletteAsItWas) {
    PaletteConfiguration palette = makePalette(1);
    PaletteItem notes = appItem(11, "/Applications/Notes.app");
    // The item stands first in the list, so a position of 7 would be lost if the filter renumbered
    // items without having removed any.
    notes.savedPosition = 7;
    palette.items = {notes, folderItem(12, "/Users/me/Documents")};
    palette.runningApplicationPositions = {{"com.example.other", 3}};
    excludeGlobally({"com.example.unknown"});

    EXPECT_EQ(store_->applyApplicationExclusions(palette), palette);
}

class StoreExclusionLayoutTest : public StoreExclusionTest {
protected:
    // Mail between a folder and Notes in the first section; a divider; a saved application at the
    // second place of the running section (the second one), and one at its end.
    PaletteConfiguration paletteWithMail() {
        PaletteConfiguration palette = makePalette(1);
        palette.items = {folderItem(11, "/Users/me/Documents"), appItem(12, "/Applications/Mail.app"),
                         appItem(13, "/Applications/Notes.app"), PaletteItem::makeDivider(uuidNumber(14)),
                         folderItem(15, "/Users/me/Music")};
        palette.runningApplicationSection = 2;
        palette.runningApplicationPositions = {{"com.example.calendar", 2}, {"com.example.maps", -1}};
        return palette;
    }
};

TEST_F(StoreExclusionLayoutTest, WithoutAPlacementRemovingAMiddleItemKeepsTheOthersInOrderAndTheirPositions) {
    // No placement provider is installed and none is passed, so the filter has only the palette's
    // own item list to work from.
    PaletteConfiguration palette = paletteWithMail();
    store_->setPalettes({palette});
    store_->setItemCustomizations({makeItemCustomization(21, palette.id, uuidNumber(12))});
    // The stored palette is filtered by this call: item 12 goes, and customization 21, which
    // refers to it, goes too.
    excludeGlobally({"com.example.mail"});

    const PaletteConfiguration stored = *store_->palette(palette.id);
    EXPECT_EQ(itemIDs(stored), (std::vector<Uuid>{uuidNumber(11), uuidNumber(13), uuidNumber(14), uuidNumber(15)}));
    // Mail was in the first section, while 2 and -1 count within the second, so removing it shifts
    // neither.
    EXPECT_EQ(stored.runningApplicationPositions, palette.runningApplicationPositions);
    EXPECT_TRUE(store_->itemCustomizations().empty());
    EXPECT_EQ(resolutions("/Applications/Mail.app"), 1);

    // The next normalization of the same items asks nobody again.
    store_->updatePalette(stored);
    EXPECT_EQ(resolutions("/Applications/Mail.app"), 1);
    EXPECT_EQ(resolutions("/Applications/Notes.app"), 1);
}

TEST_F(StoreExclusionLayoutTest, ASavedCustomApplicationWhoseClaimIsExcludedGoesWithItsPosition) {
    PaletteConfiguration palette = paletteWithMail();
    // Adds a custom application beside the two saved ones. Its position is 1, ahead of the
    // calendar's 2.
    palette.runningApplicationPositions.emplace(kCustomKey, 1);
    palette.runningApplicationClaimMetadata = {{kCustomKey, {"com.example.custom", "Custom", std::nullopt}}};
    // The upper-case entry still matches the lower-case bundle identifier in the metadata.
    excludeGlobally({"COM.EXAMPLE.CUSTOM"});

    const PaletteConfiguration result = store_->applyApplicationExclusions(palette);

    // The calendar stays at 2 and the maps at -1; they do not move up into the place that became
    // free.
    EXPECT_EQ(result.runningApplicationPositions, paletteWithMail().runningApplicationPositions);
    EXPECT_TRUE(result.runningApplicationClaimMetadata.empty());
    EXPECT_EQ(itemIDs(result), itemIDs(palette));
}

TEST_F(StoreExclusionLayoutTest, ResolvedItemsTellBundleIdentifiersWithoutAskingTheResolver) {
    PaletteConfiguration palette = paletteWithMail();
    // This path is not in the resolver's table, so only the resolved item passed in below can
    // identify the application.
    palette.items.edit()[1].path = "/Volumes/Away/Mail.app";
    // Built after the path was changed, so that the resolved item holds the same path as the
    // palette's item.
    ResolvedItem mail{palette.items[1], Url::fileURL(palette.items[1].path)};
    mail.applicationBundleIdentifier = "com.example.mail";
    excludeGlobally({"com.example.mail"});

    // The nullopt means that no placement is given; the resolved items are the third argument.
    const PaletteConfiguration result = store_->applyApplicationExclusions(palette, std::nullopt, {mail});

    EXPECT_EQ(itemIDs(result), (std::vector<Uuid>{uuidNumber(11), uuidNumber(13), uuidNumber(14), uuidNumber(15)}));
    EXPECT_EQ(resolutions("/Volumes/Away/Mail.app"), 0);
}

// The cell's id is made from the item's id, which ties a place in the presentation to an item of
// the palette.
PalettePresentationItem fileCell(const PaletteItem& item) {
    return {PalettePresentationItem::File{ResolvedItem{item, Url::fileURL(item.path)}},
            PalettePresentationItemID::paletteItem(item.id)};
}

// The identifier also serves as the visible name, and the cell's id comes from the application's
// own id.
PalettePresentationItem runningCell(std::string bundleIdentifier) {
    RunningApplicationDescriptor application;
    application.id.bundleIdentifier = bundleIdentifier;
    application.localizedName = bundleIdentifier;
    return {PalettePresentationItem::RunningApplication{application, std::nullopt},
            PalettePresentationItemID::runningApplication(application.id)};
}

TEST_F(StoreExclusionLayoutTest, AnInstalledPlacementIsReappliedWithoutTheExcludedRunningApplication) {
    PaletteConfiguration palette = makePalette(1);
    palette.items = {folderItem(11, "/Users/me/Documents"), folderItem(12, "/Users/me/Music")};
    palette.runningApplicationPositions = {{"com.example.notes", 2}};
    int asked = 0;
    store_->setPaletteContentPlacement([&](const PaletteConfiguration&) {
        ++asked;
        PaletteContentPlacement placement;
        // The order is Music, Mail, Notes, Documents. Without Mail it is Music, Notes, Documents,
        // which puts item 12 before 11 and Notes at place 2; had Mail still been counted, Notes
        // would be at 3.
        placement.items = {fileCell(palette.items[1]), runningCell("com.example.Mail"),
                           runningCell("com.example.notes"), fileCell(palette.items[0])};
        return std::optional(placement);
    });
    excludeGlobally({"com.example.mail"});

    const PaletteConfiguration result = store_->applyApplicationExclusions(palette);

    // One request covers both the change of the global list and the filtering.
    EXPECT_EQ(asked, 1);
    // The palette listed 11 before 12, so the new order can come only from the placement.
    EXPECT_EQ(itemIDs(result), (std::vector<Uuid>{uuidNumber(12), uuidNumber(11)}));
    EXPECT_EQ(result.runningApplicationPositions, (ApplicationPositions{{"com.example.notes", 2}}));

    // A placement passed in is used instead of the provider's.
    store_->applyApplicationExclusions(palette, PaletteContentPlacement{});
    // Even an empty placement counts as given, so the provider is not asked a second time.
    EXPECT_EQ(asked, 1);
}

} // namespace
} // namespace zelmar::testing
