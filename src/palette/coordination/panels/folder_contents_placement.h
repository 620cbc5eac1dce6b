#pragma once

// FolderContentsPlacement: where the folder-contents popup's levels go. The root level sits in a
// bubble beside the palette item it opened from, its arrow facing the item's edge, and takes the
// room that leaves on the screen; each nested level sits beside the row (or the "Sort By" row)
// that opened it in its parent, within the screen's visible frame.
//
// - Every placement sizes the levels to their content first (FolderContentsSizing).
// - A nested level whose row has not reported its frame yet keeps where it is.
// Main thread only.

#include "palette/coordination/panels/folder_contents_level.h"

#include <memory>
#include <vector>

namespace zelmar {

class FolderContentsPlacement {
public:
    using Levels = std::vector<std::unique_ptr<FolderContentsLevel>>;

    explicit FolderContentsPlacement(FolderContentsIconGridMetrics iconGrid = {}) : iconGrid_(iconGrid) {}

    // The palette item's edge and rectangle, the screen's visible frame, and the cap on the list's
    // height, in percent of the screen.
    void setAnchor(PaletteEdge edge, const Rect& anchor, const Rect& visibleFrame, double listMaxHeightPercent);

    // Sizes and places every level, the first being the root.
    void place(const Levels& levels, const FolderContentsLevel::MeasureName& measureName) const;
    // The same for the nested levels only.
    void placeNested(const Levels& levels, const FolderContentsLevel::MeasureName& measureName) const;

private:
    FolderContentsRoom room(bool usesAnchorSpace) const;

    PaletteEdge edge_ = PaletteEdge::bottom;
    Rect anchor_;
    Rect screenFrame_;
    double listMaxHeightPercent_ = 100;
    FolderContentsIconGridMetrics iconGrid_;
};

} // namespace zelmar
