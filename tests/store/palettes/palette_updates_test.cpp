/*
 * Exercises changes to stored palettes and what follows from them: customizations of removed
 * items, space reservations, metadata for running application positions, global exclusions, and
 * lookups by identifier. Most tests edit a copy of a stored palette, hand it to updatePalette and
 * compare the stored palettes, the dirty domains and the captured "storage" lines. Observation
 * callbacks show whether and in which order the store announces a change. Two tests bound the cost
 * of an update instead, one by heap allocations and one by lookup steps.
 */
#include "support/store/store_fixture.h"

#include "foundation/logging/log_sink.h"
#include "foundation/observation/observation_tracking.h"
#include "support/heap_allocations.h"

namespace zelmar::testing {
namespace {

using Domain = ZelmarStore::Domain;

// "customAppId:" and the Base64 text of "Custom".
constexpr const char* kCustomKey = "customAppId:Q3VzdG9t";

// Palette 1 holds items 11 and 12. Item 11 has two customizations, 21 and 22, so a test can tell
// the removal of the first from the removal of all; item 12 has one, 23.
class StorePaletteUpdateTest : public StoreTest {
protected:
    void SetUp() override {
        store_ = loadStore();
        main_.runUntilIdle();
        PaletteConfiguration palette = makePalette(1);
        palette.items = {PaletteItem::makeDivider(uuidNumber(11)), PaletteItem::makeTrash(uuidNumber(12))};
        store_->setPalettes({palette, makePalette(2)});
        store_->setItemCustomizations({makeItemCustomization(21, uuidNumber(1), uuidNumber(11)),
                                       makeItemCustomization(22, uuidNumber(1), uuidNumber(11)),
                                       makeItemCustomization(23, uuidNumber(1), uuidNumber(12))});
    }

    std::vector<std::string> storageLines() const { return capture_.messages("storage"); }

