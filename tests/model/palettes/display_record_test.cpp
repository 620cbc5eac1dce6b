/*
 * Pins how a DisplayRecord picks the name it shows, tells equally named displays apart and travels
 * through a property list. The name is settled first; a suffix from the record's id joins it when
 * another record in the given list shares that name. The storage tests encode a record, decode it
 * again and then damage the stored dictionary to see decoding throw.
 */
#include "model/palettes/display_record.h"

#include <gtest/gtest.h>

#include "foundation/text/text.h"
#include "support/uuids.h"

namespace zelmar {
namespace {

using test_support::uuidFromString;

DisplayRecord record(std::string_view id, std::string name, std::optional<std::string> customName = std::nullopt) {
    DisplayRecord display;
    display.id = uuidFromString(id);
    display.displayID = "37D8-A0C7";
    display.name = std::move(name);
    display.customName = std::move(customName);
    return display;
}

TEST(DisplayRecord, NamesFallBackInOrder) {
    // A custom name of blanks counts as absent, and the surrounding spaces of the chosen name are
    // trimmed.
    EXPECT_EQ(record("11111111-2222-3333-4444-555555555555", " Studio ", "  ").displayName(), "Studio");
    EXPECT_EQ(record("11111111-2222-3333-4444-555555555555", "Studio", " Desk ").displayName(), "Desk");
    // The stored name "Unknown Display" is passed over like a missing one, so displayID comes
    // next.
    EXPECT_EQ(record("11111111-2222-3333-4444-555555555555", "Unknown Display").displayName(), "37D8-A0C7");

    DisplayRecord anonymous = record("abcdef01-2222-3333-4444-555555555555", "Unknown Display");
    anonymous.displayID = "";
    EXPECT_EQ(anonymous.displayName(), "ABCDEF01-2222-3333-4444-555555555555");
}

TEST(DisplayRecord, SameNamesAreToldApartByTheShortestDistinctPrefix) {
    // Fixes the locale so that name comparison does not vary with the machine.
    ScopedLocale locale("en_US");
    const DisplayRecord a = record("ABCDE123-0000-0000-0000-000000000000", "Studio");
    const DisplayRecord b = record("ABCDE456-0000-0000-0000-000000000000", "STUDIO");
    const DisplayRecord c = record("12345000-0000-0000-0000-000000000000", "studio");
    const std::vector<DisplayRecord> all{a, b, c};
    // The ids of a and b share "abcde", so six digits are needed; c differs at its first digit yet
    // still shows five.
    EXPECT_EQ(a.disambiguatedDisplayName(all), "Studio (abcde1)");
    EXPECT_EQ(b.disambiguatedDisplayName(all), "STUDIO (abcde4)");
    EXPECT_EQ(c.disambiguatedDisplayName(all), "studio (12345)");
    EXPECT_EQ(a.disambiguatedDisplayName({a}), "Studio");
    EXPECT_EQ(a.disambiguatedDisplayName({a, record("FFFFFFFF-0000-0000-0000-000000000000", "Other")}), "Studio");
}

TEST(DisplayRecord, IdenticalKeysStopAtTheFullLength) {
    const DisplayRecord a = record("ABCDE123-0000-0000-0000-000000000000", "Studio");
    DisplayRecord twin = a;
    twin.id = uuidFromString("ABCDE123-0000-0000-0000-000000000001");
    // The two ids differ in their last digit alone, so the prefix grows to all 32 digits.
    EXPECT_EQ(a.disambiguatedDisplayName({a, twin}), "Studio (abcde123000000000000000000000000)");
}

TEST(DisplayRecord, ReadsStrictlyAndLeavesOutAbsentOptionals) {
    DisplayRecord display = record("11111111-2222-3333-4444-555555555555", "Studio");
    display.isBuiltIn = true;
    PlistValue stored = encodePlist(display);
    EXPECT_EQ(stored.asDictionary()->keys(), (std::vector<std::string>{"id", "displayID", "name", "isBuiltIn"}));
    EXPECT_EQ(decodePlist<DisplayRecord>(stored), display);

    display.serialNumber = "C02";
    EXPECT_EQ(decodePlist<DisplayRecord>(encodePlist(display)), display);

    // A present optional of the wrong kind throws instead of being read as absent.
    stored.set("serialNumber", 12345);
    EXPECT_THROW(decodePlist<DisplayRecord>(stored), DecodingError);
    EXPECT_THROW(decodePlist<DisplayRecord>(PlistValue::dictionary({{"id", "not-a-uuid"}})), DecodingError);
    // The id is valid here; isBuiltIn is missing, and it has no default.
    EXPECT_THROW(decodePlist<DisplayRecord>(PlistValue::dictionary(
                     {{"id", "11111111-2222-3333-4444-555555555555"}, {"displayID", "x"}, {"name", "y"}})),
                 DecodingError);
}

} // namespace
} // namespace zelmar
