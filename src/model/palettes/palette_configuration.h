#pragma once

// PaletteConfiguration: the stored record of one palette: identity and name, the displays it shows
// on and its per-display overrides, placement, visibility, Dock and palette conflicts, layer,
// appearance, minimized windows, running applications and their fixed positions, folder and
// application click actions, and its pinned items.
//
// A plain value; copies are independent. Equality compares every field, the name under Unicode
// canonical equivalence.
//
// Reading (`decode`) is lenient: "id", "name", the display of the record's version ("displayRecordID"
// in version 1, "singleDisplayRecordID" in version 2) and a present "schemaVersion" are required;
// every other value falls back to its default, with a storage line or silently as each field's
// rule says, and values are repaired after reading (name cut to 80 characters, sections clamped,
// positions and lists normalized, repeated item identifiers dropped). Any version other than 1
// and 2 is refused. After reading `schemaVersion` is 2.
//
// Lists and dictionaries whose elements are otherwise silently lost (items, fixed positions,
// bundle-identifier lists, placements) and the per-display overrides are read element by element:
// an unreadable element is logged and kept in `retainedStoredValues`, and `encode` writes it back,
// so a value written by a newer version survives this version's read and write.
//
// The operations below keep the record's invariants; each group lives in its own source file.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "foundation/coding/keyed_decoder.h"
#include "foundation/coding/keyed_encoder.h"
#include "foundation/coding/retained_elements.h"
#include "foundation/uuid.h"
#include "model/applications/application_grouping_identifier.h"
#include "model/applications/saved_application_descriptor.h"
#include "model/items/folder_contents_settings.h"
#include "model/items/palette_item.h"
#include "model/palettes/lenient_collections.h"
#include "model/palettes/minimized_window_animation.h"
#include "model/palettes/palette_appearance.h"
#include "model/palettes/palette_presentation_item.h"
#include "model/placement/palette_display_configuration.h"
#include "model/placement/palette_display_settings.h"
#include "model/placement/palette_enumerations.h"
#include "model/placement/palette_placement.h"
#include "model/placement/palette_position_settings.h"
#include "model/placement/running_application_behavior.h"

namespace zelmar {

inline constexpr std::size_t kPaletteNameLimit = 80;
inline constexpr std::int64_t kPaletteSchemaVersion = 2;

using DisplayConfigurations = std::map<std::string, PaletteDisplayConfiguration>;
using ClaimMetadata = std::map<std::string, SavedApplicationDescriptor>;
using ClaimExclusions = std::map<std::string, std::set<std::string>>;

struct PaletteConfiguration {
    // Stored elements this version could not read, kept to be written back unchanged.
    struct RetainedStoredValues {
        RetainedEntries displayConfigurations;
        RetainedEntries runningApplicationPositions;
        RetainedElements hideNotificationBadgesForBundleIdentifiers;
        RetainedElements includedRunningApplicationBundleIdentifiers;
        RetainedElements excludedRunningApplicationBundleIdentifiers;
        RetainedElements items;
        RetainedEntries placements;

        bool operator==(const RetainedStoredValues&) const = default;
    };

    Uuid id;
    std::string name;
    std::int64_t schemaVersion = kPaletteSchemaVersion;
    Uuid singleDisplayRecordID;
    PaletteDisplayMode displayMode = PaletteDisplayMode::thisDisplay;
    std::set<Uuid> multipleDisplayRecordIDs;
    PaletteDisplayAttributes varyByDisplay = defaultVaryingAttributes();
    DisplayConfigurations displayConfigurations;
    std::optional<PaletteRelativePlacement> relativePlacement;
    PaletteEdge edge = PaletteEdge::bottom;
    PaletteGrowthAnchor anchor = PaletteGrowthAnchor::center;
    PaletteVisibility visibility = PaletteVisibility::show;
    std::int64_t autoHideDelayMilliseconds = 0;
    std::int64_t autoHideAnimationMilliseconds = 0;
    PaletteDockConflictBehavior dockConflictBehavior = PaletteDockConflictBehavior::none;
    PaletteDockConflictTrigger dockConflictTrigger = PaletteDockConflictTrigger::sameDisplayEdge;
    bool ignorePaletteConflict = false;
    PaletteLayer layer = PaletteLayer::floating;
    bool hideDuringGameMode = true;
    bool reserveSpaceInMacOS = false;
    bool itemContextMenuIncludesPaletteSettings = true;
    bool itemContextMenuIncludesRemoveOutsideEditMode = true;
    PaletteAppearance appearance;
    bool showsMinimizedWindows = false;
    bool animatesMinimizedWindows = true;
    std::optional<MinimizedWindowAnimation> minimizedWindowAnimation;
    std::optional<std::int64_t> minimizedWindowSection;
    bool includesRunningApplications = false;
    bool hideKeepInPaletteContextMenuItem = false;
    std::int64_t runningApplicationSection = 1;
    RunningApplicationSortOrder runningApplicationSortOrder = RunningApplicationSortOrder::name;
    bool reversesRunningApplicationSortOrder = false;
    std::int64_t runningApplicationLayoutStartPosition = 1;
    bool collapsesGapsAroundCustomOrderedApplications = false;
    ApplicationPositions runningApplicationPositions;
    ClaimMetadata runningApplicationClaimMetadata;
    ClaimExclusions deferredRunningApplicationClaimExclusions;
    bool showsRunningApplicationIndicators = true;
    bool showsRunningApplicationNotificationBadges = true;
    std::vector<std::string> hideNotificationBadgesForBundleIdentifiers;
    bool showsHandoffActivities = false;
    bool showAppsRunningInBackground = true;
    FolderContentsStyle folderContentsStyle = FolderContentsStyle::list;
    FolderClickAction folderClickAction = FolderClickAction::showContents;
    FolderClickAction folderRightClickAction = FolderClickAction::contextMenu;
    FolderClickAction folderShiftClickAction = FolderClickAction::doNothing;
    FolderClickAction folderOptionClickAction = FolderClickAction::doNothing;
    FolderClickAction folderCommandClickAction = FolderClickAction::revealInFinder;
    FolderClickAction folderCommandOptionClickAction = FolderClickAction::openInFinder;
    RunningApplicationDisplayScope runningApplicationDisplayScope = RunningApplicationDisplayScope::all;
    RunningApplicationClickAction runningApplicationClickAction = RunningApplicationClickAction::showAllWindows;
    RunningApplicationClickAction runningApplicationShiftClickAction = RunningApplicationClickAction::activate;
    RunningApplicationClickAction runningApplicationCommandClickAction = RunningApplicationClickAction::revealInFinder;
    RunningApplicationClickAction runningApplicationOptionModifierAction = RunningApplicationClickAction::hidePrevious;
    RunningApplicationFilterMode runningApplicationFilterMode = RunningApplicationFilterMode::exclude;
    std::vector<std::string> includedRunningApplicationBundleIdentifiers;
    std::vector<std::string> excludedRunningApplicationBundleIdentifiers;
    std::vector<PaletteItem> items;
    PalettePlacements placements;

