#pragma once

// PaletteCellQueries: what one palette model's cells and content layout say, for the edits, drops
// and palette windows: the running-application section, the cells that take part in placement,
// which cells a drop of new pinned items would add or displace, and the cells a window waits for
// or polls. Owned by its model; reads its state and shown cells only.
//
// - The section is the configured one, clamped to the sections the layout's dividers make.
// - Outside edit mode saved applications take no part in placement; Handoff cells and the cells the
//   layout excludes never do.
// - Outside edit mode the displayed dividers always match the layout.
// - A palette awaits its first resolution only while it has file-system items.
// Main thread only.

#include <utility>
#include <vector>

#include "layout/content/palette_content_placement.h"
#include "palette_model/palette_model_state.h"
#include "palette_model/palette_model_values.h"
#include "palette_model/parts/palette_shown_cells.h"

namespace zelmar {

class ZelmarStore;

class PaletteCellQueries {
public:
    using Cell = PalettePresentationItem;
    using Cells = std::vector<PalettePresentationItem>;

    PaletteCellQueries(const PaletteModelState& state, const PaletteShownCells& cells, const ZelmarStore& store,
                       const PathDisplayName& displayName);

    PaletteCellQueries(const PaletteCellQueries&) = delete;
    PaletteCellQueries& operator=(const PaletteCellQueries&) = delete;

    bool isPlacementCandidate(const Cell& cell) const;
    Cells runningApplicationSectionItems() const;
    Cells orderedPresentationItems() const;
    bool displayedDividersMatchLayout() const;
    PresentationItemIDs insertedItemIDs(const std::vector<PaletteItem>& insertedItems) const;
    PresentationItemIDs displacedItemIDs(const std::vector<PaletteItem>& insertedItems) const;

    bool isAwaitingInitialItemResolution() const;
    Cells applicationItemsWithPendingCustomization() const;
    bool needsMinimizedWindowPolling() const;
    Cells presentationItemsOutsideTransitionTarget() const;

private:
    // The cells of the content placement, and those it places once `insertedItems` are pinned.
    std::pair<PresentationItemIDs, PresentationItemIDs>
    placedCellIDs(const std::vector<PaletteItem>& insertedItems) const;

    const PaletteModelState& state_;
    const PaletteShownCells& cells_;
    const ZelmarStore& store_;
    const PathDisplayName& displayName_;
};

} // namespace zelmar
