/*
 * Works out which cells a palette lays out during a drop and hands their layout kinds to the
 * model. `arrangePresentedItems` starts from the list `excludeInsertionPreviewItems` filters, then
 * adds the gap's cells. Both only read the drop state, at the time of the call, so the gap and the
 * previews must be set before arranging.
 */
#include "dragdrop/palette_drop_state.h"

#include <algorithm>

#include "layout/geometry/presentation/strip_cell_frames.h"
#include "palette/model/palette_model.h"

namespace zelmar {

// Cells are matched by identifier alone and keep their displayed order. The result is a copy, so
// the model's own list stays untouched.
std::vector<PalettePresentationItem> PaletteDropState::excludeInsertionPreviewItems(const PaletteModel& model) const {
    const std::vector<PalettePresentationItem>& previews = insertionPreviewItems();
    const std::vector<PalettePresentationItem>& displayed = model.displayedPresentationItems();
    if (previews.empty()) {
        return displayed;
    }
    std::vector<PalettePresentationItem> kept;
    kept.reserve(displayed.size());
    std::copy_if(displayed.begin(), displayed.end(), std::back_inserter(kept),
                 [&](const PalettePresentationItem& item) {
                     return std::none_of(previews.begin(), previews.end(),
                                         [&](const PalettePresentationItem& preview) { return preview.id == item.id; });
                 });
    return kept;
}

void PaletteDropState::arrangePresentedItems(PaletteModel& model, bool animated) const {
    const std::optional<GapPresentation>& gap = gapPresentation();
    // Both conditions must fail before the model gets no transient kinds: a gap still presented
    // after the session ended, such as one closing, keeps its room in the layout.
    if (!isDropSessionActive() && !gap) {
        model.setTransientLayoutItemKinds(std::nullopt, animated);
        return;
    }
    const std::vector<PalettePresentationItem> items = excludeInsertionPreviewItems(model);
    std::vector<PaletteLayoutItemKind> kinds = stripLayoutItemKinds(items, model.layoutMetrics());
    if (gap && gap->gap.cellCount > 0) {
        // The index counts among the cells left after the previews are taken out. Clamping keeps
        // the insertion within the list: with 4 kinds, index 7 appends and -1 goes first. With 3
        // kinds, index 1 and a cell count of 2, the result has 5 kinds, the gap's at 1 and 2.
        const auto at = std::clamp<std::int64_t>(gap->gap.index, 0, static_cast<std::int64_t>(kinds.size()));
        kinds.insert(kinds.begin() + at, static_cast<std::size_t>(gap->gap.cellCount), gap->gap.layoutItemKind);
    }
    model.setTransientLayoutItemKinds(std::move(kinds), animated);
}

} // namespace zelmar
