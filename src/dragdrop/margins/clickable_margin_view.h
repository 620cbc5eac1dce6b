#pragma once

// ClickableMarginView: the click targets in a palette's margins. Over the margin band its host gives
// it, it lays one target over the whole thickness of the palette in line with each presented cell
// (the column of a cell on a horizontal palette, its row on a vertical one), so a click anywhere
// across the palette beside a cell acts on that cell: pressed state, primary click and context menu
// as on the cell itself, but no drag starts from a margin.
//
// - The cell frames are those the item strip drew (drop gaps, item transitions and magnification
//   included), one per presented cell, in the strip's coordinates; `contentAlongAxisOrigin` places
//   them along the palette in this view.
// - The dragged cell (the drop state's hidden item), cells in a running item transition and targets
//   of no area take no clicks.
// - Context menus opened from a margin keep a clickable margin of at most 15 points.
// Holds no state but the last layout. Main thread only.

#include <cstddef>
#include <optional>
#include <vector>

#include "foundation/geometry.h"
#include "layout/content/content_layout_filters.h"
#include "model/palettes/cells/palette_presentation_item.h"

namespace zelmar {

class ClickableMarginView {
public:
    struct Target {
        std::size_t index = 0;
        PalettePresentationItemID id;
        // In this view's coordinates (y down from its top left).
        Rect hit;
        bool enabled = false;
    };

    struct Cells {
        const std::vector<PalettePresentationItem>* items = nullptr;
        // One per item, in the strip's coordinates.
        const std::vector<Rect>* frames = nullptr;
        std::optional<PalettePresentationItemID> hiddenItemID;
        const PresentationItemIDs* transitioningItemIDs = nullptr;
    };

    // The part of the view in line with `cell` across the whole thickness: the cell's extent along
    // the palette, moved by `contentAlongAxisOrigin` and kept within the view.
    static Rect marginHitRect(bool horizontal, const Rect& cell, double contentAlongAxisOrigin, Size viewSize);
    static double contextMenuClickableMargin(double margin) { return std::min(15.0, margin); }

    // `frame` in the host's coordinates (y down).
    void place(const Rect& frame, bool horizontal, double contentAlongAxisOrigin, const Cells& cells);
    // Nothing takes clicks: the palette has no margin or no cells.
    void clear();

    // The enabled target under a point of the host.
    std::optional<Target> targetAt(Point hostPoint) const;
    const Rect& frame() const { return frame_; }
    const std::vector<Target>& targets() const { return targets_; }

private:
    Rect frame_;
    std::vector<Target> targets_;
};

} // namespace zelmar
