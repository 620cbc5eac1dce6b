/*
 * Pins down the defaults of the palette settings and the rules that keep section numbers and
 * hidden-badge identifiers in order. Sections are counted from 1 and come from the dividers in the
 * item list, so whether a section number is valid depends on the current items. The setters clamp
 * on assignment, but the fields can also be written directly; after that, or after replacing the
 * items, clampSectionsToItems brings the running application section back into range. Badge
 * identifiers are matched without regard to letter case.
 */
#include "model/palettes/palette_settings.h"
#include "support/uuids.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using test_support::uuidNumber;

// The id follows from n, so calling app(1) twice gives two items with the same id, which the
// clamping test below relies on.
PaletteItem app(int n) {
    return PaletteItem::makeBareItem(uuidNumber(n), PaletteItemKind(PaletteItemKind::app));
}

// Two dividers split the three applications into sections 1, 2 and 3, one application in each.
PaletteSettings threeSections() {
    PaletteSettings settings;
    settings.items = {app(1), PaletteItem::makeDivider(uuidNumber(2)), app(3), PaletteItem::makeDivider(uuidNumber(4)),
                      app(5)};
    return settings;
}

TEST(PaletteSettings, EveryFieldStartsAtItsDefault) {
    const PaletteSettings settings;
    EXPECT_EQ(settings.varyByDisplay, defaultVaryingAttributes());
    EXPECT_EQ(settings.anchor, PaletteGrowthAnchor::center);
    EXPECT_EQ(settings.visibility, PaletteVisibility::show);
    EXPECT_EQ(settings.autoHideDelayMilliseconds, 0);
    EXPECT_EQ(settings.autoHideAnimationMilliseconds, 0);
    EXPECT_EQ(settings.dockConflictBehavior, PaletteDockConflictBehavior::none);
    EXPECT_EQ(settings.dockConflictTrigger, PaletteDockConflictTrigger::sameDisplayEdge);
    EXPECT_FALSE(settings.ignorePaletteConflict);
    EXPECT_EQ(settings.layer, PaletteLayer::floating);
    EXPECT_TRUE(settings.hideDuringGameMode);
    EXPECT_FALSE(settings.reserveSpaceInMacOS);
    EXPECT_TRUE(settings.itemContextMenuIncludesPaletteSettings);
    EXPECT_TRUE(settings.itemContextMenuIncludesRemoveOutsideEditMode);
    EXPECT_EQ(settings.appearance, PaletteAppearance{});
    EXPECT_FALSE(settings.showsMinimizedWindows);
    EXPECT_TRUE(settings.animatesMinimizedWindows);
    // For these optional fields EXPECT_FALSE checks that no value is set, which differs from
    // holding a false or zero value.
    EXPECT_FALSE(settings.minimizedWindowAnimation);
    EXPECT_FALSE(settings.minimizedWindowSection);
    EXPECT_FALSE(settings.includesRunningApplications);
    EXPECT_FALSE(settings.hideKeepInPaletteContextMenuItem);
    // Valid even for the empty default item list, since a palette without dividers still has one
    // section.
    EXPECT_EQ(settings.runningApplicationSection, 1);
    EXPECT_EQ(settings.runningApplicationSortOrder, RunningApplicationSortOrder::name);
    EXPECT_FALSE(settings.reversesRunningApplicationSortOrder);
    EXPECT_EQ(settings.runningApplicationLayoutStartPosition, 1);
    EXPECT_FALSE(settings.collapsesGapsAroundCustomOrderedApplications);
    EXPECT_TRUE(settings.runningApplicationPositions.empty());
    EXPECT_TRUE(settings.runningApplicationClaimMetadata.empty());
    EXPECT_TRUE(settings.deferredRunningApplicationClaimExclusions.empty());
    EXPECT_TRUE(settings.showsRunningApplicationIndicators);
    EXPECT_TRUE(settings.showsRunningApplicationNotificationBadges);
    EXPECT_TRUE(settings.hideNotificationBadgesForBundleIdentifiers.empty());
    EXPECT_FALSE(settings.showsHandoffActivities);
    EXPECT_TRUE(settings.showAppsRunningInBackground);
    EXPECT_EQ(settings.folderContentsStyle, FolderContentsStyle::list);
    EXPECT_EQ(settings.folderClickAction, FolderClickAction::showContents);
    EXPECT_EQ(settings.folderRightClickAction, FolderClickAction::contextMenu);
    EXPECT_EQ(settings.folderShiftClickAction, FolderClickAction::doNothing);
    EXPECT_EQ(settings.folderOptionClickAction, FolderClickAction::doNothing);
    EXPECT_EQ(settings.folderCommandClickAction, FolderClickAction::revealInFinder);
    EXPECT_EQ(settings.folderCommandOptionClickAction, FolderClickAction::openInFinder);
    EXPECT_EQ(settings.runningApplicationDisplayScope, RunningApplicationDisplayScope::all);
    EXPECT_EQ(settings.runningApplicationClickAction, RunningApplicationClickAction::showAllWindows);
    EXPECT_EQ(settings.runningApplicationShiftClickAction, RunningApplicationClickAction::activate);
    EXPECT_EQ(settings.runningApplicationCommandClickAction, RunningApplicationClickAction::revealInFinder);
    EXPECT_EQ(settings.runningApplicationOptionModifierAction, RunningApplicationClickAction::hidePrevious);
    EXPECT_EQ(settings.runningApplicationFilterMode, RunningApplicationFilterMode::exclude);
    EXPECT_TRUE(settings.includedRunningApplicationBundleIdentifiers.empty());
    EXPECT_TRUE(settings.excludedRunningApplicationBundleIdentifiers.empty());
    EXPECT_TRUE(settings.items.empty());
}

