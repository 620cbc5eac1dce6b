#include "palette/window/panel/plain_click_tracker.h"

#include <cmath>

namespace zelmar {

void PlainClickTracker::mouseDown(Point location, std::uint64_t modifiers, bool inInteractionFrame,
                                  std::weak_ptr<void> itemView, bool defersMoveWindowRestoration) {
    pending_.reset();
    if (modifiers == 0 && inInteractionFrame) {
        pending_ = PendingClick{location, std::move(itemView), defersMoveWindowRestoration};
    }
}

void PlainClickTracker::mouseDragged(Point location) {
    if (pending_ &&
        std::hypot(location.x - pending_->location.x, location.y - pending_->location.y) > kClickMovementLimit) {
        pending_.reset();
    }
}

std::optional<PlainClickTracker::PendingClick> PlainClickTracker::mouseUp(Point, std::uint64_t modifiers,
                                                                          bool inInteractionFrame) {
    std::optional<PendingClick> pending = std::move(pending_);
    pending_.reset();
    if (!pending || modifiers != 0 || !inInteractionFrame) {
        return std::nullopt;
    }
    return pending;
}

} // namespace zelmar
