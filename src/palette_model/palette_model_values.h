#pragma once

// The value types the palette model publishes and takes: its edit modes, item transitions, file
// selection requests and failure notices, and the records of application-position and divider
// previews. Plain values; equal when every field is equal.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/uuid.h"
#include "layout/content/content_layout_filters.h"
#include "model/applications/running_application_lifetime.h"
#include "model/items/palette_item.h"
#include "model/items/resolved_item.h"
#include "model/palettes/cells/palette_presentation_item.h"
#include "model/palettes/palette_configuration.h"
#include "platform/windows/input_event.h"

namespace zelmar {

// Cells injected into sections, by 1-based section number.
using SectionItems = std::map<std::int64_t, std::vector<PalettePresentationItem>>;

enum class QuickEditMode { moveResize, normal };

// A quick edit begun on the palette itself, or the plain edit mode asked for through the central
// model. The model holds an optional one; none means the palette is not being edited.
struct EditingMode {
    enum class Kind { quick, plain };
    Kind kind = Kind::plain;
    // The quick edit's mode; `normal` for the plain edit mode.
    QuickEditMode quickMode = QuickEditMode::normal;

    static EditingMode quick(QuickEditMode mode) { return {Kind::quick, mode}; }
    static EditingMode plain() { return {Kind::plain, QuickEditMode::normal}; }

    bool operator==(const EditingMode&) const = default;
};

// An item transition in progress: the cells drawn while it runs (the target cells with the
// departing ones put back where they were), the cells it ends on, and each drawn cell's scale
// (1 full size, 0 no room).
struct ItemTransitionPresentation {
    std::uint64_t generation = 0;
    std::vector<PalettePresentationItem> items;
    std::vector<PalettePresentationItem> targetItems;
    std::unordered_map<PalettePresentationItemID, double> itemScales;
    PresentationItemIDs transitioningItemIDs;
    // Cells that take room: before the start `items` without the arrivals, after it `targetItems`.
    std::int64_t layoutItemCount = 0;
    bool hasStarted = false;

    bool operator==(const ItemTransitionPresentation&) const = default;
};

// The pinned items the latest configuration change added or removed, and those of them that animate.
struct ItemTransitionChange {
    std::set<Uuid> changedItemIDs;
    std::set<Uuid> animatedItemIDs;

    bool operator==(const ItemTransitionChange&) const = default;
};

// A request that the palette let the user choose a file for a pinned item.
struct ItemFileSelectionRequest {
    enum class Purpose { restoreAccess, replaceItem };
    Purpose purpose = Purpose::restoreAccess;
    Uuid id;
    Uuid itemID;
    PaletteItemKind itemKind;
    std::string displayName;
    std::string path;
    platform::ModifierFlags modifierFlags;

    bool operator==(const ItemFileSelectionRequest&) const = default;
};

// Keeping a running application in the palette failed; shown until dismissed.
struct KeepRunningApplicationFailure {
    Uuid id;
    std::string displayName;

    bool operator==(const KeepRunningApplicationFailure&) const = default;
};

// A failed run of a Shortcut item, shown to the user.
struct ShortcutActionFailure {
    Uuid id;
    Uuid itemID;
    std::string message;

    bool operator==(const ShortcutActionFailure&) const = default;
};

// A gap named by the displayed cells after it, so that it keeps its place while other cells come
// and go during a drag.
struct ApplicationPreviewBoundary {
    std::vector<PalettePresentationItemID> followingItemIDs;
    // The gap is at or after the last cell.
    bool appends = false;

    bool operator==(const ApplicationPreviewBoundary&) const = default;
};

// What the drag in progress asks for.
struct ApplicationPositionPreviewIntent {
    // Absent when items are dropped in from outside.
    std::optional<PalettePresentationItemID> draggedItemID;
    // The dragged application's claim key and the position it asks for: running-application drags only.
    std::optional<std::string> bundleIdentifier;
    std::optional<std::int64_t> requestedPosition;
    ApplicationPreviewBoundary boundary;
    // The items a drop would insert; empty for moves.
    std::vector<PaletteItem> insertedItems;

    bool operator==(const ApplicationPositionPreviewIntent&) const = default;
};

// What a drop would give: the configuration it would store and the cells it would show.
struct ApplicationPositionPreviewCalculation {
    PaletteConfiguration configuration;
    std::vector<PalettePresentationItem> displayedItems;
    // The dragged cell of a running-application drag.
    std::optional<PalettePresentationItemID> draggedApplicationID;

    bool operator==(const ApplicationPositionPreviewCalculation&) const = default;
};

struct ApplicationPositionPreviewSnapshot {
    std::optional<ApplicationPositionPreviewCalculation> calculation;
    std::unordered_map<PalettePresentationItemID, std::int64_t> badges;
    std::uint64_t ownershipRevision = 0;

    bool operator==(const ApplicationPositionPreviewSnapshot&) const = default;
};

// A running or saved application that a divider move turns into a pinned item, and the resolved
// state of that new item.
struct DividerApplicationConversion {
    PalettePresentationItem presentation;
    ResolvedItem resolvedItem;

    bool operator==(const DividerApplicationConversion&) const = default;
};

// A divider moved to a gap: the configuration after the move, the cells as the user indicated
// them, the injected cells to use with it and the applications that become pinned items.
struct DividerPlacement {
    PaletteConfiguration configuration;
    std::vector<PalettePresentationItem> items;
    SectionItems additionalSectionItems;
    std::vector<DividerApplicationConversion> applicationConversions;

    bool operator==(const DividerPlacement&) const = default;
};

struct DividerPlacementPreview {
    Uuid dividerID;
    std::int64_t insertionIndex = 0;
    std::uint64_t ownershipRevision = 0;
    std::optional<DividerPlacement> placement;

    bool operator==(const DividerPlacementPreview&) const = default;
};

// The dragged application of a running-application drag as it was when the drag began.
struct RunningApplicationPositionPreviewSource {
    std::optional<RunningApplicationLifetime> lifetime;
    std::string claimKey;
    // The dragged cell carried an explicit claim key.
    bool wasFixedClaim = false;

    bool operator==(const RunningApplicationPositionPreviewSource&) const = default;
};

} // namespace zelmar
