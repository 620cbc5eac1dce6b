/*
 * Answers are worked out at the moment of the call from the model, the presentation and the
 * window's own flags, so a caller that keeps a result across a change of one of them must ask
 * again.
 */
#include "palette/window/controller/status/palette_window_status.h"

#include <algorithm>

namespace zelmar {

bool PaletteWindowStatus::isPresentationHidden() const {
    return presentation_ && presentation_->mode() == PalettePresentationMode::hidden;
}

bool PaletteWindowStatus::isPresentable() const {
    return !isTemporarilyOrderedOut_ && !isPresentationHidden() && !model_->isSuppressed();
}

bool PaletteWindowStatus::isAutoHideActive() const {
    return model_->activeDockConflictBehavior() == PaletteDockConflictBehavior::autoHide ||
           model_->effectiveVisibility() == PaletteVisibility::autoHide;
}

bool PaletteWindowStatus::isQuickEdit() const {
    const auto& mode = model_->editingMode();
    return mode && mode->kind == EditingMode::Kind::quick;
}

bool PaletteWindowStatus::isQuickMoveResize() const {
    const auto& mode = model_->editingMode();
    return mode && mode->kind == EditingMode::Kind::quick && mode->quickMode == QuickEditMode::moveResize;
}

void PaletteWindowStatus::contextMenuVisibilityChanged(bool opened) {
    // A close that arrives at 0 gives max(0, -1) = 0, so the next open counts as 1 and is not
    // cancelled by the stray close.
    openContextMenuCount_ = std::max(0, openContextMenuCount_ + (opened ? 1 : -1));
}

} // namespace zelmar
