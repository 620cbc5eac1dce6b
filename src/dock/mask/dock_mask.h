#pragma once

// ZelmarVekDockMask: what conceals the real Dock while a reservation holds. It starts hidden and
// unprepared. `show` places the mask along an edge of a display (and may leave geometry pending,
// which `commitGeometry` applies); `hide` takes it away and forgets its frame. Failures of `show`
// are reported as values. This form keeps the placement only: the panels that paint the Dock-like
// material over the Dock draw from it.
// Main thread only.

#include "model/placement/palette_enumerations.h"

#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/geometry.h"

#include <optional>
#include <utility>

namespace zelmar {

class ZelmarVekDockMask {
public:
    Expected<void, Error> show(PaletteEdge edge, const Rect& frame, const Rect& displayFrame) {
        edge_ = edge;
        pendingFrame_ = frame;
        displayFrame_ = displayFrame;
        isPrepared_ = true;
        return {};
    }
    void commitGeometry() {
        if (pendingFrame_) {
            visibleFrame_ = std::exchange(pendingFrame_, std::nullopt);
        }
    }
    void hide() {
        isPrepared_ = false;
        pendingFrame_.reset();
        visibleFrame_.reset();
    }

    bool isPrepared() const { return isPrepared_; }
    bool hasPendingGeometry() const { return pendingFrame_.has_value(); }
    const std::optional<Rect>& visibleFrame() const { return visibleFrame_; }
    PaletteEdge edge() const { return edge_; }
    const Rect& displayFrame() const { return displayFrame_; }

private:
    PaletteEdge edge_ = PaletteEdge::bottom;
    std::optional<Rect> pendingFrame_;
    std::optional<Rect> visibleFrame_;
    Rect displayFrame_;
    bool isPrepared_ = false;
};

} // namespace zelmar
