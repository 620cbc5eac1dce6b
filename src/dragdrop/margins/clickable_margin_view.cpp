/*
 * Turns the drawn cells' frames into hit rectangles that span the palette's thickness, then finds
 * the one under a host point. `place` rebuilds the whole list from its arguments and keeps none of
 * the pointers in `Cells`, so those need to live only for the call. `targetAt` works on the frame
 * and list of the latest `place` or `clear`, so a change in layout or hidden cells shows only
 * after another `place`.
 */
#include "dragdrop/margins/clickable_margin_view.h"

#include <algorithm>

namespace zelmar {

// The cell's extent across the palette is ignored. For a horizontal view of 300 by 20, a cell from
// x 40 to 90 and an origin of -60 give -20 to 30, cut to 0 to 30, so the result is 30 wide and 20
// high at the left edge.
Rect ClickableMarginView::marginHitRect(bool horizontal, const Rect& cell, double contentAlongAxisOrigin,
                                        Size viewSize) {
    const double length = std::max(0.0, horizontal ? viewSize.width : viewSize.height);
    const double across = std::max(0.0, horizontal ? viewSize.height : viewSize.width);
    const double minimum = (horizontal ? cell.minX() : cell.minY()) + contentAlongAxisOrigin;
    const double maximum = (horizontal ? cell.maxX() : cell.maxY()) + contentAlongAxisOrigin;
    const double start = std::clamp(minimum, 0.0, length);
    const double end = std::min(maximum > 0 ? maximum : 0.0, length);
    // A cell wholly outside the view collapses to zero extent: with length 300, a cell from 320 to
    // 370 has start and end both at 300. `place` then disables its target.
    const double extent = std::max(0.0, end - start);
    return horizontal ? Rect{start, 0, extent, across} : Rect{0, start, across, extent};
}

void ClickableMarginView::place(const Rect& frame, bool horizontal, double contentAlongAxisOrigin, const Cells& cells) {
    frame_ = frame;
    targets_.clear();
    // Without items or frames the list stays empty, but the new frame is already stored.
    if (!cells.items || !cells.frames) {
        return;
    }
    // Items and frames pair up by position; a surplus in the longer list gets no target.
    const std::size_t n = std::min(cells.items->size(), cells.frames->size());
    targets_.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const PalettePresentationItem& item = (*cells.items)[i];
        Target target{i, item.id, marginHitRect(horizontal, (*cells.frames)[i], contentAlongAxisOrigin, frame.size),
                      false};
        // Disabled targets stay in the list, so a target's position still equals its `index`. With
        // no hidden item the first test holds for every cell, since an empty optional differs from
        // any identifier.
        target.enabled = item.id != cells.hiddenItemID &&
                         !(cells.transitioningItemIDs && cells.transitioningItemIDs->contains(item.id)) &&
                         target.hit.width() > 0 && target.hit.height() > 0;
        targets_.push_back(std::move(target));
    }
}

void ClickableMarginView::clear() {
    frame_ = {};
    targets_.clear();
}

std::optional<ClickableMarginView::Target> ClickableMarginView::targetAt(Point hostPoint) const {
    const Point local{hostPoint.x - frame_.minX(), hostPoint.y - frame_.minY()};
    // The later cell lies above the earlier one where magnified cells overlap.
    for (auto target = targets_.rbegin(); target != targets_.rend(); ++target) {
        // A disabled target does not block the point: the search goes on to an earlier cell that
        // overlaps it.
        if (target->enabled && target->hit.contains(local)) {
            return *target;
        }
    }
    return std::nullopt;
}

} // namespace zelmar
