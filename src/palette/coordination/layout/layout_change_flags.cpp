/*
 * Compares a palette model's transition steps, displayed cells and metrics with its history entry,
 * which is looked up by the palette and display pair from instanceOf.
 */
#include "palette/coordination/layout/layout_change_flags.h"

namespace zelmar {

PresentationItemIDs presentationItemIDSet(const std::vector<PalettePresentationItem>& cells) {
    PresentationItemIDs ids;
    for (const PalettePresentationItem& cell : cells) {
        ids.insert(cell.id);
    }
    return ids;
}

PaletteInstanceID instanceOf(const PaletteModel& model) {
    return {model.id(), model.displayRecordID()};
}

bool requiresItemTransitionAnimation(const PaletteModel& model, const LayoutHistories& history) {
    const auto entry = history.find(instanceOf(model));
    // With no earlier layout there is nothing to compare the steps with.
    if (entry == history.end()) {
        return false;
    }
    const ItemTransitions& transitions = model.itemTransitions();
    if (transitions.presentation()) {
        return true;
    }
    // A presentation step that moved from 4 to 5 while the same cells are shown doesn't count,
    // whereas a moved transition step counts by itself.
    return transitions.itemTransitionAnimationStep() != entry->second.itemTransitionAnimationStep ||
           (transitions.presentationAnimationStep() != entry->second.presentationAnimationStep &&
            presentationItemIDSet(model.displayedPresentationItems()) != entry->second.presentationItemIDs);
}

// Measures against fullMetrics, so a layout that a resize had limited isn't mistaken for a change
// of sizing.
bool sizingDiffers(const LayoutHistory& history, const PaletteMetrics& metrics) {
    const PaletteMetrics& full = history.fullMetrics;
    // `!=` holds for a NaN on either side.
    return metrics.iconSize != full.iconSize || metrics.iconPadding != full.iconPadding ||
           metrics.iconSpacing != full.iconSpacing || metrics.margin != full.margin ||
           metrics.endPaddingPercent != full.endPaddingPercent;
}

} // namespace zelmar
