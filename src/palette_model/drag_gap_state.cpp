#include "palette_model/drag_gap_state.h"

namespace zelmar {

void DragGapState::setTransientLayoutItemKinds(std::optional<std::vector<PaletteLayoutItemKind>> kinds, bool animated,
                                               std::int64_t baseCount) {
    const std::int64_t delta = kinds ? static_cast<std::int64_t>(kinds->size()) - baseCount : 0;
    if (transientCellDelta_.get() == delta && transientLayoutItemKinds_.get() == kinds) {
        return;
    }
    transientCellDelta_.set(delta);
    transientLayoutItemKinds_.set(std::move(kinds));
    if (animated) {
        advanceAnimationStep();
    }
}

void DragGapState::setTransientCellDelta(std::int64_t delta, bool animated) {
    if (transientCellDelta_.get() == delta && !transientLayoutItemKinds_.get()) {
        return;
    }
    transientCellDelta_.set(delta);
    if (transientLayoutItemKinds_.get()) {
        transientLayoutItemKinds_.set(std::nullopt);
    }
    if (animated) {
        advanceAnimationStep();
    }
}

void DragGapState::advanceAnimationStep() {
    // Unsigned arithmetic wraps at the limit.
    dragGapAnimationStep_.setAlwaysNotify(dragGapAnimationStep_.get() + 1);
}

} // namespace zelmar
