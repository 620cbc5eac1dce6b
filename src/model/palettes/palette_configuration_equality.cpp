/*
 * Compares two palettes field by field, the name by canonical text equality and the rest through a
 * tuple of references. The values kept aside at reading take part too, so palettes that differ
 * only there are not equal.
 */
#include <tuple>

#include "foundation/text/text.h"
#include "model/palettes/palette_configuration.h"

namespace zelmar {

namespace {

// Every field but the name, which compares canonically. A new field must be added here, or the
// store would not notice its changes; the size check below catches most additions.
auto fieldsButName(const PaletteConfiguration& c) {
    // std::tie holds references, so no field is copied, and the tuple must not outlive the palette
    // it was made from.
    return std::tie(
        c.id, c.schemaVersion, c.singleDisplayRecordID, c.displayMode, c.multipleDisplayRecordIDs, c.varyByDisplay,
        c.displayConfigurations, c.relativePlacement, c.edge, c.anchor, c.visibility, c.autoHideDelayMilliseconds,
        c.autoHideAnimationMilliseconds, c.dockConflictBehavior, c.dockConflictTrigger, c.ignorePaletteConflict,
        c.layer, c.hideDuringGameMode, c.reserveSpaceInMacOS, c.itemContextMenuIncludesPaletteSettings,
        c.itemContextMenuIncludesRemoveOutsideEditMode, c.appearance, c.showsMinimizedWindows,
        c.animatesMinimizedWindows, c.minimizedWindowAnimation, c.minimizedWindowSection, c.includesRunningApplications,
        c.hideKeepInPaletteContextMenuItem, c.runningApplicationSection, c.runningApplicationSortOrder,
        c.reversesRunningApplicationSortOrder, c.runningApplicationLayoutStartPosition,
        c.collapsesGapsAroundCustomOrderedApplications, c.runningApplicationPositions,
        c.runningApplicationClaimMetadata, c.deferredRunningApplicationClaimExclusions,
        c.showsRunningApplicationIndicators, c.showsRunningApplicationNotificationBadges,
        c.hideNotificationBadgesForBundleIdentifiers, c.showsHandoffActivities, c.showAppsRunningInBackground,
        c.folderContentsStyle, c.folderClickAction, c.folderRightClickAction, c.folderShiftClickAction,
        c.folderOptionClickAction, c.folderCommandClickAction, c.folderCommandOptionClickAction,
        c.runningApplicationDisplayScope, c.runningApplicationClickAction, c.runningApplicationShiftClickAction,
        c.runningApplicationCommandClickAction, c.runningApplicationOptionModifierAction,
        c.runningApplicationFilterMode, c.includedRunningApplicationBundleIdentifiers,
        c.excludedRunningApplicationBundleIdentifiers, c.items, c.placements, c.retainedStoredValues);
}

// The number depends on the sizes of the member types, so another platform or standard library can
// trip this check without a new field. A small field that fits into existing padding leaves the
// size unchanged. When the check fires, extend the tuple before updating the number.
static_assert(sizeof(PaletteConfiguration) == 1144, "a field of PaletteConfiguration is missing from its equality");

} // namespace

// The plain comparison settles identical names cheaply. canonicallyEqual then accepts names that
// differ only in encoding, such as an accented letter stored as one code point or as two.
bool PaletteConfiguration::operator==(const PaletteConfiguration& other) const {
    return (name == other.name || canonicallyEqual(name, other.name)) && fieldsButName(*this) == fieldsButName(other);
}

} // namespace zelmar
