/*
 * Builds the presets from change functions that stack: a reset to the defaults, then the
 * departures common to all, then those of the app switcher or the Dock. The reset replaces the
 * whole configuration, so a function must call the one beneath it before setting its own fields,
 * or they are lost. The two Dock variants start as copies of the `dock` preset, and the replacing
 * one wraps the copied function to add a field. The final look is chosen separately, by
 * `appearance`.
 */
#include "model/templates/palette_preset.h"

namespace zelmar {

namespace {

using Preset = PalettePreset;
using AppliedPreset = PalettePreset::AppliedAppearancePreset;

// Every field at its default but the palette's identity, name and display and the saved claim
// data, which the new palette keeps.
void resetKeepingIdentity(PaletteConfiguration& c) {
    // Starting from a fresh object means a field added to the configuration later is reset without
    // a change here; only one that must survive needs its own line.
    PaletteConfiguration fresh;
    fresh.id = c.id;
    fresh.name = std::move(c.name);
    fresh.schemaVersion = c.schemaVersion;
    fresh.singleDisplayRecordID = c.singleDisplayRecordID;
    // The list shrinks to the single display record: a palette with record A and the list {A, B}
    // ends up with {A}.
    fresh.multipleDisplayRecordIDs = {c.singleDisplayRecordID};
    fresh.runningApplicationClaimMetadata = std::move(c.runningApplicationClaimMetadata);
    fresh.deferredRunningApplicationClaimExclusions = std::move(c.deferredRunningApplicationClaimExclusions);
    // The moves above leave parts of `c` emptied, which does no harm because all of it is replaced
    // here.
    c = std::move(fresh);
}

// Where every preset departs from the defaults.
void applyBaseChanges(PaletteConfiguration& c) {
    resetKeepingIdentity(c);
    c.anchor = PaletteGrowthAnchor::start;
    c.itemContextMenuIncludesPaletteSettings = false;
    c.itemContextMenuIncludesRemoveOutsideEditMode = false;
    // The App Switcher and Dock presets pass through here too, so their own look arrives only when
    // the caller applies `appearance` afterwards.
    c.appearance = PaletteAppearance::defaultPreset();
    c.collapsesGapsAroundCustomOrderedApplications = true;
}

void applyAppSwitcherChanges(PaletteConfiguration& c) {
    applyBaseChanges(c);
    c.includesRunningApplications = true;
    c.showsRunningApplicationIndicators = false;
}

void applyDockChanges(PaletteConfiguration& c) {
    applyBaseChanges(c);
    // Overrides the start anchor that the base changes have just set.
    c.anchor = PaletteGrowthAnchor::center;
    c.showsMinimizedWindows = true;
    c.includesRunningApplications = true;
    c.runningApplicationSortOrder = RunningApplicationSortOrder::launchOrder;
    c.showsHandoffActivities = true;
    c.runningApplicationClickAction = RunningApplicationClickAction::reopenAndShowAll;
    // The identifiers are drawn anew at each run, so two palettes made from this preset do not
    // share item identifiers.
    PaletteItem finder = PaletteItem::makeBareItem(Uuid::random(), PaletteItemKind::app);
    finder.path = "/System/Library/CoreServices/Finder.app";
    c.items = {std::move(finder), PaletteItem::makeDivider(Uuid::random()), PaletteItem::makeTrash(Uuid::random())};
    // Has to follow the assignment of the items, since it fits the sections to them.
    c.clampSectionsToItems();
}

Preset dockVariant(Preset::ID id, std::string_view name) {
    // Works on a copy, as the shared Dock preset is constant. Only the identifier and the picker
    // title change, so a variant's palette is still named "Dock" by default and keeps the bottom
    // centre location.
    Preset preset = Preset::dock();
    preset.id = id;
    preset.name = name;
    return preset;
}

} // namespace

// `configured` matters only to configuredAppearance and `dockTileSize` only to the Dock
// appearance; the other cases ignore both.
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
    // The values follow the declaration order of the fields: "Empty" is the title in the picker,
    // "Palette" the name a new palette starts from.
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
        // The capture takes its own copy of the Dock changes before the member is overwritten.
        // Reading the member through a reference instead would make the function call itself.
        replacing.configurationChanges = [dockChanges = replacing.configurationChanges](PaletteConfiguration& c) {
            dockChanges(c);
            // Set after the Dock changes, whose reset would otherwise return it to its default.
            c.reserveSpaceInMacOS = true;
        };
        return replacing;
    }();
    return preset;
}

std::vector<PalettePreset> PalettePreset::all() {
    // The vector holds copies, so changing an entry does not affect the shared presets.
    return {empty(), appSwitcher(), dock(), dockCopyFromMacOS(), dockReplaceMacOSDock()};
}

} // namespace zelmar
