/*
 * Tests adding a palette to displays, taking it off them and changing its display mode. Several
 * calls name both the display they act on and a source, the display they are made from. The
 * fixture registers three displays, stores two palettes and captures the log, so a test can
 * compare the stored palette, the dirty domains and the logged lines after a call. A refused call
 * leaves the palette as it was and writes a line under "storage".
 */
#include "support/store/store_fixture.h"

#include "foundation/logging/log_sink.h"

namespace zelmar::testing {
namespace {

using Domain = ZelmarStore::Domain;

const Uuid kDisplayA = uuidNumber(900);
const Uuid kDisplayB = uuidNumber(901);
const Uuid kDisplayC = uuidNumber(902);
const Uuid kPalette = uuidNumber(1);

class StorePaletteDisplaysTest : public StoreTest {
protected:
    void SetUp() override {
        store_ = loadStore();
        main_.runUntilIdle();
        // Display records 900 to 902 are registered; the palette is shown on display A only.
        store_->setDisplayRecords({makeDisplay(900), makeDisplay(901), makeDisplay(902)});
        store_->setPalettes({makePalette(1), makePalette(2)});
    }

    // Returns a copy, which lets a test keep the state before a call and compare it later. The
    // palette must exist when this is called, so the deletion test asks store_->palette instead.
    PaletteConfiguration stored() const { return *store_->palette(kPalette); }
    std::vector<std::string> storageLines() const { return capture_.messages("storage"); }

