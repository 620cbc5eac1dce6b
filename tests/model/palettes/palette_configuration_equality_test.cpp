/*
 * Checks what makes two palette configurations equal, and which display takes over when the single
 * target is removed. The first test changes one thing at a time in a fixed palette and expects
 * inequality, so that a field left out of the comparison shows up. The others cover differences
 * that must not count, namely set insertion order and Unicode composition, and the identifier
 * order used for the replacement.
 */
#include <functional>

#include <gtest/gtest.h>

#include "model/palettes/palette_configuration.h"

namespace zelmar {
namespace {

Uuid uuid(const char* text) {
    return *Uuid::fromString(text);
}

// Builds the same palette on each call. All identifiers are fixed, because a differing id would
// make two results unequal before a test changed anything. The items and each bundle list hold two
// distinct entries so that swapping them is a real change.
PaletteConfiguration palette() {
    PaletteConfiguration made = PaletteConfiguration::makeNew("Work", uuid("11111111-0000-0000-0000-000000000000"));
    made.id = uuid("44444444-0000-0000-0000-000000000000");
    made.items = {PaletteItem::makeDivider(uuid("22222222-0000-0000-0000-000000000000")),
                  PaletteItem::makeTrash(uuid("33333333-0000-0000-0000-000000000000"))};
    made.hideNotificationBadgesForBundleIdentifiers = {"a.one", "a.two"};
    made.includedRunningApplicationBundleIdentifiers = {"b.one", "b.two"};
    made.excludedRunningApplicationBundleIdentifiers = {"c.one", "c.two"};
    return made;
}

TEST(PaletteConfigurationEquality, EveryKindOfFieldCounts) {
    // A label and one edit. Holding the edit as a function lets the loop apply it to a fresh
    // palette for each case.
    struct Case {
        const char* name;
        std::function<void(PaletteConfiguration&)> change;
    };
    const Case cases[] = {
        {"claim metadata",
         [](auto& c) {
             c.runningApplicationClaimMetadata["a.b"] = {"a.b", "AB", std::nullopt};
         }},
        {"deferred exclusions", [](auto& c) { c.deferredRunningApplicationClaimExclusions["a.b"] = {"x"}; }},
        {"schema version", [](auto& c) { c.schemaVersion = 1; }},
        {"item order", [](auto& c) { std::swap(c.items[0], c.items[1]); }},
        {"badge list order",
         [](auto& c) {
             // These bundle lists are ordered, so the same entries in another order make a
             // different configuration, unlike the sets in the next test.
             std::swap(c.hideNotificationBadgesForBundleIdentifiers[0],
                       c.hideNotificationBadgesForBundleIdentifiers[1]);
         }},
        {"included list order",
         [](auto& c) {
             std::swap(c.includedRunningApplicationBundleIdentifiers[0],
                       c.includedRunningApplicationBundleIdentifiers[1]);
         }},
        {"excluded list order",
         [](auto& c) {
             std::swap(c.excludedRunningApplicationBundleIdentifiers[0],
                       c.excludedRunningApplicationBundleIdentifiers[1]);
         }},
        {"minimized section present", [](auto& c) { c.minimizedWindowSection = 1; }},
        {"name case", [](auto& c) { c.name = "work"; }},
        {"display overrides", [](auto& c) { c.displayConfigurations["X"] = PaletteDisplayConfiguration{}; }},
        {"placements", [](auto& c) { c.placements.emplace(ResolutionKey(800, 600, 1), PalettePlacement{}); }},
        {"appearance", [](auto& c) { c.appearance.iconSize += 1; }},
        {"retained items",
         [](auto& c) {
             // Stored values retained beside the decoded items take part in equality too, so two
             // palettes with the same visible items can still differ.
             c.retainedStoredValues.items.push_back({0, PlistValue("x")});
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        PaletteConfiguration changed = palette();
        test.change(changed);
        EXPECT_NE(changed, palette());
        // Comparing the changed palette with itself guards against an equality that fails for any
        // palette holding such a value, which would satisfy the check above for the wrong reason.
        EXPECT_EQ(changed, changed);
    }
}

TEST(PaletteConfigurationEquality, SetsIgnoreInsertionOrderAndNamesCompareCanonically) {
    PaletteConfiguration first = palette();
    PaletteConfiguration second = palette();
    // Random identifiers may sort either way round, and the result must not depend on which comes
    // first.
    const Uuid a = Uuid::random();
    const Uuid b = Uuid::random();
    first.multipleDisplayRecordIDs = {a, b};
    second.multipleDisplayRecordIDs = {b, a};
    first.varyByDisplay = {PaletteDisplayAttribute::size, PaletteDisplayAttribute::layer};
    second.varyByDisplay = {PaletteDisplayAttribute::layer, PaletteDisplayAttribute::size};
    // The first name uses a single code point for the accented letter, the second a plain e
    // followed by a combining accent. Their bytes differ but they are canonically equivalent, so
    // they must compare equal. Case still counts, as the edit to "work" shows.
    first.name = "Caf\u00E9";
    second.name = "Cafe\u0301";
    EXPECT_EQ(first, second);
}

TEST(PaletteConfigurationEquality, RemovedSingleTargetIsReplacedInIdentifierOrder) {
    struct Case {
        const char* lower;
        const char* higher;
    };
    // The first pair puts a digit against a letter, 9F before A0, and the second differs only in
    // the second digit, 0A before 0B. Together they pin down hexadecimal order from the first
    // digit on.
    const Case cases[] = {{"9F000000-0000-0000-0000-000000000000", "A0000000-0000-0000-0000-000000000000"},
                          {"0A000000-0000-0000-0000-000000000000", "0B000000-0000-0000-0000-000000000000"}};
    for (const Case& test : cases) {
        PaletteConfiguration c = palette();
        const Uuid single = c.singleDisplayRecordID;
        c.displayMode = PaletteDisplayMode::multipleDisplays;
        // The higher identifier is listed first, so picking the first one inserted would give the
        // wrong replacement.
        c.multipleDisplayRecordIDs = {uuid(test.higher), single, uuid(test.lower)};
        c.removeDisplay(single);
        EXPECT_EQ(c.singleDisplayRecordID, uuid(test.lower));

        // Removing a display that is not the single target leaves the target as it is.
        c.removeDisplay(uuid(test.higher));
        EXPECT_EQ(c.singleDisplayRecordID, uuid(test.lower));
    }
}

} // namespace
} // namespace zelmar
