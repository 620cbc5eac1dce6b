#include "model/templates/palette_preset.h"

namespace zelmar {

namespace {

using Preset = PalettePreset;
using AppliedPreset = PalettePreset::AppliedAppearancePreset;

void applyDisplayAndPlacementDefaults(PaletteConfiguration& c) {
    c.displayMode = PaletteDisplayMode::thisDisplay;
    c.multipleDisplayRecordIDs = {c.singleDisplayRecordID};
    c.varyByDisplay = defaultVaryingAttributes();
    c.displayConfigurations.clear();
    c.retainedStoredValues.displayConfigurations.clear();
    c.relativePlacement.reset();
    c.edge = PaletteEdge::bottom;
    c.anchor = PaletteGrowthAnchor::start;
    c.visibility = PaletteVisibility::show;
    c.autoHideDelayMilliseconds = 0;
    c.autoHideAnimationMilliseconds = 0;
    c.layer = PaletteLayer::floating;
    c.hideDuringGameMode = true;
    c.reserveSpaceInMacOS = false;
    c.dockConflictBehavior = PaletteDockConflictBehavior::none;
    c.dockConflictTrigger = PaletteDockConflictTrigger::sameDisplayEdge;
    c.ignorePaletteConflict = false;
    c.itemContextMenuIncludesPaletteSettings = false;
    c.itemContextMenuIncludesRemoveOutsideEditMode = false;
    c.appearance = PaletteAppearance::defaultPreset();
    c.showsMinimizedWindows = false;
    c.animatesMinimizedWindows = true;
    c.minimizedWindowAnimation.reset();
    c.minimizedWindowSection.reset();
}

void applyRunningApplicationDefaults(PaletteConfiguration& c, bool includesRunningApplications) {
    c.setIncludesRunningApplications(includesRunningApplications);
    c.hideKeepInPaletteContextMenuItem = false;
    c.setRunningApplicationSection(1);
    c.runningApplicationSortOrder = RunningApplicationSortOrder::name;
    c.reversesRunningApplicationSortOrder = false;
    c.setRunningApplicationLayoutStartPosition(1);
    c.collapsesGapsAroundCustomOrderedApplications = true;
    c.runningApplicationPositions.clear();
    c.retainedStoredValues.runningApplicationPositions.clear();
    c.showsRunningApplicationIndicators = true;
    c.showsRunningApplicationNotificationBadges = true;
    c.hideNotificationBadgesForBundleIdentifiers.clear();
    c.retainedStoredValues.hideNotificationBadgesForBundleIdentifiers.clear();
    c.showsHandoffActivities = false;
    c.showAppsRunningInBackground = true;
}

void applyClickDefaults(PaletteConfiguration& c) {
    c.folderContentsStyle = FolderContentsStyle::list;
    c.folderClickAction = FolderClickAction::showContents;
    c.folderRightClickAction = FolderClickAction::contextMenu;
    c.folderShiftClickAction = FolderClickAction::doNothing;
    c.folderOptionClickAction = FolderClickAction::doNothing;
    c.folderCommandClickAction = FolderClickAction::revealInFinder;
    c.folderCommandOptionClickAction = FolderClickAction::openInFinder;
    c.runningApplicationDisplayScope = RunningApplicationDisplayScope::all;
    c.runningApplicationClickAction = RunningApplicationClickAction::showAllWindows;
    c.runningApplicationShiftClickAction = RunningApplicationClickAction::activate;
    c.runningApplicationCommandClickAction = RunningApplicationClickAction::revealInFinder;
    c.runningApplicationOptionModifierAction = RunningApplicationClickAction::hidePrevious;
    c.runningApplicationFilterMode = RunningApplicationFilterMode::exclude;
    c.includedRunningApplicationBundleIdentifiers.clear();
    c.excludedRunningApplicationBundleIdentifiers.clear();
    c.retainedStoredValues.includedRunningApplicationBundleIdentifiers.clear();
    c.retainedStoredValues.excludedRunningApplicationBundleIdentifiers.clear();
}

// Items go in after every other field, so the sections are clamped to them; placements go last.
void assignItems(PaletteConfiguration& c, std::vector<PaletteItem> items) {
    c.items = std::move(items);
    c.retainedStoredValues.items.clear();
    c.clampSectionsToItems();
    c.placements.clear();
    c.retainedStoredValues.placements.clear();
}

void applyBaseChanges(PaletteConfiguration& c) {
    applyDisplayAndPlacementDefaults(c);
    applyRunningApplicationDefaults(c, false);
    applyClickDefaults(c);
    assignItems(c, {});
}

void applyAppSwitcherChanges(PaletteConfiguration& c) {
    applyDisplayAndPlacementDefaults(c);
    applyRunningApplicationDefaults(c, true);
    c.showsRunningApplicationIndicators = false;
    applyClickDefaults(c);
    assignItems(c, {});
}

void applyDockChanges(PaletteConfiguration& c) {
    applyDisplayAndPlacementDefaults(c);
    c.anchor = PaletteGrowthAnchor::center;
    c.showsMinimizedWindows = true;
    applyRunningApplicationDefaults(c, true);
    c.runningApplicationSortOrder = RunningApplicationSortOrder::launchOrder;
    c.showsHandoffActivities = true;
    applyClickDefaults(c);
    c.runningApplicationClickAction = RunningApplicationClickAction::reopenAndShowAll;
    PaletteItem finder = PaletteItem::makeBareItem(Uuid::random(), PaletteItemKind::app);
    finder.path = "/System/Library/CoreServices/Finder.app";
    assignItems(c,
                {std::move(finder), PaletteItem::makeDivider(Uuid::random()), PaletteItem::makeTrash(Uuid::random())});
}

Preset dockVariant(Preset::ID id, std::string_view name) {
    Preset preset = Preset::dock();
    preset.id = id;
    preset.name = name;
    return preset;
}

} // namespace

PaletteAppearance PalettePreset::appearance(const PaletteAppearance& configured, double dockTileSize) const {
    switch (appearancePreset) {
    case AppliedPreset::configuredAppearance:
        return configured;
    case AppliedPreset::defaultAppearancePreset:
        return PaletteAppearance::defaultPreset();
    case AppliedPreset::appSwitcherAppearancePreset:
        return PaletteAppearance::appSwitcherPreset();
    case AppliedPreset::dockAppearancePreset:
        break;
    }
    return PaletteAppearance::dockPreset(dockTileSize);
}

const PalettePreset& PalettePreset::empty() {
    static const Preset preset{ID::empty,
                               "Empty",
                               "Palette",
                               {PaletteEdge::bottom, PaletteAnchor::cornerMin},
                               AppliedPreset::defaultAppearancePreset,
                               applyBaseChanges};
    return preset;
}

const PalettePreset& PalettePreset::appSwitcher() {
    static const Preset preset{ID::appSwitcher,
                               "App Switcher",
                               "App Switcher",
                               {PaletteEdge::right, PaletteAnchor::cornerMax},
                               AppliedPreset::appSwitcherAppearancePreset,
                               applyAppSwitcherChanges};
    return preset;
}

const PalettePreset& PalettePreset::dock() {
    static const Preset preset{ID::dock,
                               "Dock",
                               "Dock",
                               {PaletteEdge::bottom, PaletteAnchor::center},
                               AppliedPreset::dockAppearancePreset,
                               applyDockChanges};
    return preset;
}

const PalettePreset& PalettePreset::dockCopyFromMacOS() {
    static const Preset preset = dockVariant(ID::dockCopyFromMacOS, "Dock (Copy macOS)");
    return preset;
}

const PalettePreset& PalettePreset::dockReplaceMacOSDock() {
    static const Preset preset = [] {
        Preset replacing = dockVariant(ID::dockReplaceMacOSDock, "Dock (Replace macOS)");
        replacing.configurationChanges = [dockChanges = replacing.configurationChanges](PaletteConfiguration& c) {
            dockChanges(c);
            c.reserveSpaceInMacOS = true;
        };
        return replacing;
    }();
    return preset;
}

std::vector<PalettePreset> PalettePreset::all() {
    return {empty(), appSwitcher(), dock(), dockCopyFromMacOS(), dockReplaceMacOSDock()};
}

} // namespace zelmar
