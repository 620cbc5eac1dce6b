#pragma once

// PaletteDropDelegate: the drop side of one palette. Its record (the palette on one display, the
// central model, the palette's drop state, where the content lies in the destination and the
// metrics the palette was drawn with, with the services drops go through) is rebuilt by the palette
// root view on every update; its operations keep no state of their own, the live state of a drop is
// in the drop state.
//
// - One meaning decides both the hover feedback and the drop, so what a hover shows is what a drop
//   does: an insertion at an allowed gap (only in an edit mode, or into an empty palette), a target
//   cell whose drop action takes the files (only for drags from other applications outside an edit
//   mode), or nothing.
// - Internal drags are recognized through the drag session registry, never by the pasteboard;
//   dividers and application positions move only within their own palette, and a palette refuses a
//   pinned item whose application it excludes.
// - The hover answers one operation bit of the source's mask: copy for insertions from other
//   applications, generic for internal insertions, the target action's copy or move (generic first
//   for an application), none when refused. Holding Option forces a copy.
// - Hovering an unmounted volume or an unreachable folder alias starts its mount once per item and
//   drop session.
// Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "dragdrop/drop/drop_item_store.h"
#include "dragdrop/session/drag_session_registry.h"
#include "dragdrop/state/palette_drop_state.h"
#include "foundation/geometry.h"
#include "foundation/url.h"
#include "items/item_action.h"
#include "layout/content/positions/drop_gap_indices.h"
#include "layout/geometry/metrics/palette_metrics.h"
#include "platform/ui/drag_sessions.h"

namespace zelmar {

class PaletteModel;
class ZelmarModel;

// The result of a drop execution.
struct PaletteDropOutcome {
    bool handled = false;
    // How many cells the drop placed into the open gap (the rest collapses).
    std::int64_t insertedCount = 0;
    // The pinned items presented as arriving.
    std::set<Uuid> arrivingItemIDs;
    // The drop ends with `PaletteDropState::finishDrop` instead of the plain clean-up.
    bool presentsArrival = false;

    static PaletteDropOutcome notHandled() { return {}; }
    static PaletteDropOutcome handledWithoutArrival() { return {true, 0, {}, false}; }
    bool operator==(const PaletteDropOutcome&) const = default;
};

// What a drag offers at one moment.
struct PaletteDragInput {
    std::vector<Url> fileURLs;
    // In the destination's own coordinates (top left, y down).
    Point location;
    std::uint64_t modifierFlags = 0;
    platform::DragOperationMask sourceOperationMask = platform::DragOperation::none;
};

// The services every palette's drop side shares; all outlive the delegates.
struct PaletteDropServices {
    DragSessionRegistry* dragSessions = nullptr;
    InternalDragCursorController* cursor = nullptr;
    std::shared_ptr<DropItemStore> itemStore;
};

struct PaletteDropDelegate {
    std::shared_ptr<PaletteModel> palette;
    std::shared_ptr<ZelmarModel> appModel;
    std::shared_ptr<PaletteDropState> dropState;
    // The content's origin in the destination; subtracted from a drag's location.
    Point contentOrigin;
    PaletteMetrics metrics;
    PaletteDropServices services;

    // Meaning.
    DropMeaning dropMeaning(const PaletteDragInput& input) const;
    std::optional<std::vector<PaletteItem>> payloadItems() const;

    // Feedback while hovering: the operation answered to the platform.
    platform::DragOperationMask update(const PaletteDragInput& input) const;
    std::optional<ItemDropOperation> targetOperation(const DropMeaning& meaning, const PaletteDragInput& input) const;
    // Starts the mount of a hovered unmounted target; whether it started one.
    bool requestMountForTarget(const DropMeaning& meaning) const;
    void updateInternalDragCursor(const DropMeaning& meaning) const;

    // The drop.
    bool performDrop(const PaletteDragInput& input) const;

    // The drop action of a displayed target cell for these files, when it takes them.
    struct TargetAction {
        std::unique_ptr<ItemDropAction> action;
        ItemActionContext context;
    };
    std::optional<TargetAction> targetDropAction(const PalettePresentationItemID& target, const std::vector<Url>& urls,
                                                 bool forcesCopy) const;

    const std::optional<DragSessionRegistry::ActiveDrag>& activeDrag() const;
    bool isInternalDrag() const { return activeDrag().has_value(); }

private:
    // Whether a candidate may take the drop itself.
    bool isTargetable(const PalettePresentationItem& candidate, bool targetsBlocked, const std::vector<Url>& urls,
                      bool forcesCopy) const;
    GapIndices allowedGaps(const std::vector<PalettePresentationItem>& candidates,
                           const std::optional<std::vector<PaletteItem>>& payload) const;
    bool payloadIsExcluded(const std::optional<std::vector<PaletteItem>>& payload) const;
};

// The location a hovered target is mounted from: a missing volume's remount address, or the
// remount address of an unreachable folder alias's target.
std::optional<Url> dropTargetMountURL(const PalettePresentationItem& cell);

} // namespace zelmar
