/*
 * Answers the state questions that icon painting asks, from the cell's content and its resolved
 * item, keeping no state between calls. `isShownDimmed` builds on the two functions before it, so
 * a change to what counts as locked or unavailable changes which icons are dimmed too.
 */
#include "palette/item_views/icon/item_icon_states.h"

namespace zelmar {

bool requiresAuthorization(const PalettePresentationItem& cell) {
    const ResolvedItem* resolved = cell.resolvedItem();
    return resolved && resolved->status == ResolvedItem::Status::authorizationRequired;
}

bool isUnavailable(const PalettePresentationItem& cell) {
    if (cell.shortcutIsUnavailable) {
        return true;
    }
    const ResolvedItem* resolved = cell.resolvedItem();
    return resolved && resolved->status == ResolvedItem::Status::missing &&
           (!resolved->volumeRemountURL || resolved->mountAttemptFailed);
}

bool isShownDimmed(const PalettePresentationItem& cell) {
    if (requiresAuthorization(cell) || isUnavailable(cell) || cell.isSavedApplication()) {
        return true;
    }
    const ResolvedItem* resolved = cell.resolvedItem();
    return resolved && resolved->item->kind == PaletteItemKind::volume &&
           resolved->status == ResolvedItem::Status::unmounted && resolved->item->hideWhenNotMounted;
}

// Null for a cell of another kind. Otherwise the result points at the descriptor that the cell's
// content refers to, so use it while that content lives.
const RunningApplicationDescriptor* runningApplication(const PalettePresentationItem& cell) {
    const auto* running = std::get_if<PalettePresentationItem::RunningApplication>(&cell.content.value());
    return running ? &*running->application : nullptr;
}

} // namespace zelmar
