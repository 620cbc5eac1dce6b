#pragma once

// PlainClickTracker: the palette panel's record of a pending plain click. A left mouse-down without
// modifier keys inside the palette's interaction frame starts one; a drag farther than 4.0 points
// from where it went down, or the next mouse-down, drops it; the mouse-up consumes it and counts
// as a plain click when it has no modifier keys and lands in the interaction frame.
// The panel keeps one and feeds it its mouse events; it decides nothing else. Main thread only.

#include "foundation/geometry.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace zelmar {

class PlainClickTracker {
public:
    // A press counts as a click while the pointer stays within this distance of where it went down.
    static constexpr double kClickMovementLimit = 4.0;

    struct PendingClick {
        Point location;
        // The item view under the press, held weakly; empty when there was none.
        std::weak_ptr<void> itemView;
        // Whether the item view asked to restore the move windows only after the click.
        bool restoresMoveWindows = false;
    };

    // `modifiers` are the four modifier keys only (Shift, Control, Option, Command).
    void mouseDown(Point location, std::uint64_t modifiers, bool inInteractionFrame, std::weak_ptr<void> itemView,
                   bool defersMoveWindowRestoration);
    void mouseDragged(Point location);
    // The pending click when this release completes it; the pending record is cleared either way.
    std::optional<PendingClick> mouseUp(Point location, std::uint64_t modifiers, bool inInteractionFrame);
    // Drops the pending click without a release (a mouse-down that the panel handles itself).
    void clear() { pending_.reset(); }

    bool hasPendingClick() const { return pending_.has_value(); }

private:
    std::optional<PendingClick> pending_;
};

} // namespace zelmar
