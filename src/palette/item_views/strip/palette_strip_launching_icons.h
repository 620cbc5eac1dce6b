#pragma once

// PaletteStripLaunchingIcons: the launch animations of a strip's cells, one for each cell that is
// not plain. They are kept by item from refresh to refresh (a cell that goes has its animation
// told to disappear) and found by cell index among the cells of the last update. Each one's anchor
// asks for a redraw when its presentation changes. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "foundation/observation/signal.h"
#include "palette/item_views/artwork/palette_item_artwork_layers.h"
#include "palette/root_view/launch/palette_launching_icon.h"

namespace zelmar {

class PaletteStripLaunchingIcons {
public:
    // `redraw`: asked for when an anchor's presentation changed.
    PaletteStripLaunchingIcons(ui::Animator& animator, PaletteLaunchAnimationDrawingSpace* drawingSpace,
                               std::function<void()> redraw);

    // What every cell's animation takes beyond its record and item.
    struct Context {
        PaletteEdge edge = PaletteEdge::bottom;
        bool reduceMotion = false;
        std::function<double(const std::optional<RunningApplicationIdentity>&)> startDelay;
    };
    // The animations of the cells of `records` (over `items`), made where missing and updated.
    void update(const ArtworkLayerRecords& records, const std::vector<PalettePresentationItem>& items,
                const Context& context);
    // The animation of cell `index` of the last update; none for a plain cell.
    PaletteLaunchingIcon* atCell(std::size_t index) const;
    // The animation of the item `id`; none before the item's first update.
    const PaletteLaunchingIcon* of(const PalettePresentationItemID& id) const;
    // Whether a cell of the last update has its icon hidden by a bouncing copy.
    bool anyHidesIcon() const;

private:
    // `pass`: the last update that saw the cell, so an update finds the cells that went.
    struct Cell {
        std::unique_ptr<PaletteLaunchingIcon> icon;
        Connection redraw;
        std::uint64_t pass = 0;
    };

    ui::Animator& animator_;
    PaletteLaunchAnimationDrawingSpace* drawingSpace_;
    std::function<void()> redraw_;
    std::unordered_map<PalettePresentationItemID, Cell> cells_;
    std::vector<Cell*> byIndex_;
    std::uint64_t pass_ = 0;
};

} // namespace zelmar
