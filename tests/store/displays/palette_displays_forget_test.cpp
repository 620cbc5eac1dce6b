/*
 * Checks what forgetting a display record does to the palettes that refer to it. The fixture
 * registers three displays; the tests store palettes built by paletteOn, forget a display on the
 * store or through StoreDisplayRecords, and read the palettes back. The display mode and the
 * displays left decide whether a palette is deleted, loses one display or moves to another.
 */
#include "support/store/store_fixture.h"

#include "app/store_display_records.h"

namespace zelmar::testing {
namespace {

using Domain = ZelmarStore::Domain;

const Uuid kDisplayA = uuidNumber(0xA);
const Uuid kDisplayB = uuidNumber(0xB);
const Uuid kDisplayC = uuidNumber(0xC);

// Clears the configurations that came with makePalette and seeds them for the single display, A
// and B, so a test can tell which entries forgetting removes. When single is A or B it is seeded
// twice and still has one entry, as entries are keyed by display.
PaletteConfiguration paletteOn(int number, PaletteDisplayMode mode, const Uuid& single, std::set<Uuid> multiple) {
    PaletteConfiguration palette = makePalette(number);
    palette.displayMode = mode;
    palette.singleDisplayRecordID = single;
    palette.multipleDisplayRecordIDs = std::move(multiple);
    palette.displayConfigurations.clear();
    for (const Uuid& display : {single, kDisplayA, kDisplayB}) {
        palette.seedDisplayConfiguration(display, single);
    }
    return palette;
}

class StoreForgetDisplayTest : public StoreTest {
protected:
    void SetUp() override {
        store_ = loadStore();
        main_.runUntilIdle();
        // C stands before B, so taking the first record left in the list, instead of the smallest
        // id, would fail the test on everyDisplay palettes.
        store_->setDisplayRecords({makeDisplay(0xA), makeDisplay(0xC), makeDisplay(0xB)});
    }

    std::unique_ptr<ZelmarStore> store_;
};

TEST_F(StoreForgetDisplayTest, APaletteLeftWithoutDisplaysIsDeletedWithItsCustomizations) {
    // Palette 2 has an empty set of displays, so its single display A is all that holds it, and it
    // goes together with palette 1.
    store_->setPalettes({paletteOn(1, PaletteDisplayMode::thisDisplay, kDisplayA, {}),
                         paletteOn(2, PaletteDisplayMode::multipleDisplays, kDisplayA, {}),
                         paletteOn(3, PaletteDisplayMode::thisDisplay, kDisplayB, {})});
    store_->setItemCustomizations({makeItemCustomization(11, uuidNumber(1), uuidNumber(12))});

    StoreDisplayRecords records(*store_);
    records.forgetDisplayRecord(kDisplayA);

    ASSERT_EQ(store_->palettes().size(), 1u);
    EXPECT_EQ(store_->palettes()[0].id, uuidNumber(3));
    EXPECT_TRUE(store_->itemCustomizations().empty());
    EXPECT_EQ(records.displayRecords().size(), 2u);
    EXPECT_EQ(store_->dirtyDomains(),
              (ZelmarStore::DomainSet{Domain::displays, Domain::palettes, Domain::itemCustomizations}));
}

TEST_F(StoreForgetDisplayTest, APaletteOnSeveralDisplaysLosesTheForgottenOne) {
    store_->setPalettes({paletteOn(1, PaletteDisplayMode::multipleDisplays, kDisplayA, {kDisplayA, kDisplayB})});

    store_->forgetDisplayRecord(kDisplayA);

    const PaletteConfiguration palette = store_->palettes().at(0);
    EXPECT_EQ(palette.targetDisplayRecordIDs(), std::set<Uuid>{kDisplayB});
    // B is the only target left, so it also takes over from A as the single display.
    EXPECT_EQ(palette.singleDisplayRecordID, kDisplayB);
    EXPECT_FALSE(palette.displayConfigurations.contains(PaletteConfiguration::displayKey(kDisplayA)));
    EXPECT_TRUE(palette.displayConfigurations.contains(PaletteConfiguration::displayKey(kDisplayB)));
}

TEST_F(StoreForgetDisplayTest, AnEveryDisplayPaletteMovesItsSingleDisplayToTheSmallestRemainingRecord) {
    store_->setPalettes({paletteOn(1, PaletteDisplayMode::everyDisplay, kDisplayA, {})});

    store_->forgetDisplayRecord(kDisplayA);
    EXPECT_EQ(store_->palettes().at(0).singleDisplayRecordID, kDisplayB);

    store_->forgetDisplayRecord(kDisplayB);
    store_->forgetDisplayRecord(kDisplayC);
    // Forgetting B moves the palette on to C. Forgetting C leaves no record to move to, so the
    // palette stays and keeps C.
    ASSERT_EQ(store_->palettes().size(), 1u);
    EXPECT_EQ(store_->palettes()[0].singleDisplayRecordID, kDisplayC);
}

TEST_F(StoreForgetDisplayTest, AnUnknownIdStillMarksDisplaysAndChangesNoPalette) {
    const std::vector<PaletteConfiguration> palettes{
        paletteOn(1, PaletteDisplayMode::multipleDisplays, kDisplayA, {kDisplayA, kDisplayB})};
    store_->setPalettes(palettes);

    store_->forgetDisplayRecord(uuidNumber(0xF));

    EXPECT_EQ(store_->palettes(), palettes);
    EXPECT_EQ(store_->displayRecords().size(), 3u);
    EXPECT_EQ(store_->dirtyDomains(), ZelmarStore::DomainSet{Domain::displays});
}

TEST_F(StoreForgetDisplayTest, TheDisplayDirectoryListsThePalettesShownOnADisplay) {
    store_->setPalettes({paletteOn(1, PaletteDisplayMode::thisDisplay, kDisplayA, {}),
                         paletteOn(2, PaletteDisplayMode::everyDisplay, kDisplayB, {}),
                         paletteOn(3, PaletteDisplayMode::thisDisplay, kDisplayB, {})});

    const StoreDisplayRecords records(*store_);
    // Palette 2 counts for A through its mode, though its single display is B; palette 3 is on B
    // alone.
    EXPECT_EQ(records.paletteIDsForDisplay(kDisplayA), (std::vector<Uuid>{uuidNumber(1), uuidNumber(2)}));
}

} // namespace
} // namespace zelmar::testing
