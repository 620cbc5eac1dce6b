/*
 * Drives the store's edits of per-item and per-application customizations and checks four things
 * after each call: the returned value, the stored list, the dirty domains and the backend writes.
 * Tests usually seed a list, make the edit through store_ and compare. Two kinds of edit are kept
 * apart: names and whole customizations only mark the itemCustomizations domain dirty, while
 * icons, squircle scales and palette installs reach the backend before the call returns. Palette
 * items and applications also differ, since an application keeps a record of fields that were
 * cleared and can be found through its aliases.
 */
#include "support/store/customization_store_fixture.h"

#include "foundation/observation/observation_tracking.h"

namespace zelmar::testing {
namespace {

using Domain = ZelmarStore::Domain;
using Identifier = ApplicationCustomizationIdentifier;
using Appearance = ItemCustomizationAppearance;

// The same id that makePalette(1) gives its palette, which the install test relies on when it
// registers that palette.
const Uuid kPalette = uuidNumber(1);
const Identifier kBundle = Identifier::bundleIdentifier("com.example.mail");
// Carries the same bundle string as kBundle but is another kind of identifier. The tests tie the
// two together only by listing kSigned among the aliases of a kBundle customization.
const Identifier kSigned = Identifier::signedCode("TEAM", "com.example.mail");
const Identifier kPath = Identifier::filePath("/Applications/Mail.app");

ItemCustomizationTarget itemTarget(int item) {
    return ItemCustomizationTarget::paletteItem(kPalette, uuidNumber(item));
}
ItemCustomizationTarget appTarget(const Identifier& identifier) {
    return ItemCustomizationTarget::application(identifier);
}

// The offset of 700 keeps asset ids clear of the small numbers used for customizations and items,
// so icon(1) has uuidNumber(701) and a mix-up of ids shows up as a mismatch.
CustomIconAssetReference icon(int number, CustomIconAssetFormat format = CustomIconAssetFormat::png) {
    return {.id = uuidNumber(700 + number), .format = format};
}

class StoreCustomizationsTest : public CustomizationStoreTest {
protected:
    // Ids come back in list order, so comparing the result checks positions as well as membership.
    std::vector<Uuid> storedIDs() const {
        std::vector<Uuid> ids;
        for (const auto& customization : stored()) {
            ids.push_back(customization.id);
        }
        return ids;
    }
};

// Customization 11 holds kSigned only as an alias and 12 holds it as its own target. The lookup
// still answers index 1, so an exact target match gets no preference over an earlier alias match.
TEST_F(StoreCustomizationsTest, LookupFindsTheFirstTargetOrAliasMatchInListOrder) {
    auto aliased = makeApplicationCustomization(11, kBundle);
    aliased.applicationIdentityAliases = {kSigned};
    seed({makeItemCustomization(10, kPalette, uuidNumber(5)), aliased, makeApplicationCustomization(12, kSigned)});

    EXPECT_EQ(store_->itemCustomizationIndex(itemTarget(5)), 0u);
    EXPECT_EQ(store_->itemCustomizationIndex(appTarget(kSigned)), 1u);
    EXPECT_EQ(store_->findItemCustomization(appTarget(kBundle)), aliased);
    EXPECT_EQ(store_->findItemCustomization(appTarget(kPath)), std::nullopt);
    EXPECT_EQ(store_->findItemCustomization(itemTarget(6)), std::nullopt);
}

// Palette-item lookups go through an index of the list: it follows every way the list changes,
// and of two customizations of one target the first is found.
TEST_F(StoreCustomizationsTest, LookupFollowsEveryChangeOfTheList) {
    seed({makeItemCustomization(10, kPalette, uuidNumber(5)), makeItemCustomization(11, kPalette, uuidNumber(6))});
    EXPECT_EQ(store_->itemCustomizationIndex(itemTarget(6)), 1u);

    // Removing the first entry shifts the second from index 1 to 0. An index that only dropped the
    // removed target would still answer 1 here.
    store_->removeItemCustomization(itemTarget(5));
    EXPECT_EQ(store_->itemCustomizationIndex(itemTarget(6)), 0u);
    EXPECT_EQ(store_->itemCustomizationIndex(itemTarget(5)), std::nullopt);

    // Naming a target that has no customization appends one, so item 7 lands behind item 6 at
    // index 1.
    store_->setCustomName("Named", itemTarget(7));
    EXPECT_EQ(store_->itemCustomizationIndex(itemTarget(7)), 1u);

    // Replaces the list wholesale with two customizations for item 6. The lookup must forget item
    // 7 and answer with id 13, the earlier of the two, and not with 14.
    store_->setItemCustomizations({makeItemCustomization(12, kPalette, uuidNumber(8)),
                                   makeItemCustomization(13, kPalette, uuidNumber(6)),
                                   makeItemCustomization(14, kPalette, uuidNumber(6))});
    EXPECT_EQ(store_->itemCustomizationIndex(itemTarget(7)), std::nullopt);
    EXPECT_EQ(store_->findItemCustomization(itemTarget(6)), makeItemCustomization(13, kPalette, uuidNumber(6)));
}

// An existing target keeps its position when its customization is replaced, while a new target
// goes to the end: 10 and 11 stay where they were and 12 follows.
TEST_F(StoreCustomizationsTest, StoringReplacesInPlaceAppendsNewTargetsAndMarksOnlyCustomizations) {
    seed({makeItemCustomization(10, kPalette, uuidNumber(5)), makeItemCustomization(11, kPalette, uuidNumber(6))});
    auto renamed = makeItemCustomization(10, kPalette, uuidNumber(5));
    renamed.customName = "Renamed";

    EXPECT_EQ(store_->storeItemCustomization(renamed), renamed);
    EXPECT_EQ(store_->storeItemCustomization(makeItemCustomization(12, kPalette, uuidNumber(7))),
              makeItemCustomization(12, kPalette, uuidNumber(7)));

    EXPECT_EQ(storedIDs(), (std::vector{uuidNumber(10), uuidNumber(11), uuidNumber(12)}));
    EXPECT_EQ(store_->itemCustomizations()[0].customName, "Renamed");
    // Compares the complete set, so an edit that also marked another domain would fail.
    EXPECT_EQ(store_->dirtyDomains(), ZelmarStore::DomainSet{Domain::itemCustomizations});
}

TEST_F(StoreCustomizationsTest, StoringAnEqualCustomizationChangesNothingAndNotifiesNobody) {
    const auto stored = makeItemCustomization(10, kPalette, uuidNumber(5));
    seed({stored});
    int notifications = 0;
    // The first block reads the list to register it as observed, and the second counts changes to
    // it. The tracking has to be set up before the store call, or a notification would go
    // unnoticed.
    auto handle = withObservationTracking([&] { (void)store_->itemCustomizations(); }, [&] { ++notifications; });

    // The return value is the customization even though nothing was changed, so a caller can't
    // read a returned value as proof of an edit.
    EXPECT_EQ(store_->storeItemCustomization(stored), stored);

    EXPECT_EQ(notifications, 0);
    EXPECT_TRUE(store_->dirtyDomains().empty());
}

// Item 6 has no customization yet, so this would be an append, but id 10 already belongs to item
// 5. Ids stay unique across the list: the call answers nullopt and leaves the list and the dirty
// set alone.
TEST_F(StoreCustomizationsTest, ANewTargetUnderATakenIDIsRefusedWithALogLine) {
    seed({makeItemCustomization(10, kPalette, uuidNumber(5))});

    EXPECT_EQ(store_->storeItemCustomization(makeItemCustomization(10, kPalette, uuidNumber(6))), std::nullopt);

    EXPECT_EQ(capture_.messages("storage"),
              std::vector<std::string>{"Attempted to add duplicate item customization " + uuidNumber(10).uuidString()});
    EXPECT_EQ(storedIDs(), std::vector{uuidNumber(10)});
    EXPECT_TRUE(store_->dirtyDomains().empty());
}

// With its name reset the customization overrides nothing, and storing it acts as a removal. Both
// calls answer nullopt, so only the list and the dirty set tell a removal from a call that found
// nothing.
TEST_F(StoreCustomizationsTest, AnEmptyCustomizationRemovesTheTargetsOneOrChangesNothing) {
    seed({makeItemCustomization(10, kPalette, uuidNumber(5))});
    auto emptied = makeItemCustomization(10, kPalette, uuidNumber(5));
    emptied.customName.reset();
    auto unknown = makeItemCustomization(11, kPalette, uuidNumber(6));
    unknown.customName.reset();

    // The unknown target goes first because the dirty set must still be empty after it; the
    // removal that follows marks the domain.
    EXPECT_EQ(store_->storeItemCustomization(unknown), std::nullopt);
    EXPECT_TRUE(store_->dirtyDomains().empty());
    EXPECT_EQ(store_->storeItemCustomization(emptied), std::nullopt);
    EXPECT_TRUE(store_->itemCustomizations().empty());
    EXPECT_EQ(store_->dirtyDomains(), ZelmarStore::DomainSet{Domain::itemCustomizations});
}

// Storing an empty customization removes only one whose own target matches. An alias match isn't
// enough here, unlike in removeItemCustomization, which does follow aliases; otherwise an empty
// value for kSigned would delete the customization of kBundle.
TEST_F(StoreCustomizationsTest, AnEmptyCustomizationForAnAliasLeavesTheCustomizationHoldingTheAlias) {
    auto aliased = makeApplicationCustomization(11, kBundle);
    aliased.applicationIdentityAliases = {kSigned};
    seed({aliased});
    // The nullopt takes the place of the name, which leaves nothing to store.
    auto empty = makeApplicationCustomization(12, kSigned, std::nullopt);

    EXPECT_EQ(store_->storeItemCustomization(empty), std::nullopt);

    EXPECT_EQ(stored(), std::vector{aliased});
    EXPECT_TRUE(store_->dirtyDomains().empty());
}

TEST_F(StoreCustomizationsTest, RemovingFindsAliasesAndMarksOnlyWhenSomethingWentAway) {
    auto aliased = makeApplicationCustomization(11, kBundle);
    aliased.applicationIdentityAliases = {kSigned};
    seed({makeItemCustomization(10, kPalette, uuidNumber(5)), aliased});

    // The miss comes before the hit so that the empty dirty set can be checked; kPath is neither a
    // target nor an alias in the seeded list.
    EXPECT_EQ(store_->removeItemCustomization(appTarget(kPath)), std::nullopt);
    EXPECT_TRUE(store_->dirtyDomains().empty());
    // The removed customization is handed back whole, aliases included, though it was asked for by
    // its alias.
    EXPECT_EQ(store_->removeItemCustomization(appTarget(kSigned)), aliased);
    EXPECT_EQ(storedIDs(), std::vector{uuidNumber(10)});
    EXPECT_EQ(store_->dirtyDomains(), ZelmarStore::DomainSet{Domain::itemCustomizations});
}

// An item without any override has no reason to stay in the list. For an application the clear is
// itself information, so the customization stays with customName among its explicitly cleared
// fields.
TEST_F(StoreCustomizationsTest, ClearingTheOnlyNameRemovesAnItemsCustomizationButRecordsAnApplicationsClear) {
    seed({makeItemCustomization(10, kPalette, uuidNumber(5)), makeApplicationCustomization(11, kBundle)});

    // An empty string counts as no name, just like the nullopt passed for the application below.
    EXPECT_EQ(store_->setCustomName("", itemTarget(5)), std::nullopt);
    const auto application = store_->setCustomName(std::nullopt, appTarget(kBundle));

    ASSERT_TRUE(application);
    EXPECT_EQ(application->customName, std::nullopt);
    EXPECT_EQ(application->explicitlyClearedFields, std::vector{ItemCustomizationField::customName});
    EXPECT_EQ(store_->itemCustomizations(), std::vector{*application});
}

TEST_F(StoreCustomizationsTest, NamingStartsAFreshCustomizationAndANewNameLiftsTheClear) {
    auto cleared = makeApplicationCustomization(11, kBundle, std::nullopt);
    // Two cleared fields are seeded so that the test can tell lifting one clear from wiping them
    // all: after the rename darkIcon must still be listed.
    cleared.explicitlyClearedFields = {ItemCustomizationField::customName, ItemCustomizationField::darkIcon};
    seed({cleared});

    // Clearing a name where no customization exists must not create one; the final id list would
    // otherwise be affected by this call.
    EXPECT_EQ(store_->setCustomName(std::nullopt, itemTarget(5)), std::nullopt);
    // The trailing space is deliberate: the store keeps the name as given and doesn't trim it.
    const auto fresh = store_->setCustomName("Inbox ", itemTarget(5));
    const auto renamed = store_->setCustomName("Mail", appTarget(kBundle));

    ASSERT_TRUE(fresh && renamed);
    EXPECT_EQ(fresh->customName, "Inbox ");
    EXPECT_EQ(fresh->target, itemTarget(5));
    EXPECT_NE(fresh->id, uuidNumber(11));
    EXPECT_EQ(renamed->explicitlyClearedFields, std::vector{ItemCustomizationField::darkIcon});
    EXPECT_EQ(storedIDs(), (std::vector{uuidNumber(11), fresh->id}));
    // Name edits stay in memory as dirty state until a later write, so the backend has seen
    // nothing yet.
    EXPECT_TRUE(backend_->writes.empty());
}

// The calls build on each other. The first passes no provenance and keeps the stored one; the
// second passes one for Other.app, which doesn't fit the Mail.app path of the target. That
// mismatch drops the given provenance and also clears the stored one.
TEST_F(StoreCustomizationsTest, AGivenProvenanceStaysOnlyOnItsOwnPathAndNoneLeavesTheStoredOne) {
    auto pathCustomization = makeApplicationCustomization(11, kPath);
    pathCustomization.runningApplicationProvenance = makeProvenance("/Applications/Mail.app");
    seed({pathCustomization});

    const auto kept = store_->setCustomName("Post", appTarget(kPath));
    const auto mismatched =
        store_->setCustomName("Letters", appTarget(kPath), makeProvenance("/Applications/Other.app"));

    ASSERT_TRUE(kept && mismatched);
    EXPECT_EQ(kept->runningApplicationProvenance, makeProvenance("/Applications/Mail.app"));
    EXPECT_EQ(mismatched->runningApplicationProvenance, std::nullopt);
}

// Both application kinds are refused even when the label is nullopt, so each pass of the loop adds
// one log line and the capture holds exactly two.
TEST_F(StoreCustomizationsTest, LabelsAreForPaletteItemsOnly) {
    for (const auto& target : {appTarget(kBundle), ItemCustomizationTarget::customApplication("custom")}) {
        EXPECT_EQ(store_->setCustomLabel(std::nullopt, target), std::nullopt);
    }
    const auto labelled = store_->setCustomLabel(FolderLabelColor::green, itemTarget(5));

    EXPECT_EQ(capture_.messages("storage"),
              std::vector<std::string>(2, "Cannot assign a folder label to an application customization"));
    ASSERT_TRUE(labelled);
    EXPECT_EQ(labelled->customLabel, FolderLabelColor::green);
    // Clearing a label on an item without a customization creates nothing, which leaves item 5 as
    // the only entry.
    EXPECT_EQ(store_->setCustomLabel(std::nullopt, itemTarget(6)), std::nullopt);
    EXPECT_EQ(store_->itemCustomizations().size(), 1u);
}

TEST_F(StoreCustomizationsTest, SquircleScaleOfTheOwnIconIsWrittenAtOnce) {
    // Off is what an item without a customization already has, so nothing is created or written.
    EXPECT_EQ(store_->setSquircleScale(SquircleScaling::off, itemTarget(5), Appearance::dark), std::nullopt);
    EXPECT_TRUE(backend_->writes.empty());

    // With no custom dark icon set, the scale is recorded for the item's existing icon, in a map
    // keyed by the appearance name.
    const auto scaled = store_->setSquircleScale(SquircleScaling::on, itemTarget(5), Appearance::dark);

    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->existingIconSquircleScales, (std::map<std::string, bool>{{"dark", true}}));
    // The write has already happened, so the domain must not stay dirty and be written a second
    // time.
    EXPECT_TRUE(store_->dirtyDomains().empty());
    EXPECT_EQ(backend_->writtenKeys(), std::vector<std::string>{"itemCustomizations"});
    EXPECT_NE(storedEntries("itemCustomizations").find(scaled->id.uuidString()), nullptr);
}

TEST_F(StoreCustomizationsTest, SquircleScaleOfACustomIconChangesItsReference) {
    auto customization = makeItemCustomization(10, kPalette, uuidNumber(5));
    customization.allIcon = icon(1);
    // The scale for the existing icon is seeded as well, to show that the edit touches only the
    // reference of the custom icon and leaves this map as it is.
    customization.existingIconSquircleScales = {{"all", true}};
    seed({customization});

    const auto scaled = store_->setSquircleScale(SquircleScaling::on, itemTarget(5), Appearance::all);

    ASSERT_TRUE(scaled);
    CustomIconAssetReference squircled = icon(1);
    squircled.squircleScale = true;
    EXPECT_EQ(scaled->allIcon, squircled);
    EXPECT_EQ(scaled->existingIconSquircleScales, (std::map<std::string, bool>{{"all", true}}));
}

// The format decides, not the target: a light icon of format icon is left without a scale. The
// call returns the unchanged customization and skips the write, as there is no edit to save.
TEST_F(StoreCustomizationsTest, AnIconComposerDocumentIsNeverScaled) {
    auto customization = makeApplicationCustomization(11, kBundle);
    customization.lightIcon = icon(2, CustomIconAssetFormat::icon);
    seed({customization});

    EXPECT_EQ(store_->setSquircleScale(SquircleScaling::on, appTarget(kBundle), Appearance::light), customization);
    EXPECT_EQ(store_->itemCustomizations(), std::vector{customization});
    EXPECT_TRUE(backend_->writes.empty());
}

TEST_F(StoreCustomizationsTest, IconsAreSetAndClearedWithTheClearRecordedForApplications) {
    // Clearing an icon for an application without a customization records no clear. The record
    // appears only once there was an icon to remove, as in the second clear below.
    EXPECT_EQ(store_->setItemCustomization(std::nullopt, appTarget(kBundle), Appearance::dark), std::nullopt);
    EXPECT_TRUE(backend_->writes.empty());

    const auto added = store_->setItemCustomization(icon(3), appTarget(kBundle), Appearance::dark);
    const auto cleared = store_->setItemCustomization(std::nullopt, appTarget(kBundle), Appearance::dark);

    ASSERT_TRUE(added && cleared);
    EXPECT_EQ(added->darkIcon, icon(3));
    EXPECT_EQ(cleared->darkIcon, std::nullopt);
    EXPECT_EQ(cleared->explicitlyClearedFields, std::vector{ItemCustomizationField::darkIcon});
    // One key per edit: the set and the clear are each written on their own and not merged.
    EXPECT_EQ(backend_->writtenKeys(), (std::vector<std::string>{"itemCustomizations", "itemCustomizations"}));
}

TEST_F(StoreCustomizationsTest, ClearingAnItemsOnlyIconRemovesItsCustomization) {
    auto customization = makeItemCustomization(10, kPalette, uuidNumber(5));
    // The name has to go, since a remaining name would keep the customization alive after its icon
    // is cleared.
    customization.customName.reset();
    customization.allIcon = icon(1);
    seed({customization});

    EXPECT_EQ(store_->setItemCustomization(std::nullopt, itemTarget(5), Appearance::all), std::nullopt);
    EXPECT_TRUE(store_->itemCustomizations().empty());
    EXPECT_EQ(backend_->writtenKeys(), std::vector<std::string>{"itemCustomizations"});
}

TEST_F(StoreCustomizationsTest, InstallingKeepsOnlyCustomizationsOfThePalettesOwnItemsAndWritesAtOnce) {
    PaletteConfiguration palette = makePalette(1);
    palette.items = {PaletteItem::makeDivider(uuidNumber(5)), PaletteItem::makeDivider(uuidNumber(6))};
    store_->setPalettes({palette});
    // Drops whatever registering the palette wrote, so the single key checked at the end can come
    // only from the install.
    backend_->writes.clear();

    // Of the five, 21 names an item the palette lacks, 22 belongs to another palette although its
    // item id 5 exists here, and 23 is for an application. The remaining 20 and 24 keep the order
    // they were given in, not the order of the palette's items.
    store_->installPaletteItemCustomizations(
        {makeItemCustomization(20, kPalette, uuidNumber(6)), makeItemCustomization(21, kPalette, uuidNumber(9)),
         makeItemCustomization(22, uuidNumber(2), uuidNumber(5)), makeApplicationCustomization(23, kBundle),
         makeItemCustomization(24, kPalette, uuidNumber(5))},
        kPalette);

    EXPECT_EQ(storedIDs(), (std::vector{uuidNumber(20), uuidNumber(24)}));
    EXPECT_EQ(backend_->writtenKeys(), std::vector<std::string>{"itemCustomizations"});
    EXPECT_TRUE(store_->dirtyDomains().empty());
}

// Customization 20 is the same one that the previous test accepts; the only difference is that no
// palette was registered with the store first.
TEST_F(StoreCustomizationsTest, InstallingForAnUnknownPaletteStoresAndWritesNothing) {
    store_->installPaletteItemCustomizations({makeItemCustomization(20, kPalette, uuidNumber(6))}, kPalette);

    EXPECT_TRUE(store_->itemCustomizations().empty());
    EXPECT_TRUE(backend_->writes.empty());
}

} // namespace
} // namespace zelmar::testing
