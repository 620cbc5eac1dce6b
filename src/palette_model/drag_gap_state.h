#pragma once

// DragGapState: how a drag over the palette grows, shrinks and opens it. While something is
// dragged, the drop code gives either the layout kinds of the cells it arranged or a plain cell
// delta; the metrics lay the palette out with them, and a change of `dragGapAnimationStep` tells
// the views to animate the gap. At rest the delta is 0 and no kinds are set. Writes notify only
// real changes; the step only advances (wrapping at its 64-bit limit). Main thread only.

#include <cstdint>
#include <optional>
#include <vector>

#include "foundation/observation/observed.h"
#include "layout/geometry/metrics/palette_layout_item_kind.h"

namespace zelmar {

class DragGapState {
public:
    std::int64_t transientCellDelta() const { return transientCellDelta_.get(); }
    const std::optional<std::vector<PaletteLayoutItemKind>>& transientLayoutItemKinds() const {
        return transientLayoutItemKinds_.get();
    }
    std::uint64_t dragGapAnimationStep() const { return dragGapAnimationStep_.get(); }

    // `baseCount`: the cells the palette lays out without the drag.
    void setTransientLayoutItemKinds(std::optional<std::vector<PaletteLayoutItemKind>> kinds, bool animated,
                                     std::int64_t baseCount);
    void setTransientCellDelta(std::int64_t delta, bool animated);

private:
    void advanceAnimationStep();

    Observed<std::int64_t> transientCellDelta_{0};
    Observed<std::optional<std::vector<PaletteLayoutItemKind>>> transientLayoutItemKinds_;
    Observed<std::uint64_t> dragGapAnimationStep_{0};
};

} // namespace zelmar
