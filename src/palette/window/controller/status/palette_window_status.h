#pragma once

// PaletteWindowStatus: what a palette window may do now. It keeps the window's own flags (being
// destroyed, temporarily ordered out, revealed, open context menus) and answers, from them, the
// palette model and the program's palette presentation, the questions every part of the window
// asks before it acts.
//
// - Presentable: not temporarily ordered out, the presentation is not hidden and the model is not
//   suppressed. Available: presentable and not being destroyed.
// - Being destroyed is for good: nothing sets it back.
// - The context-menu count never goes below zero, however often a menu reports it closed.
// Reads of the model and the presentation are observed reads. Main thread only.

#include "palette_model/palette_model.h"
#include "palette_model/palette_presentation.h"

#include <memory>

namespace zelmar {

class PaletteWindowStatus {
public:
    // `presentation` may be null: the palettes are then never hidden.
    PaletteWindowStatus(std::shared_ptr<PaletteModel> model, std::shared_ptr<PalettePresentation> presentation)
        : model_(std::move(model)), presentation_(std::move(presentation)) {}

    bool isPresentationHidden() const;
    bool isPresentable() const;
    bool isAvailable() const { return !isBeingDestroyed_ && isPresentable(); }
    // The Dock-conflict behaviour or the effective visibility is auto-hide.
    bool isAutoHideActive() const;
    bool isEditing() const { return model_->editingMode().has_value(); }
    // Either kind of quick edit.
    bool isQuickEdit() const;
    bool isQuickMoveResize() const;

    bool isBeingDestroyed() const { return isBeingDestroyed_; }
    void setBeingDestroyed() { isBeingDestroyed_ = true; }
    bool isTemporarilyOrderedOut() const { return isTemporarilyOrderedOut_; }
    void setTemporarilyOrderedOut(bool orderedOut) { isTemporarilyOrderedOut_ = orderedOut; }
    bool isRevealed() const { return isRevealed_; }
    void setRevealed(bool revealed) { isRevealed_ = revealed; }
    int openContextMenuCount() const { return openContextMenuCount_; }
    void contextMenuVisibilityChanged(bool opened);

private:
    std::shared_ptr<PaletteModel> model_;
    std::shared_ptr<PalettePresentation> presentation_;
    bool isBeingDestroyed_ = false;
    bool isTemporarilyOrderedOut_ = false;
    bool isRevealed_ = true;
    int openContextMenuCount_ = 0;
};

} // namespace zelmar