    std::unique_ptr<ZelmarStore> store_;
    LogCapture capture_;
};

// The copy is built from scratch instead of being read from the store, so the update can only be
// recognised as unchanged by comparing values.
TEST_F(StorePaletteUpdateTest, AnEqualFreshCopyStoresNothingAndNotifiesNobody) {
    int notifications = 0;
    auto handle = withObservationTracking([&] { (void)store_->palettes(); }, [&] { ++notifications; });
    PaletteConfiguration copy = makePalette(1);
    copy.items = {PaletteItem::makeDivider(uuidNumber(11)), PaletteItem::makeTrash(uuidNumber(12))};

    store_->updatePalette(copy);

    EXPECT_EQ(notifications, 0);
    EXPECT_TRUE(store_->dirtyDomains().empty());
    EXPECT_TRUE(storageLines().empty());
}

// An update does not add a palette: an id that is not stored leaves the count at two and no domain
// dirty.
TEST_F(StorePaletteUpdateTest, AnUnknownPaletteIsLoggedAndChangesNothing) {
    store_->updatePalette(makePalette(3, "Stranger"));

    EXPECT_EQ(storageLines(),
              std::vector<std::string>{"Attempted to update unknown palette " + uuidNumber(3).uuidString()});
    EXPECT_EQ(store_->palettes().size(), 2u);
    EXPECT_TRUE(store_->dirtyDomains().empty());
}

TEST_F(StorePaletteUpdateTest, ARemovedItemLosesItsFirstCustomizationBeforeThePaletteChanges) {
    bool paletteStillHadItem = false;
    // The callback runs when the customizations change and looks at the palette at that moment.
    // Two items mean that the palette has not been replaced yet, which fixes the order:
    // customizations first, palette second.
    auto handle = withObservationTracking([&] { (void)store_->itemCustomizations(); },
                                          [&] { paletteStillHadItem = store_->palettes()[0].items.size() == 2; });
    PaletteConfiguration edited = *store_->palette(uuidNumber(1));
    edited.items.erase(edited.items.begin());

    store_->updatePalette(edited);

    EXPECT_TRUE(paletteStillHadItem);
    ASSERT_EQ(store_->itemCustomizations().size(), 2u);
    // Removing item 11 takes customization 21 only. Number 22 belongs to the same item and stays.
    EXPECT_EQ(store_->itemCustomizations()[0].id, uuidNumber(22));
    EXPECT_EQ(store_->itemCustomizations()[1].id, uuidNumber(23));
    EXPECT_EQ(store_->palettes()[0].items.size(), 1u);
    EXPECT_EQ(store_->dirtyDomains(), (ZelmarStore::DomainSet{Domain::palettes, Domain::itemCustomizations}));
}

// The items compared with the customizations are those left after the exclusions are applied, not
// those the caller passed. Mail is filtered out, so the palette ends equal to the stored one and
// its domain stays out of the dirty set, while customization 24 is removed.
TEST_F(StorePaletteUpdateTest, AnItemTheCallerAddsButTheExclusionsRemoveLosesItsCustomizationToo) {
    GlobalSettings global = store_->global();
    global.excludedRunningApplicationBundleIdentifiers = {"com.example.mail"};
    store_->setGlobal(global);
    // Writes out the changed global settings, so that their domain is not among the dirty ones
    // checked at the end.
    store_->flushPendingWrites();
    PaletteItem mail = PaletteItem::makeBareItem(uuidNumber(13), PaletteItemKind::app);
    mail.path = "/Applications/Mail.app";
    // This bundle identifier equals the excluded one, which is what ties the item to the
    // exclusion.
    mail.applicationCustomizationIdentifier = ApplicationCustomizationIdentifier::bundleIdentifier("com.example.mail");
    std::vector<ItemCustomization> customizations = store_->itemCustomizations();
    // The customization is stored before its item is in any palette, so that the update has
    // something to remove.
    customizations.push_back(makeItemCustomization(24, uuidNumber(1), uuidNumber(13)));
    store_->setItemCustomizations(customizations);
    const PaletteConfiguration before = *store_->palette(uuidNumber(1));
    PaletteConfiguration edited = before;
    edited.items.push_back(mail);

    store_->updatePalette(edited);

    EXPECT_EQ(*store_->palette(uuidNumber(1)), before);
    ASSERT_EQ(store_->itemCustomizations().size(), 3u);
    EXPECT_EQ(store_->itemCustomizations().back().id, uuidNumber(23));
    EXPECT_EQ(store_->dirtyDomains(), ZelmarStore::DomainSet{Domain::itemCustomizations});
}

TEST_F(StorePaletteUpdateTest, StartingToAutoHideGivesUpSpaceReservationAndLogsOnce) {
    PaletteConfiguration reserving = *store_->palette(uuidNumber(1));
    reserving.reserveSpaceInMacOS = true;
    // Visibility does not change to auto-hide here, so the requested reservation is stored.
    store_->updatePalette(reserving);
    ASSERT_TRUE(store_->palette(uuidNumber(1))->reserveSpaceInMacOS);

    PaletteConfiguration hiding = reserving;
    hiding.visibility = PaletteVisibility::autoHide;
    // The update clears the flag in the stored palette only. The local copy still asks for the
    // reservation, which is why the same object can be passed again below to request it anew.
    store_->updatePalette(hiding);
    EXPECT_FALSE(store_->palette(uuidNumber(1))->reserveSpaceInMacOS);
    EXPECT_EQ(store_->palette(uuidNumber(1))->visibility, PaletteVisibility::autoHide);

    // Asking for the reservation again on a palette that already auto-hides is the user's choice.
    store_->updatePalette(hiding);
    EXPECT_TRUE(store_->palette(uuidNumber(1))->reserveSpaceInMacOS);
    EXPECT_EQ(storageLines(),
              std::vector<std::string>{"Disabled macOS space reservation for palette " + uuidNumber(1).uuidString() +
                                       " because visibility changed to Auto-Hide"});
}

// A position whose key has no metadata is reported, and metadata or deferred exclusions that match
// no position are dropped. The second, identical update must not repeat the report.
TEST_F(StorePaletteUpdateTest, ClaimMetadataIssuesAreLoggedOnceAndClaimDataWithoutPositionsIsPruned) {
    PaletteConfiguration palette = *store_->palette(uuidNumber(1));
    palette.runningApplicationPositions = {{kCustomKey, 1}};
    // This entry is filed under a key that has no position, so it does not answer the missing
    // metadata of the custom key and is pruned.
    palette.runningApplicationClaimMetadata = {{"customAppId:T3RoZXI=", {"com.example.other", "Other", {}}}};
    palette.deferredRunningApplicationClaimExclusions = {{"com.example.gone", {"com.example.gone"}}};

    store_->updatePalette(palette);
    store_->updatePalette(palette);

    const std::string id = uuidNumber(1).uuidString();
    EXPECT_EQ(storageLines(), std::vector<std::string>{
                                  "Palette " + id +
                                  " is awaiting native bundle metadata for custom application position " + kCustomKey});
    EXPECT_TRUE(store_->palette(uuidNumber(1))->runningApplicationClaimMetadata.empty());
    EXPECT_TRUE(store_->palette(uuidNumber(1))->deferredRunningApplicationClaimExclusions.empty());

    // An entry with an empty bundle identifier is a different issue from a missing entry, so it
    // gets a line of its own.
    palette.runningApplicationClaimMetadata = {{kCustomKey, {"", "Custom", {}}}};
    store_->updatePalette(palette);
    // A complete entry logs nothing and settles the issue. When the metadata is then cleared, the
    // waiting message appears a second time, so logging once applies to an issue that persists and
    // not to the life of the store.
    palette.runningApplicationClaimMetadata = {{kCustomKey, {"com.example.custom", "Custom", {}}}};
    store_->updatePalette(palette);
    palette.runningApplicationClaimMetadata.clear();
    store_->updatePalette(palette);

    EXPECT_EQ(
        storageLines(),
        (std::vector<std::string>{
            "Palette " + id + " is awaiting native bundle metadata for custom application position " + kCustomKey,
            "Palette " + id + " has an empty native bundle identifier for custom application position " + kCustomKey,
            "Palette " + id + " is awaiting native bundle metadata for custom application position " + kCustomKey}));
}

// Metadata without a position serves as a marker here. Storing palettes with setPalettes leaves it
// in place, while reapplying the palettes prunes it, so its absence shows that a change of the
// global settings reached palette 2.
TEST_F(StorePaletteUpdateTest, ChangingTheOrderOfGlobalExclusionsReappliesEveryPaletteAndAnEqualValueDoesNot) {
    PaletteConfiguration stale = makePalette(2);
    stale.runningApplicationClaimMetadata = {{kCustomKey, {"com.example.custom", "Custom", {}}}};
    std::vector<PaletteConfiguration> palettes = store_->palettes();
    palettes[1] = stale;
    store_->setPalettes(palettes);
    GlobalSettings global = store_->global();
    global.excludedRunningApplicationBundleIdentifiers = {"com.example.a", "com.example.b"};
    store_->setGlobal(global);
    ASSERT_TRUE(store_->palette(uuidNumber(2))->runningApplicationClaimMetadata.empty());

    // Puts the marker back after the first change pruned it. The flush then empties the dirty set,
    // so the next check sees the effect of the equal value alone: the global domain becomes dirty,
    // but the palettes are not reapplied.
    store_->setPalettes(palettes);
    store_->flushPendingWrites();
    store_->setGlobal(global);
    EXPECT_EQ(store_->dirtyDomains(), ZelmarStore::DomainSet{Domain::global});
    EXPECT_FALSE(store_->palette(uuidNumber(2))->runningApplicationClaimMetadata.empty());

    // The same two identifiers in another order count as a change, because the list is compared as
    // a sequence.
    global.excludedRunningApplicationBundleIdentifiers = {"com.example.b", "com.example.a"};
    store_->setGlobal(global);
    EXPECT_TRUE(store_->palette(uuidNumber(2))->runningApplicationClaimMetadata.empty());
    EXPECT_EQ(store_->dirtyDomains(), (ZelmarStore::DomainSet{Domain::global, Domain::palettes}));
}

// The resolved customization name "Custom" is the one encoded in the custom key, so such an
// application can supply metadata for a position under that key.
RunningApplicationDescriptor runningCustomApplication(std::string bundleIdentifier, std::optional<Url> bundleURL) {
    RunningApplicationDescriptor application;
    application.id.bundleIdentifier = std::move(bundleIdentifier);
    application.localizedName = "Custom";
    application.applicationCustomizationOverride = ApplicationCustomizationOverride::resolved("Custom");
    application.bundleURL = std::move(bundleURL);
    return application;
}

// Both palettes have a position for the custom key, but only palette 2 already has metadata for
// it. The evidence fills the gap in palette 1 and leaves the saved entry as it was.
TEST_F(StorePaletteUpdateTest, ClaimEvidenceOfRunningApplicationsFillsMissingMetadataWithoutReplacingSavedOnes) {
    PaletteConfiguration waiting = *store_->palette(uuidNumber(1));
    waiting.runningApplicationPositions = {{kCustomKey, 1}};
    PaletteConfiguration saved = *store_->palette(uuidNumber(2));
    saved.runningApplicationPositions = {{kCustomKey, 1}};
    saved.runningApplicationClaimMetadata = {{kCustomKey, {"com.example.saved", "Saved", {}}}};
    store_->setPalettes({waiting, saved});
    const auto located = Url::fileURL("/Applications/Custom.app", DirectoryHint::isDirectory);
    RunningApplicationDescriptor uncustomized = runningCustomApplication("com.example.plain", std::nullopt);
    // A pending override gives no resolved name yet, so this application supplies nothing for the
    // custom key.
    uncustomized.applicationCustomizationOverride = ApplicationCustomizationOverride::pending();

    // The application with a bundle URL is passed before the one without, yet the latter is
    // recorded, so the choice does not follow the order of the arguments.
    EXPECT_TRUE(store_->updateRunningApplicationClaimEvidence(
        {uncustomized, runningCustomApplication("com.example.custom", located),
         runningCustomApplication("com.example.custom", std::nullopt)}));
    // Palette 1 was filled by the first call and existing metadata is not replaced, so nothing
    // changes and the result is false.
    EXPECT_FALSE(
        store_->updateRunningApplicationClaimEvidence({runningCustomApplication("com.example.custom", std::nullopt),
                                                       runningCustomApplication("com.example.custom", located)}));

    // The evidence without a bundle URL comes first and is the one recorded.
    EXPECT_EQ(store_->palette(uuidNumber(1))->runningApplicationClaimMetadata,
              (ClaimMetadata{{kCustomKey, {"com.example.custom", "Custom", std::nullopt}}}));
    EXPECT_EQ(store_->palette(uuidNumber(2))->runningApplicationClaimMetadata, saved.runningApplicationClaimMetadata);
    EXPECT_FALSE(store_->updateRunningApplicationClaimEvidence({}));
}

TEST_F(StoreTest, UpdatingOnePaletteOfAThousandCopiesNoneOfTheOthers) {
    constexpr int kPalettes = 1000;
    auto store = loadStore();
    std::vector<PaletteConfiguration> palettes;
    for (int number = 1; number <= kPalettes; ++number) {
        PaletteConfiguration palette = makePalette(number, "Palette " + std::to_string(number));
        palette.items = {PaletteItem::makeDivider(uuidNumber(100000 + number))};
        palettes.push_back(std::move(palette));
    }
    store->setPalettes(palettes);
    // The edited copy is made before counting starts, so its allocations are not charged to the
    // update.
    PaletteConfiguration renamed = store->palettes()[kPalettes / 2];
    renamed.name = "Renamed";
    int notified = 0;
    ObservationHandle handle = withObservationTracking([&] { (void)store->palettes(); }, [&] { ++notified; });

    std::size_t allocations = 0;
    {
        // The counter lives only around the update, and its count is read before the scope ends.
        // The comparisons that follow stay outside the measurement.
        const test_support::HeapAllocations counted;
        store->updatePalette(renamed);
        allocations = counted.count();
    }
    // A copy of the others would allocate for each of them (their names, items and displays).
    EXPECT_LT(allocations, static_cast<std::size_t>(kPalettes) / 4);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(store->palettes()[kPalettes / 2].name, "Renamed");
    EXPECT_EQ(store->palettes().size(), static_cast<std::size_t>(kPalettes));
    // Numbers start at 1 and indexes at 0: index 500 holds palette 501, and the neighbour at index
    // 501 holds palette 502, which must still be in its place.
    EXPECT_EQ(store->palettes()[kPalettes / 2 + 1].id, uuidNumber(kPalettes / 2 + 2));
}

// Palettes and items are found by identifier from positions kept beside them; whatever changes
// the stored palettes, a lookup answers what they hold then.
TEST_F(StorePaletteUpdateTest, PalettesAndItemsAreFoundByIdentifierWhateverChangedThem) {
    // Returns the id read from the item that was found, not the id asked for, so a stale position
    // pointing at another item would show up as a wrong value.
    const auto item = [this](int palette, int number) -> std::optional<Uuid> {
        const PaletteItem* found = store_->storedItem(uuidNumber(palette), uuidNumber(number));
        return found ? std::optional(found->id) : std::nullopt;
    };
    // These lookups come before any change, so positions taken now would give wrong answers later
    // if a change did not renew them.
    ASSERT_EQ(item(1, 12), uuidNumber(12));
    ASSERT_EQ(store_->storedPalette(uuidNumber(2))->id, uuidNumber(2));

    PaletteConfiguration three = makePalette(3);
    three.items = {PaletteItem::makeDivider(uuidNumber(31))};
    store_->addPalette(three, std::nullopt, {});
    EXPECT_EQ(item(3, 31), uuidNumber(31)) << "an added palette";
    // Palettes 1, 2 and 3 sit at indexes 0, 1 and 2. Deleting the first moves palette 3 to index
    // 1, so its remembered place must move with it.
    store_->deletePalette(uuidNumber(1));
    EXPECT_EQ(store_->storedPalette(uuidNumber(1)), nullptr) << "a deleted palette";
    EXPECT_EQ(item(1, 12), std::nullopt);
    EXPECT_EQ(store_->storedPalette(uuidNumber(3))->id, uuidNumber(3)) << "one whose place moved";

    PaletteConfiguration edited = *store_->palette(uuidNumber(3));
    // Item 31 goes from index 0 to 1 because item 32 is put before it. A lookup must see both the
    // new item and the shifted one.
    edited.items = {PaletteItem::makeTrash(uuidNumber(32)), PaletteItem::makeDivider(uuidNumber(31))};
    store_->updatePalette(edited);
    EXPECT_EQ(store_->storedItemIndex(uuidNumber(3), uuidNumber(31)), 1u) << "an item whose place moved";
    EXPECT_EQ(store_->storedItemIndex(uuidNumber(3), uuidNumber(32)), 0u) << "an item added";
    EXPECT_EQ(item(3, 12), std::nullopt) << "an item of another palette";

    PaletteConfiguration first = makePalette(1);
    first.items = {PaletteItem::makeDivider(uuidNumber(11))};
    // Replaces the whole list: palette 1 returns with one item, palette 2 is gone, and palette 3
    // keeps its two items in the same order.
    store_->setPalettes({first, *store_->palette(uuidNumber(3))});
    EXPECT_EQ(item(1, 11), uuidNumber(11)) << "palettes replaced together";
    EXPECT_EQ(store_->storedPalette(uuidNumber(2)), nullptr);
    EXPECT_EQ(store_->storedItemIndex(uuidNumber(3), uuidNumber(31)), 1u);
}

// Every palette is asked for items of the others (is this item still in any palette?): while
// palettes change one after another, as a start stores each one's resolutions, such a question
// costs no walk of the palettes that did not change.
TEST_F(StorePaletteUpdateTest, AnItemAPaletteDoesNotHoldIsAnsweredWithoutAWalkOfItWhenAnotherChanges) {
    constexpr int kItems = 1000;
    constexpr int kChanges = 100;
    PaletteConfiguration large = makePalette(3);
    std::vector<PaletteItem> items;
    for (int number = 0; number < kItems; ++number) {
        items.push_back(PaletteItem::makeDivider(uuidNumber(1000 + number)));
    }
    large.items = std::move(items);
    store_->addPalette(large, std::nullopt, {});
    // This first lookup makes the store take the positions of the large palette. It has to come
    // before the step count is read, or its cost would be charged to the loop.
    ASSERT_EQ(store_->storedItemIndex(uuidNumber(3), uuidNumber(1000 + kItems - 1)), kItems - 1u);
    const std::uint64_t before = store_->paletteLookupSteps();
    for (int change = 0; change < kChanges; ++change) {
        PaletteConfiguration other = *store_->palette(uuidNumber(2));
        // The name differs in each round, because an update equal to the stored palette would
        // store nothing and the loop would test no change.
        other.name = "Renamed " + std::to_string(change);
        store_->updatePalette(other);
        // Item 11 belongs to palette 1, so the answer for the large palette is that it holds no
        // such item. This is the case where a plain search would have to visit all 1000 items.
        EXPECT_EQ(store_->storedItemIndex(uuidNumber(3), uuidNumber(11)), std::nullopt);
    }
    // Taking the large palette's positions again for each change would take kItems steps each.
    EXPECT_LT(store_->paletteLookupSteps() - before, 10u * kChanges);
}

TEST_F(StoreTest, PalettesForADisplayAreThoseTargetingItAndTheEveryDisplayOnes) {
    PaletteConfiguration here = makePalette(1);
    here.singleDisplayRecordID = uuidNumber(10);
    PaletteConfiguration everywhere = makePalette(2);
    everywhere.displayMode = PaletteDisplayMode::everyDisplay;
    PaletteConfiguration multiple = makePalette(3);
    multiple.displayMode = PaletteDisplayMode::multipleDisplays;
    multiple.singleDisplayRecordID = uuidNumber(11);
    // With no displays in the set, the multiple-displays palette falls back to its single display
    // id, so it is still found for display 11.
    multiple.multipleDisplayRecordIDs.clear();
    const auto store = loadStore();
    store->setPalettes({here, everywhere, multiple});

    // Collects the ids in the order the store returns them, which the comparisons below expect to
    // be the stored order.
    const auto idsFor = [&](int display) {
        std::vector<Uuid> ids;
        for (const auto& palette : store->palettesForDisplay(uuidNumber(display))) {
            ids.push_back(palette.id);
        }
        return ids;
    };
    EXPECT_EQ(idsFor(10), (std::vector<Uuid>{uuidNumber(1), uuidNumber(2)}));
    EXPECT_EQ(idsFor(11), (std::vector<Uuid>{uuidNumber(2), uuidNumber(3)}));
    // No palette names display 12, so only the every-display one is returned.
    EXPECT_EQ(idsFor(12), std::vector<Uuid>{uuidNumber(2)});
    EXPECT_EQ(store->palette(uuidNumber(3))->id, uuidNumber(3));
    // An unknown id gives an empty result for palettes and customizations alike, so callers must
    // check before they dereference it.
    EXPECT_EQ(store->palette(uuidNumber(4)), std::nullopt);
    EXPECT_EQ(store->itemCustomization(uuidNumber(4)), std::nullopt);
}

} // namespace
} // namespace zelmar::testing