TEST(PaletteSections, CountAndClamps) {
    PaletteSettings settings = threeSections();
    EXPECT_EQ(settings.sectionCount(), 3);
    EXPECT_EQ(PaletteSettings{}.sectionCount(), 1);
    // Out-of-range numbers move to the nearest end: 0 becomes 1, and 7 becomes 3, the section
    // count.
    settings.setMinimizedWindowSection(0);
    EXPECT_EQ(settings.minimizedWindowSection, 1);
    settings.setMinimizedWindowSection(7);
    EXPECT_EQ(settings.minimizedWindowSection, 3);
    settings.setMinimizedWindowSection(std::nullopt);
    EXPECT_FALSE(settings.minimizedWindowSection);
    // Unset stays unset in the field; the effective value falls back to the last section, 3 here.
    EXPECT_EQ(settings.effectiveMinimizedWindowSection(), 3);
    settings.setRunningApplicationSection(-4);
    EXPECT_EQ(settings.runningApplicationSection, 1);
}

TEST(PaletteSections, ClampingAfterItemsChange) {
    PaletteSettings settings = threeSections();
    settings.runningApplicationSection = 3;
    // Assigning the fields directly skips the setters, so section 3 is out of range once the
    // dividers are gone, until the clamp is called.
    settings.items = {app(1), app(3), app(1)};
    settings.clampSectionsToItems();
    // The clamp also removes the repeated app(1), taking three items to two. With no divider left
    // there is one section, so 3 becomes 1.
    EXPECT_EQ(settings.items.size(), 2u);
    EXPECT_EQ(settings.runningApplicationSection, 1);
}

TEST(NotificationBadges, HiddenIdentifiersIgnoreLetterCase) {
    PaletteSettings settings;
    settings.setHidesNotificationBadges(true, "com.Example.Mail");
    settings.setHidesNotificationBadges(true, "COM.EXAMPLE.MAIL");
    settings.setHidesNotificationBadges(true, "");
    // The first spelling is kept, the second counts as the same identifier, and the empty string
    // is ignored.
    EXPECT_EQ(settings.hideNotificationBadgesForBundleIdentifiers, std::vector<std::string>{"com.Example.Mail"});
    EXPECT_TRUE(settings.hidesNotificationBadges("com.example.mail"));
    // Pushed in directly because the setter does not add a second spelling. Turning hiding off
    // then has to remove both matches, not just the first.
    settings.hideNotificationBadgesForBundleIdentifiers.push_back("com.example.MAIL");
    settings.setHidesNotificationBadges(false, "Com.Example.Mail");
    EXPECT_TRUE(settings.hideNotificationBadgesForBundleIdentifiers.empty());
}

} // namespace
} // namespace zelmar
