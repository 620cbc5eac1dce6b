/*
 * Keeps the last unmagnified layout under a key and magnifies a copy of it in the caller's layout
 * on each call.
 */
#include "palette/root_view/layout/palette_rendered_layout_cache.h"

#include "layout/geometry/presentation/strip_cell_frames.h"

namespace zelmar {

void PaletteRenderedLayoutCache::layOut(PaletteRenderedLayout& layout, std::uint64_t inputsRevision,
                                        const PaletteAnimationValues& values, const PaletteMetrics& baseMetrics,
                                        std::span<const PalettePresentationItem> items, std::optional<Point> pointer,
                                        const Rect& envelope, double magnificationProgress,
                                        const PaletteRenderedLayoutContext& context, std::uint64_t heldRevision) {
    Key key{inputsRevision, envelope, context};
    // The values, metrics and items are not compared; a change in them is noticed through
    // inputsRevision alone.
    if (key_ != key) {
        unmagnified_ = unmagnifiedLayout(values, baseMetrics, items, envelope, context);
        kinds_ = stripLayoutItemKinds(items, unmagnified_.metrics);
        key_ = std::move(key);
        ++revision_;
    }
    // revision_ is at least 1 by now, so 0 stands for a layout that holds nothing yet. A layout
    // already at this revision needs just its magnification replaced.
    if (heldRevision == 0 || heldRevision != revision_) {
        layout = unmagnified_;
    }
    magnifyLayout(layout, kinds_, pointer, magnificationProgress, context);
}

} // namespace zelmar
