/*
 * Checks the section arithmetic of a palette, the defaults of a new one, the list of hidden
 * notification badges and the equality of Dock accessibility demands. Dividers split the items
 * into numbered sections starting at 1, so a palette has one more section than it has dividers.
 * The setters clamp a section number at once, while direct assignment to the fields leaves that to
 * clampSectionsToItems.
 */
#include <gtest/gtest.h>

#include "model/palettes/dock_accessibility_demand.h"
#include "model/palettes/palette_configuration.h"

namespace zelmar {
namespace {

const Uuid kDisplay = *Uuid::fromString("AAAAAAAA-0000-0000-0000-000000000001");

// The leading 1 keeps the id from being nil even for n = 0. Ids are distinct for n from 0 to 255,
// after which the last byte wraps.
Uuid itemID(int n) {
    return Uuid(Uuid::ByteArray{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(n)});
}

PaletteItem app(int n) {
    return PaletteItem::makeBareItem(itemID(n), PaletteItemKind(PaletteItemKind::app));
}

PaletteConfiguration threeSections() {
    PaletteConfiguration palette = PaletteConfiguration::makeNew("Sections", kDisplay);
    palette.items = {app(1), PaletteItem::makeDivider(itemID(2)), app(3), PaletteItem::makeDivider(itemID(4)), app(5)};
    return palette;
}

TEST(PaletteSections, CountAndClamps) {
    PaletteConfiguration palette = threeSections();
    EXPECT_EQ(palette.sectionCount(), 3);
    // A palette without items still has one section, so clamping has a valid number to land on.
    EXPECT_EQ(PaletteConfiguration::makeNew("Empty", kDisplay).sectionCount(), 1);
    palette.setMinimizedWindowSection(0);
    EXPECT_EQ(palette.minimizedWindowSection, 1);
    palette.setMinimizedWindowSection(7);
    EXPECT_EQ(palette.minimizedWindowSection, 3);
    // Clearing the value is not the same as choosing a section: the field stays empty and the
    // effective section falls back to 3, the last one.
    palette.setMinimizedWindowSection(std::nullopt);
    EXPECT_FALSE(palette.minimizedWindowSection);
    EXPECT_EQ(palette.effectiveMinimizedWindowSection(), 3);
    palette.setRunningApplicationSection(-4);
    EXPECT_EQ(palette.runningApplicationSection, 1);
}

TEST(PaletteSections, ClampingAfterItemsChange) {
    PaletteConfiguration palette = threeSections();
    // Assigned directly to get past the setter's clamp. The new items contain no divider and
    // repeat id 1, so two items and one section remain, and 3 becomes 1.
    palette.runningApplicationSection = 3;
    palette.items = {app(1), app(3), app(1)};
    palette.clampSectionsToItems();
    EXPECT_EQ(palette.items.size(), 2u);
    EXPECT_EQ(palette.runningApplicationSection, 1);
}

TEST(NewPalette, HasEveryDefault) {
    const PaletteConfiguration palette = PaletteConfiguration::makeNew(std::string(120, 'p'), kDisplay);
    EXPECT_EQ(palette.name, std::string(80, 'p'));
    EXPECT_FALSE(palette.id.isNil());
    EXPECT_NE(palette.id, PaletteConfiguration::makeNew("other", kDisplay).id);
    EXPECT_EQ(palette.targetDisplayRecordIDs(), std::set<Uuid>{kDisplay});
    EXPECT_EQ(palette.edge, PaletteEdge::bottom);
    EXPECT_EQ(palette.anchor, PaletteGrowthAnchor::center);
    EXPECT_EQ(palette.visibility, PaletteVisibility::show);
    EXPECT_EQ(palette.appearance, PaletteAppearance::defaultPreset());
    EXPECT_EQ(palette.varyByDisplay, defaultVaryingAttributes());
    EXPECT_TRUE(palette.items.empty());
    EXPECT_EQ(palette.schemaVersion, 2);
}

TEST(NotificationBadges, HiddenIdentifiersIgnoreLetterCase) {
    PaletteConfiguration palette = PaletteConfiguration::makeNew("Badges", kDisplay);
    palette.setHidesNotificationBadges(true, "com.Example.Mail");
    // A second spelling of a listed identifier adds nothing and leaves the first spelling in
    // place, and the empty identifier is ignored.
    palette.setHidesNotificationBadges(true, "COM.EXAMPLE.MAIL");
    palette.setHidesNotificationBadges(true, "");
    EXPECT_EQ(palette.hideNotificationBadgesForBundleIdentifiers, std::vector<std::string>{"com.Example.Mail"});
    EXPECT_TRUE(palette.hidesNotificationBadges("com.example.mail"));
    // Pushed straight into the list to create a duplicate that the setter would refuse. Switching
    // hiding off must remove both spellings.
    palette.hideNotificationBadgesForBundleIdentifiers.push_back("com.example.MAIL");
    palette.setHidesNotificationBadges(false, "Com.Example.Mail");
    EXPECT_TRUE(palette.hideNotificationBadgesForBundleIdentifiers.empty());
}

TEST(DockAccessibilityDemand, EqualFlagsAreEqual) {
    // The inner parentheses are needed because the preprocessor would otherwise split the macro's
    // arguments at the commas inside the braces.
    EXPECT_EQ((DockAccessibilityDemand{true, false}), (DockAccessibilityDemand{true, false}));
    EXPECT_NE((DockAccessibilityDemand{true, false}), (DockAccessibilityDemand{true, true}));
}

} // namespace
} // namespace zelmar
