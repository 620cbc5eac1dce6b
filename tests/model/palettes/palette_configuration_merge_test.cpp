/*
 * Checks how an edit made to one display's view of a palette is folded back into the stored
 * palette. The fixture's helper resolves the stored palette for a display, changes a copy and
 * merges both, so the merge can tell changed fields from untouched ones. A change to an attribute
 * that varies by display stays with the edited display, while a shared one reaches the palette
 * itself. Limits on names, sizes, sections and timings are applied during the merge. Some tests
 * therefore set varyByDisplay first, because icon size varies by display in a new palette.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "model/palettes/palette_configuration.h"
#include "support/uuids.h"

namespace zelmar {
namespace {

using test_support::uuidNumber;

// The result is dereferenced unchecked during static initialization, so the text must stay a
// well-formed UUID.
const Uuid kA = *Uuid::fromString("AAAAAAAA-0000-0000-0000-000000000001");
const Uuid kB = *Uuid::fromString("BBBBBBBB-0000-0000-0000-000000000002");

// The id depends on n alone, so two calls with the same n give items that count as duplicates.
PaletteItem app(int n) {
    PaletteItem item = PaletteItem::makeBareItem(uuidNumber(n), PaletteItemKind(PaletteItemKind::app));
    item.path = "/Applications/App" + std::to_string(n) + ".app";
    return item;
}

struct MergeFixture : testing::Test {
    PaletteConfiguration stored = PaletteConfiguration::makeNew("Merge", kA);

    // Edits the effective configuration on `display` and merges it back.
    template <typename Edit> void edit(const Uuid& display, Edit change) {
        // Resolving first gives the merge a baseline with this display's own values in it. A field
        // equal in both copies counts as unedited.
        const PaletteConfiguration baseline = stored.resolvedForDisplay(display);
        PaletteConfiguration edited = baseline;
        change(edited);
        stored.mergingEdits(baseline, edited, display);
    }
};

// Even an edit that changes nothing brings the icon size from 500 down to 256, drops the stored
// placements and creates an entry for the display.
TEST_F(MergeFixture, AnEmptyEditOnlyClampsAndGainsAnEntry) {
    stored.varyByDisplay = {PaletteDisplayAttribute::size};
    stored.placements = {{ResolutionKey(800, 600, 1), PalettePlacement{}}};
    stored.appearance.iconSize = 500;
    PaletteConfiguration expected = stored;
    edit(kB, [](PaletteConfiguration&) {});
    EXPECT_EQ(stored.appearance.iconSize, 256);
    EXPECT_TRUE(stored.placements.empty());
    EXPECT_TRUE(stored.displayConfigurations.contains(PaletteConfiguration::displayKey(kB)));
    // Putting back the three fields that may change lets the comparison prove that the rest of the
    // palette stayed as it was.
    stored.appearance.iconSize = expected.appearance.iconSize;
    stored.placements = expected.placements;
    stored.displayConfigurations = expected.displayConfigurations;
    EXPECT_EQ(stored, expected);
}

TEST_F(MergeFixture, NamesAreCutAndEditsElsewhereSurvive) {
    edit(kA, [](PaletteConfiguration& p) { p.name = std::string(100, 'x'); });
    EXPECT_EQ(stored.name, std::string(80, 'x'));

    // The helper does not fit here, because the rename has to fall between taking the baseline and
    // merging. The edited copy still carries the old name, but so does the baseline, so the newer
    // name survives.
    const PaletteConfiguration baseline = stored.resolvedForDisplay(kA);
    stored.name = "Renamed meanwhile";
    PaletteConfiguration edited = baseline;
    edited.ignorePaletteConflict = true;
    stored.mergingEdits(baseline, edited, kA);
    EXPECT_EQ(stored.name, "Renamed meanwhile");
    EXPECT_TRUE(stored.ignorePaletteConflict);
}

TEST_F(MergeFixture, IncludingRunningApplicationsCarriesHandoffUnlessSetExplicitly) {
    edit(kA, [](PaletteConfiguration& p) { p.includesRunningApplications = true; });
    EXPECT_TRUE(stored.showsHandoffActivities);
    stored = PaletteConfiguration::makeNew("Merge", kA);
    // Handoff starts at true so that the false below differs from the baseline and counts as an
    // explicit choice.
    stored.showsHandoffActivities = true;
    edit(kA, [](PaletteConfiguration& p) {
        p.includesRunningApplications = true;
        p.showsHandoffActivities = false;
    });
    EXPECT_TRUE(stored.includesRunningApplications);
    EXPECT_FALSE(stored.showsHandoffActivities);
}

TEST_F(MergeFixture, SectionsClampToTheEditedItems) {
    stored.items = {app(1), PaletteItem::makeDivider(uuidNumber(2)), app(3), PaletteItem::makeDivider(uuidNumber(4)),
                    app(5)};
    stored.runningApplicationSection = 3;
    stored.minimizedWindowSection = 3;
    // Index 3 is the second divider. The four items left have one divider and so two sections,
    // which pulls both section numbers from 3 to 2.
    edit(kA, [](PaletteConfiguration& p) { p.items.erase(p.items.begin() + 3); });
    EXPECT_EQ(stored.items.size(), 4u);
    EXPECT_EQ(stored.runningApplicationSection, 2);
    EXPECT_EQ(stored.minimizedWindowSection, 2);

    stored.minimizedWindowSection.reset();
    // The repeated id leaves one item and one section, so 2 becomes 1. An unset minimized section
    // stays unset instead of being clamped to a number.
    edit(kA, [](PaletteConfiguration& p) { p.items = {app(1), app(1)}; });
    EXPECT_EQ(stored.items.size(), 1u);
    EXPECT_EQ(stored.runningApplicationSection, 1);
    EXPECT_FALSE(stored.minimizedWindowSection);
}

TEST_F(MergeFixture, VaryingSizeReachesOnlyTheEditedDisplay) {
    edit(kA, [](PaletteConfiguration& p) { p.appearance.iconSize = 40; });
    EXPECT_EQ(stored.resolvedForDisplay(kA).appearance.iconSize, 40);
    EXPECT_EQ(stored.resolvedForDisplay(kB).appearance.iconSize, 64);
    EXPECT_EQ(stored.appearance.iconSize, 64);
}

TEST_F(MergeFixture, SharedSizeReachesEveryDisplayAndClearsOverrides) {
    edit(kB, [](PaletteConfiguration& p) { p.appearance.iconSize = 40; });
    // Size becomes shared while the entry for kB still holds its own 40. The next edit must
    // replace that value as well as the override mark.
    stored.varyByDisplay.erase(PaletteDisplayAttribute::size);
    edit(kA, [](PaletteConfiguration& p) { p.appearance.iconSize = 96; });
    EXPECT_EQ(stored.appearance.iconSize, 96);
    const auto& onB = stored.displayConfigurations.at(PaletteConfiguration::displayKey(kB));
    EXPECT_FALSE(onB.overriddenFields.contains(PaletteDisplayField::iconSize));
    EXPECT_EQ(onB.overrides.iconSize, 96);
    // Letting size vary again would bring back a stale 40 if the shared edit had left it in the
    // entry.
    stored.varyByDisplay.insert(PaletteDisplayAttribute::size);
    EXPECT_EQ(stored.resolvedForDisplay(kB).appearance.iconSize, 96);
}

TEST_F(MergeFixture, MovingASharedPositionDropsEveryCache) {
    stored.varyByDisplay = {};
    // The entry for kB gets a cached shared position by hand, so the loop below can show that an
    // edit made on kA clears it too.
    PaletteDisplayConfiguration entry =
        PaletteDisplayConfiguration::withOverriddenAttributes(stored.displaySettings(), stored.varyByDisplay);
    entry.sharedPosition = PaletteDisplayConfiguration::SharedPosition{};
    stored.displayConfigurations.emplace(PaletteConfiguration::displayKey(kB), entry);
    edit(kA, [](PaletteConfiguration& p) { p.edge = PaletteEdge::left; });
    EXPECT_EQ(stored.edge, PaletteEdge::left);
    for (const auto& [key, configuration] : stored.displayConfigurations) {
        EXPECT_FALSE(configuration.sharedPosition) << key;
    }
}

TEST_F(MergeFixture, AppearanceValuesAreClampedOnTheWayIn) {
    edit(kA, [](PaletteConfiguration& p) {
        p.appearance.magnificationAmount = 0;
        p.appearance.nameLineLimit = 9;
        // Comparisons with NaN are false, so a plain range clamp would let it through. The merge
        // stores 8 instead.
        p.appearance.margin = std::nan("");
        p.runningApplicationLayoutStartPosition = 0;
    });
    EXPECT_EQ(stored.appearance.magnificationAmount, 0.01);
    EXPECT_EQ(stored.appearance.nameLineLimit, 5);
    EXPECT_EQ(stored.appearance.margin, 8);
    EXPECT_EQ(stored.runningApplicationLayoutStartPosition, 1);
    edit(kA, [](PaletteConfiguration& p) { p.appearance.magnificationAmount = 2; });
    EXPECT_EQ(stored.appearance.magnificationAmount, 1);
}

TEST_F(MergeFixture, AutoHideTimingsBelowZeroBecomeZero) {
    // With nothing varying by display, the edit reaches the palette's own delay, which is the
    // field checked below.
    stored.varyByDisplay = {};
    edit(kA, [](PaletteConfiguration& p) { p.autoHideDelayMilliseconds = -40; });
    EXPECT_EQ(stored.autoHideDelayMilliseconds, 0);
    edit(kA, [](PaletteConfiguration& p) { p.autoHideDelayMilliseconds = 250; });
    EXPECT_EQ(stored.autoHideDelayMilliseconds, 250);
}

} // namespace
} // namespace zelmar
