#pragma once

// PaletteTemplateSettings: what a palette template keeps of a palette: every setting and the items,
// but not the palette's identity, name, schema version, display binding (display mode, display
// records, per-display overrides) or position on its edge.
//
// Stored form: a dictionary keyed by field name, written in declaration order with the optional
// minimized-window animation and section left out when absent; nothing is normalized on writing.
// Reading is strict for most fields (a missing or bad value fails the record, and with it the
// template), with fixed exceptions: a few flags and the folder click actions take defaults when
// absent; the auto-hide timings read as 0 when absent, below 1 or unreadable (logged); the claim
// metadata, deferred claim exclusions and folder contents style are read leniently (logged and
// defaulted); the layout direction and fixed positions are normalized, and the minimized-window
// section is clamped to the items' sections. Equality compares every field.
//
// Conversions, all pure: `fromConfiguration` captures a palette (claim data only for applications
// with a fixed position), `makeConfiguration` makes a new palette with fresh item identifiers in
// the template's order, `preparedForImport` moves home-folder paths to this user's home.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/coding/keyed_decoder.h"
#include "foundation/coding/keyed_encoder.h"
#include "foundation/url.h"
#include "foundation/uuid.h"
#include "model/palettes/palette_configuration.h"

namespace zelmar {

struct PaletteTemplateSettings {
    PaletteDisplayAttributes varyByDisplay = defaultVaryingAttributes();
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

    static PaletteTemplateSettings fromConfiguration(const PaletteConfiguration& configuration);
    // A new palette named `name` on `displayRecordID` with these settings; its items are copies
    // under fresh identifiers, in the same order.
    PaletteConfiguration makeConfiguration(std::string_view name, const Uuid& displayRecordID) const;
    // These settings for this computer: file-backed items may fall back into `homeFolder`, and so
    // may the bundle locations of the saved applications.
    PaletteTemplateSettings preparedForImport(const std::optional<Url>& homeFolder) const;

    static PaletteTemplateSettings decode(KeyedDecoder& decoder);
    void encode(KeyedEncoder& encoder) const;
    bool operator==(const PaletteTemplateSettings&) const = default;
};

} // namespace zelmar
