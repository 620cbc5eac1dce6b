/*
 * Keeps the record of the current internal drag with the flags that belong to it, and pairs each
 * cursor push with one pop. `begin` and `end` both store the record and then go through `reset`,
 * so no flag or hover callback carries over from one drag to the next.
 */
#include "dragdrop/session/drag_session_registry.h"

namespace zelmar {

PalettePresentationItemID DragSessionRegistry::ActiveDrag::draggedCellID() const {
    if (const Application* dragged = application()) {
        return dragged->presentationItemID;
    }
    if (const Divider* dragged = divider()) {
        return PalettePresentationItemID::paletteItem(dragged->dividerID);
    }
    // `std::get` throws on another alternative; the two returns above leave only the palette item.
    return PalettePresentationItemID::paletteItem(std::get<PaletteItem>(content).itemID);
}

void DragSessionRegistry::setIsTargetingApplicationList(bool targeting) {
    // Read before the set, since afterwards the old value is gone and no change could be seen.
    const bool previous = isTargetingApplicationList_.get();
    isTargetingApplicationList_.set(targeting);
    if (previous != targeting && onApplicationListHoverChanged_) {
        onApplicationListHoverChanged_();
    }
}

void DragSessionRegistry::reset() {
    wasHandled_.set(false);
    // Dropped before the flag is cleared, or the setter below would run it. A callback must
    // therefore be registered after `begin`, not before.
    onApplicationListHoverChanged_ = nullptr;
    setIsTargetingApplicationList(false);
}

void DragSessionRegistry::begin(ActiveDrag drag) {
    active_.setAlwaysNotify(std::move(drag));
    reset();
}

void DragSessionRegistry::beginDividerDrag(const Uuid& dividerID, const Uuid& sourcePaletteID,
                                           const std::optional<Uuid>& sourceDisplayRecordID) {
    begin(ActiveDrag{ActiveDrag::Divider{dividerID}, sourcePaletteID, sourceDisplayRecordID,
                     PaletteLayoutItemKind::item(), std::nullopt});
}

void DragSessionRegistry::end() {
    active_.setAlwaysNotify(std::nullopt);
    reset();
}

void InternalDragCursorController::setShowsOperationNotAllowed(bool show) {
    // Repeated calls with the same value stop here, so two shows in a row push once and a hide
    // without a show pops nothing.
    if (show == isShowing_) {
        return;
    }
    if (show && push_) {
        push_();
    } else if (!show && pop_) {
        pop_();
    }
    isShowing_ = show;
}

} // namespace zelmar
