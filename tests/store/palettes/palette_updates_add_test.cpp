/*
 * Adds palettes to a store that already holds three reserving ones, and checks when the addition
 * is refused, when a display record is registered with it and which older palettes lose their
 * space reservation. The fixture seeds one display record and the three palettes; the tests then
 * call addPalette and read the outcome from the stored palettes, the dirty domains and the
 * captured "storage" log lines. The seeding has to leave no domain dirty and no line logged,
 * because some tests expect both to be empty afterwards.
 */
#include "support/store/store_fixture.h"

#include "foundation/logging/log_sink.h"

namespace zelmar::testing {
namespace {

using Domain = ZelmarStore::Domain;

const Uuid kDisplayA = uuidNumber(0xA);
const Uuid kDisplayB = uuidNumber(0xB);

// The display set must not be empty, because its first element is read. That read also has to come
// before the set is moved into the palette.
PaletteConfiguration reservingPalette(int number, PaletteDisplayMode mode, std::set<Uuid> displays) {
    PaletteConfiguration palette = makePalette(number);
    palette.displayMode = mode;
    palette.singleDisplayRecordID = *displays.begin();
    palette.multipleDisplayRecordIDs = std::move(displays);
    palette.reserveSpaceInMacOS = true;
    return palette;
}

class StoreAddPaletteTest : public StoreTest {
protected:
    void SetUp() override {
        store_ = loadStore();
        // Runs what loading left queued before the store is seeded, so that none of it runs in the
        // middle of a test.
        main_.runUntilIdle();
        store_->setDisplayRecords({makeDisplay(0xA)});
        // 3: every display; 2: displays A and B; 1: display B alone.
        store_->setPalettes({reservingPalette(3, PaletteDisplayMode::everyDisplay, {kDisplayA}),
                             reservingPalette(2, PaletteDisplayMode::multipleDisplays, {kDisplayA, kDisplayB}),
                             reservingPalette(1, PaletteDisplayMode::thisDisplay, {kDisplayB})});
    }

    // The flags follow store order: the seeded palettes 3, 2 and 1 come first, and added ones
    // follow at the end.
    std::vector<bool> reservations() const {
        std::vector<bool> reserving;
        for (const PaletteConfiguration& palette : store_->palettes()) {
            reserving.push_back(palette.reserveSpaceInMacOS);
        }
        return reserving;
    }

    std::unique_ptr<ZelmarStore> store_;
    LogCapture capture_;
};

TEST_F(StoreAddPaletteTest, ADuplicateIdOrAnUnrelatedDisplayRecordIsRefused) {
    const auto before = store_->palettes();
    // Palette 2 is already seeded, so its id is a duplicate.
    store_->addPalette(makePalette(2), std::nullopt, {});
    // Palette 9 is shown on display A alone, so a record for display B does not belong to it. The
    // refusal covers the record as well: the store still has one display record afterwards.
    store_->addPalette(reservingPalette(9, PaletteDisplayMode::thisDisplay, {kDisplayA}), makeDisplay(0xB), {});

    EXPECT_EQ(capture_.messages("storage"),
              (std::vector<std::string>{"Attempted to add duplicate palette " + uuidNumber(2).uuidString(),
                                        "Attempted to add palette " + uuidNumber(9).uuidString() +
                                            " with unrelated display record " + kDisplayB.uuidString()}));
    EXPECT_EQ(store_->palettes(), before);
    EXPECT_EQ(store_->displayRecords().size(), 1u);
    EXPECT_TRUE(store_->dirtyDomains().empty());
}

TEST_F(StoreAddPaletteTest, ANewDisplayRecordIsRegisteredOnceAndAnEveryDisplayPaletteAcceptsAnyRecord) {
    // Display A is already registered, so only the palettes domain becomes dirty.
    store_->addPalette(reservingPalette(8, PaletteDisplayMode::thisDisplay, {kDisplayA}), makeDisplay(0xA), {});
    EXPECT_EQ(store_->dirtyDomains(), ZelmarStore::DomainSet{Domain::palettes});

    // Display B is new, so it raises the record count to two. An every-display palette may come
    // with it although its own display id is A. No reservation displays are passed in either call,
    // so all five palettes keep their reservation.
    store_->addPalette(reservingPalette(9, PaletteDisplayMode::everyDisplay, {kDisplayA}), makeDisplay(0xB), {});
    EXPECT_EQ(store_->dirtyDomains(), (ZelmarStore::DomainSet{Domain::palettes, Domain::displays}));
    EXPECT_EQ(store_->displayRecords().size(), 2u);
    EXPECT_EQ(store_->palettes().size(), 5u);
    EXPECT_EQ(store_->palettes().back().id, uuidNumber(9));
    EXPECT_EQ(reservations(), (std::vector<bool>(5, true)));
}

// Palette 9 targets A and B in both cases, but only the displays passed as the third argument
// decide who loses a reservation. With A alone, palettes 3 and 2 lose theirs and palette 1, shown
// on B, keeps it; adding B takes that one too. The log names the palettes as 1, 2, 3, not in the
// store order 3, 2, 1.
TEST_F(StoreAddPaletteTest, AReservingPaletteTakesTheReservationOfPalettesOnItsReservationDisplays) {
    struct Case {
        std::set<Uuid> reservationDisplays;
        std::vector<bool> reservations;
        std::string cleared;
        std::string displays;
    };
    const std::string first = uuidNumber(1).uuidString();
    const std::string second = uuidNumber(2).uuidString();
    const std::string third = uuidNumber(3).uuidString();
    const Case cases[] = {
        {{kDisplayA}, {false, false, true, true}, second + ", " + third, kDisplayA.uuidString()},
        {{kDisplayA, kDisplayB},
         {false, false, false, true},
         first + ", " + second + ", " + third,
         kDisplayA.uuidString() + ", " + kDisplayB.uuidString()},
    };
    for (const Case& test : cases) {
        // The framework runs SetUp once per test, so it is called again here to give each case a
        // new store with all three reservations intact.
        SetUp();
        capture_.clear();
        store_->addPalette(reservingPalette(9, PaletteDisplayMode::multipleDisplays, {kDisplayA, kDisplayB}),
                           std::nullopt, test.reservationDisplays);

        EXPECT_EQ(reservations(), test.reservations);
        EXPECT_EQ(capture_.messages("storage"),
                  std::vector<std::string>{"Adding palette " + uuidNumber(9).uuidString() +
                                           " cleared space reservation requests for palettes [" + test.cleared +
                                           "] on displays [" + test.displays + "]"});
    }
}

// Each addition lacks one of the two conditions: palette 8 names a reservation display but does
// not reserve, and palette 9 reserves but names no display. The flags therefore read true for the
// three seeded palettes, false for 8 and true for 9.
TEST_F(StoreAddPaletteTest, WithoutReservationOrReservationDisplaysNothingIsCleared) {
    PaletteConfiguration modest = reservingPalette(8, PaletteDisplayMode::everyDisplay, {kDisplayA});
    modest.reserveSpaceInMacOS = false;
    store_->addPalette(modest, std::nullopt, {kDisplayA});
    store_->addPalette(reservingPalette(9, PaletteDisplayMode::everyDisplay, {kDisplayA}), std::nullopt, {});

    EXPECT_EQ(reservations(), (std::vector<bool>{true, true, true, false, true}));
    EXPECT_TRUE(capture_.messages("storage").empty());
}

} // namespace
} // namespace zelmar::testing
