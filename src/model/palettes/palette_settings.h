#pragma once

// PaletteSettings: everything a palette is set to apart from its identity, its displays and its
// position: behaviour, appearance, minimized windows, running applications, click actions and the
// pinned items. A palette (PaletteConfiguration) and a palette template (PaletteTemplateSettings)
// both hold one, so the two can never disagree on a field or its default.
//
// Each field's stored key, default, range and reading rules stand in one row of the settings
// tables (palette_settings_coding.h); constructing the record gives every field the default its
// row names. The fixed positions and saved applications of running applications live in the
// RunningApplicationClaims part.
//
// A plain value; copies are independent and equality compares every field. The operations below
// keep the invariants between fields: sections stay within the sections of the items, and
// including running applications carries the Handoff flag along. The items are held by
// copy-on-write (SharedVector), so that the copies the store, the model and the palette keep of
// one palette share one list.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/shared_vector.h"
#include "model/items/folder_contents_settings.h"
#include "model/items/palette_item.h"
#include "model/palettes/cells/minimized_window_animation.h"
#include "model/palettes/palette_appearance.h"
#include "model/palettes/running_application_claims.h"
#include "model/placement/palette_display_settings.h"
#include "model/placement/palette_enumerations.h"
#include "model/placement/running_application_behavior.h"

namespace zelmar {

struct PaletteSettings : RunningApplicationClaims {
    PaletteDisplayAttributes varyByDisplay;
    PaletteGrowthAnchor anchor;
    PaletteVisibility visibility;
    std::int64_t autoHideDelayMilliseconds;
    std::int64_t autoHideAnimationMilliseconds;
    PaletteDockConflictBehavior dockConflictBehavior;
    PaletteDockConflictTrigger dockConflictTrigger;
    bool ignorePaletteConflict;
    PaletteLayer layer;
    bool hideDuringGameMode;
    bool reserveSpaceInMacOS;
    bool itemContextMenuIncludesPaletteSettings;
    bool itemContextMenuIncludesRemoveOutsideEditMode;
    PaletteAppearance appearance;
    bool showsMinimizedWindows;
    bool animatesMinimizedWindows;
    std::optional<MinimizedWindowAnimation> minimizedWindowAnimation;
    std::optional<std::int64_t> minimizedWindowSection;
    bool includesRunningApplications;
    bool hideKeepInPaletteContextMenuItem;
    std::int64_t runningApplicationSection;
    RunningApplicationSortOrder runningApplicationSortOrder;
    bool reversesRunningApplicationSortOrder;
    std::int64_t runningApplicationLayoutStartPosition;
    bool collapsesGapsAroundCustomOrderedApplications;
    bool showsRunningApplicationIndicators;
    bool showsRunningApplicationNotificationBadges;
    std::vector<std::string> hideNotificationBadgesForBundleIdentifiers;
    bool showsHandoffActivities;
    bool showAppsRunningInBackground;
    FolderContentsStyle folderContentsStyle;
    FolderClickAction folderClickAction;
    FolderClickAction folderRightClickAction;
    FolderClickAction folderShiftClickAction;
    FolderClickAction folderOptionClickAction;
    FolderClickAction folderCommandClickAction;
    FolderClickAction folderCommandOptionClickAction;
    RunningApplicationDisplayScope runningApplicationDisplayScope;
    RunningApplicationClickAction runningApplicationClickAction;
    RunningApplicationClickAction runningApplicationShiftClickAction;
    RunningApplicationClickAction runningApplicationCommandClickAction;
    RunningApplicationClickAction runningApplicationOptionModifierAction;
    RunningApplicationFilterMode runningApplicationFilterMode;
    std::vector<std::string> includedRunningApplicationBundleIdentifiers;
    std::vector<std::string> excludedRunningApplicationBundleIdentifiers;
    SharedVector<PaletteItem> items;

    // Every field at the default of its row in the settings tables.
    PaletteSettings();

    // Sections and single-value setters that keep the invariants.
    std::int64_t sectionCount() const;
    void setMinimizedWindowSection(std::optional<std::int64_t> section);
    std::int64_t effectiveMinimizedWindowSection() const;
    void setRunningApplicationSection(std::int64_t section);
    void setIncludesRunningApplications(bool includes);
    void setRunningApplicationLayoutStartPosition(std::int64_t position);
    // Drops repeated item identifiers, then brings both sections within the items' sections.
    void clampSectionsToItems();

    // Notification badges hidden per application; bundle identifiers match ignoring letter case.
    bool hidesNotificationBadges(std::string_view bundleIdentifier) const;
    void setHidesNotificationBadges(bool hidden, std::string_view bundleIdentifier);

    // Takes in what an edit changed between `baseline` and `edited` of the settings every display
    // shares; the items and the values resolved per display (PaletteDisplaySettings) are left to
    // the palette, and sections and the running-application flags go through their setters.
    void mergeSharedEdits(const PaletteSettings& baseline, const PaletteSettings& edited);

    bool operator==(const PaletteSettings&) const = default;
};

} // namespace zelmar
