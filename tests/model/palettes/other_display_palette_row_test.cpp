/*
 * Pins the list that offers palettes from other displays to the current one. Row::rows takes the
 * palettes, the known display records, the current display's id and a set of display ids, and
 * returns a flat list in which a display's heading row is followed by its palettes. Palettes
 * already present on the current display are left out. Row identifiers hold either a display id or
 * a palette and display pair, so one palette can appear under several displays.
 */
#include "model/palettes/other_display_palette_row.h"

#include <gtest/gtest.h>

#include "foundation/text/text.h"
#include "support/uuids.h"

namespace zelmar {
namespace {

const Uuid kCurrent = *Uuid::fromString("00000000-0000-0000-0000-00000000000C");
const Uuid kStudio = *Uuid::fromString("55555555-0000-0000-0000-000000000001");
const Uuid kLaptop = *Uuid::fromString("66666666-0000-0000-0000-000000000002");
const Uuid kUnknown = *Uuid::fromString("77777777-0000-0000-0000-000000000003");

// The id is overwritten with a fixed one so that expected rows can be written down in advance.
PaletteConfiguration palette(std::string name, const Uuid& display, std::string_view id) {
    PaletteConfiguration configuration = PaletteConfiguration::makeNew(name, display);
    configuration.id = test_support::uuidFromString(id);
    return configuration;
}

DisplayRecord display(const Uuid& id, std::string name) {
    DisplayRecord record;
    record.id = id;
    record.name = std::move(name);
    return record;
}

using Row = OtherDisplayPaletteRow;

TEST(OtherDisplayPaletteRows, NothingToOfferGivesNoRows) {
    // Three ways of being on the current display already: assigned to it, shown on every display,
    // or listing it among several.
    PaletteConfiguration here = palette("Here", kCurrent, "A0000000-0000-0000-0000-000000000000");
    PaletteConfiguration everywhere = palette("All", kStudio, "B0000000-0000-0000-0000-000000000000");
    everywhere.displayMode = PaletteDisplayMode::everyDisplay;
    PaletteConfiguration both = palette("Both", kStudio, "C0000000-0000-0000-0000-000000000000");
    both.displayMode = PaletteDisplayMode::multipleDisplays;
    both.multipleDisplayRecordIDs = {kStudio, kCurrent};
    EXPECT_TRUE(Row::rows({}, {}, kCurrent, {}).empty());
    EXPECT_TRUE(Row::rows({here, everywhere, both}, {}, kCurrent, {}).empty());
}

TEST(OtherDisplayPaletteRows, DisplaysThenTheirPalettesInNameOrder) {
    ScopedLocale locale("en_US");
    // Listed before "Tools 2" on purpose: the expected order is numeric, with 2 before 10, where
    // plain text order would put "10" first.
    const PaletteConfiguration ten = palette("Tools 10", kStudio, "A0000000-0000-0000-0000-000000000000");
    const PaletteConfiguration two = palette("Tools 2", kStudio, "B0000000-0000-0000-0000-000000000000");
    PaletteConfiguration shared = palette("Shared", kStudio, "C0000000-0000-0000-0000-000000000000");
    shared.displayMode = PaletteDisplayMode::multipleDisplays;
    // With no displays listed, the palette is placed under kStudio, the display it was made for.
    shared.multipleDisplayRecordIDs.clear();
    PaletteConfiguration spread = palette("Spread", kLaptop, "D0000000-0000-0000-0000-000000000000");
    spread.displayMode = PaletteDisplayMode::multipleDisplays;
    spread.multipleDisplayRecordIDs = {kLaptop, kUnknown};

    // kUnknown has no record, so its UUID serves as the title and sorts ahead of "Built-in". The
    // last argument holds kStudio alone, and that heading alone carries true; palette rows carry
    // true throughout.
    const auto rows = Row::rows({ten, two, shared, spread}, {display(kStudio, "Studio"), display(kLaptop, "Built-in")},
                                kCurrent, {kStudio});
    const std::vector<Row> expected{
        {kUnknown, kUnknown.uuidString(), false},
        {PaletteInstanceID{spread.id, kUnknown}, "Spread", true},
        {kLaptop, "Built-in", false},
        {PaletteInstanceID{spread.id, kLaptop}, "Spread", true},
        {kStudio, "Studio", true},
        {PaletteInstanceID{shared.id, kStudio}, "Shared", true},
        {PaletteInstanceID{two.id, kStudio}, "Tools 2", true},
        {PaletteInstanceID{ten.id, kStudio}, "Tools 10", true},
    };
    EXPECT_EQ(rows, expected);
}

TEST(OtherDisplayPaletteRows, IdentifiersDifferByCase) {
    // Both identifiers are built from the same UUID, so the kind of identifier alone must keep
    // them unequal.
    const Row::ID asDisplay = kStudio;
    const Row::ID asPalette = PaletteInstanceID{kStudio, kStudio};
    EXPECT_NE(asDisplay, asPalette);
    // Equal identifiers must hash alike, or lookups in unordered containers would miss them.
    EXPECT_EQ(std::hash<Row::ID>()(asPalette), std::hash<Row::ID>()(Row::ID(PaletteInstanceID{kStudio, kStudio})));
}

} // namespace
} // namespace zelmar