    std::unique_ptr<ZelmarStore> store_;
    // Created with the fixture, before SetUp runs, so it also covers lines logged while the store
    // loads.
    LogCapture capture_;
};

TEST_F(StorePaletteDisplaysTest, AddingASingleDisplayPaletteToAnotherDisplayMakesItAMultipleDisplayPalette) {
    // The second argument is the display to add, the third the source. A, until now the single
    // display, joins B in the set.
    EXPECT_TRUE(store_->addPaletteToDisplay(kPalette, kDisplayB, kDisplayA));

    const PaletteConfiguration palette = stored();
    EXPECT_EQ(palette.displayMode, PaletteDisplayMode::multipleDisplays);
    EXPECT_EQ(palette.multipleDisplayRecordIDs, (std::set<Uuid>{kDisplayA, kDisplayB}));
    EXPECT_TRUE(palette.displayConfigurations.contains(PaletteConfiguration::displayKey(kDisplayB)));
    EXPECT_EQ(store_->dirtyDomains(), ZelmarStore::DomainSet{Domain::palettes});
}

TEST_F(StorePaletteDisplaysTest, AddingWhereThePaletteIsAlreadyShownStoresNothing) {
    // Being shown there already counts as success, so the result is true though nothing is stored.
    EXPECT_TRUE(store_->addPaletteToDisplay(kPalette, kDisplayA, kDisplayA));
    PaletteConfiguration everywhere = stored();
    everywhere.displayMode = PaletteDisplayMode::everyDisplay;
    store_->setPalettes({everywhere});
    // In everyDisplay mode the palette is already on C, and B is a valid source without being
    // listed in any set.
    EXPECT_TRUE(store_->addPaletteToDisplay(kPalette, kDisplayC, kDisplayB));

    EXPECT_TRUE(store_->dirtyDomains().empty());
    EXPECT_TRUE(storageLines().empty());
}

TEST_F(StorePaletteDisplaysTest, RefusalsAreLoggedAndChangeNothing) {
    const PaletteConfiguration before = stored();
    const std::string palette = kPalette.uuidString();
    const std::string a = kDisplayA.uuidString();
    const std::string b = kDisplayB.uuidString();
    const std::string c = kDisplayC.uuidString();
    const std::string unknown = uuidNumber(999).uuidString();

    // The palette is on A alone, so B cannot be the source.
    EXPECT_FALSE(store_->addPaletteToDisplay(kPalette, kDisplayC, kDisplayB));
    // The source is valid here, but no display record 999 is registered.
    EXPECT_FALSE(store_->addPaletteToDisplay(kPalette, uuidNumber(999), kDisplayA));
    // The results of this call and the next two are not looked at; their log lines show the
    // refusal.
    store_->assignPaletteToDisplay(DisplayAssignment::shown, kPalette, uuidNumber(999), kDisplayA);
    store_->setPaletteDisplayMode(PaletteDisplayMode::everyDisplay, uuidNumber(3), kDisplayA);
    store_->setPaletteVariation(DisplayVariation::variesByDisplay, PaletteDisplayAttribute::layer, uuidNumber(3),
                                kDisplayA);
    // Confirmation does not help when the palette is not on the named display. The next call names
    // its real last display and fails only for want of confirmation.
    EXPECT_FALSE(store_->removeDisplayFromPalette(kPalette, kDisplayB, PaletteDeletion::confirmed));
    EXPECT_FALSE(store_->removeDisplayFromPalette(kPalette, kDisplayA, PaletteDeletion::unconfirmed));

    // The seven refused calls give seven lines, compared in call order.
    EXPECT_EQ(
        storageLines(),
        (std::vector<std::string>{
            "Cannot add palette " + palette + " to display " + c + " from missing source instance on display " + b,
            "Cannot add palette " + palette + " to missing display " + unknown + ", or the palette no longer exists",
            "Cannot assign palette " + palette + " to unknown display " + unknown,
            "Cannot change display mode for missing palette " + uuidNumber(3).uuidString(),
            "Cannot change variation for missing palette " + uuidNumber(3).uuidString(),
            "Cannot remove missing display " + b + " from palette " + palette,
            "Cannot remove the last display " + a + " from palette " + palette + " without deletion confirmation"}));
    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(store_->dirtyDomains().empty());
}

TEST_F(StorePaletteDisplaysTest, RemovingTheLastDisplayWithConfirmationDeletesThePaletteAndItsCustomizations) {
    // Customization 12 belongs to palette 2 and stands between the two of the deleted palette, so
    // removal has to go by palette id and not by place in the list.
    store_->setItemCustomizations({makeItemCustomization(11, kPalette, uuidNumber(111)),
                                   makeItemCustomization(12, uuidNumber(2), uuidNumber(112)),
                                   makeItemCustomization(13, kPalette, uuidNumber(113))});

    EXPECT_TRUE(store_->removeDisplayFromPalette(kPalette, kDisplayA, PaletteDeletion::confirmed));

    EXPECT_FALSE(store_->palette(kPalette));
    ASSERT_EQ(store_->itemCustomizations().size(), 1u);
    EXPECT_EQ(store_->itemCustomizations()[0].id, uuidNumber(12));
    EXPECT_EQ(store_->dirtyDomains(), (ZelmarStore::DomainSet{Domain::palettes, Domain::itemCustomizations}));
}

TEST_F(StorePaletteDisplaysTest, RemovingOneOfSeveralDisplaysKeepsThePalette) {
    ASSERT_TRUE(store_->addPaletteToDisplay(kPalette, kDisplayB, kDisplayA));

    // B still shows the palette, so nothing is deleted and no confirmation is needed.
    EXPECT_TRUE(store_->removeDisplayFromPalette(kPalette, kDisplayA, PaletteDeletion::unconfirmed));
    EXPECT_EQ(stored().targetDisplayRecordIDs(), std::set<Uuid>{kDisplayB});
}

TEST_F(StorePaletteDisplaysTest, RemovingADisplayFromAnEveryDisplayPaletteIsRefused) {
    PaletteConfiguration everywhere = stored();
    everywhere.displayMode = PaletteDisplayMode::everyDisplay;
    store_->setPalettes({everywhere});

    // In this mode A cannot be taken off alone, even with confirmation. The log calls A missing
    // although its record is registered.
    EXPECT_FALSE(store_->removeDisplayFromPalette(kPalette, kDisplayA, PaletteDeletion::confirmed));
    EXPECT_EQ(storageLines(), std::vector<std::string>{"Cannot remove missing display " + kDisplayA.uuidString() +
                                                       " from palette " + kPalette.uuidString()});
    EXPECT_TRUE(store_->palette(kPalette));
}

TEST_F(StorePaletteDisplaysTest, UnassigningTheSourceDisplayItselfChangesNothing) {
    ASSERT_TRUE(store_->addPaletteToDisplay(kPalette, kDisplayB, kDisplayA));
    const PaletteConfiguration before = stored();

    // Target and source are both A, so the request to hide is ignored and the set stays {A, B}.
    // Hiding B from A afterwards does take effect and leaves {A}.
    store_->assignPaletteToDisplay(DisplayAssignment::hidden, kPalette, kDisplayA, kDisplayA);
    EXPECT_EQ(stored(), before);

    store_->assignPaletteToDisplay(DisplayAssignment::hidden, kPalette, kDisplayB, kDisplayA);
    EXPECT_EQ(stored().multipleDisplayRecordIDs, std::set<Uuid>{kDisplayA});
}

TEST_F(StorePaletteDisplaysTest, ChoosingThisDisplayFromAnInstanceMakesItsDisplayTheSingleOne) {
    // B does not show the palette yet. Unlike addPaletteToDisplay, this call accepts such a
    // source, makes it the target in place of A and gives it a configuration.
    store_->setPaletteDisplayMode(PaletteDisplayMode::thisDisplay, kPalette, kDisplayB);

    EXPECT_EQ(stored().displayMode, PaletteDisplayMode::thisDisplay);
    EXPECT_EQ(stored().targetDisplayRecordIDs(), std::set<Uuid>{kDisplayB});
    EXPECT_TRUE(stored().displayConfigurations.contains(PaletteConfiguration::displayKey(kDisplayB)));
}

} // namespace
} // namespace zelmar::testing