    RetainedStoredValues retainedStoredValues;

    // The key of a display record in `displayConfigurations`: its canonical upper-case text.
    static std::string displayKey(const Uuid& displayRecordID) { return displayRecordID.uuidString(); }

    // Stored form.
    static PaletteConfiguration decode(KeyedDecoder& decoder);
    void encode(KeyedEncoder& encoder) const;

    // Display targeting and per-display resolution.
    std::set<Uuid> targetDisplayRecordIDs() const;
    PaletteDisplaySettings displaySettings() const;
    void applyDisplaySettings(const PaletteDisplaySettings& settings);
    PaletteConfiguration resolvedForDisplay(const Uuid& displayRecordID) const;
    std::optional<PalettePositionSettings> sharedPositionForDisplay(const Uuid& displayRecordID) const;
    void seedDisplayConfiguration(const Uuid& target, const Uuid& source);
    void setDisplayIncluded(bool included, const Uuid& displayRecordID, const Uuid& source);
    void removeDisplay(const Uuid& displayRecordID);
    void setVaryByDisplay(bool enabled, PaletteDisplayAttribute attribute, const Uuid& source,
                          const std::set<Uuid>& knownDisplayRecordIDs);
    void setVisibilityOnAllDisplays(PaletteVisibility newVisibility);

    // Merging an edit made on one display: copies what changed between `baseline` and `edited`.
    void mergingEdits(const PaletteConfiguration& baseline, const PaletteConfiguration& edited,
                      const Uuid& displayRecordID);

    // Sections, new palettes and single-value setters that keep the invariants.
    std::int64_t sectionCount() const;
    void setMinimizedWindowSection(std::optional<std::int64_t> section);
    std::int64_t effectiveMinimizedWindowSection() const;
    void setRunningApplicationSection(std::int64_t section);
    void setIncludesRunningApplications(bool includes);
    void setRunningApplicationLayoutStartPosition(std::int64_t position);
    void clampSectionsToItems();
    static PaletteConfiguration makeNew(std::string_view name, const Uuid& displayRecordID);

    // Notification badges hidden per application.
    bool hidesNotificationBadges(std::string_view bundleIdentifier) const;
    void setHidesNotificationBadges(bool hidden, std::string_view bundleIdentifier);

    // Saved applications and claim-key bookkeeping.
    std::optional<SavedApplicationDescriptor> savedApplicationDescriptor(std::string_view claimKey) const;
    void setSavedApplicationDescriptor(const SavedApplicationDescriptor& descriptor, std::string_view claimKey);
    void recordSavedApplicationIfMissing(const SavedApplicationDescriptor& descriptor, std::string_view claimKey);
    // Remembers the application a displayed cell shows under a custom claim key, replacing what an
    // equivalent key remembered.
    void recordSavedApplication(const PalettePresentationItem& cell, std::string_view claimKey);
    // Remembers the settled custom applications with fixed positions that have no descriptor yet.
    void recordSavedApplications(const std::vector<PalettePresentationItem>& cells);
    std::optional<std::string> savedApplicationBundleIdentifier(std::string_view claimKey) const;
    std::optional<std::int64_t> fixedPositionForClaimKey(std::string_view claimKey) const;
    static bool claimKeySetContains(const std::set<std::string>& canonicalKeys, std::string_view claimKey);
    std::set<std::string> claimKeysExcludedBy(const std::set<std::string>& excludedBundleIdentifiers);
    std::set<std::string> claimKeysMissingSavedApplications() const;

    // Every field compares, the retained stored values too; names compare under Unicode canonical
    // equivalence (letter case counts), so a name that only changed its normalization form is no
    // change.
    bool operator==(const PaletteConfiguration& other) const;
};

// The name as a palette keeps it: its first 80 user-perceived characters.
std::string truncatedPaletteName(std::string_view name);

} // namespace zelmar
