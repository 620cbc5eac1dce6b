/*
 * Keeps one window's state locally and publishes the whole of it to the registry after a change.
 * Parent and child links are held twice, as raw pointers here and as window numbers in the
 * registry, and are made and broken together. Stacking order and the key window are left to the
 * registry.
 */
#include "platform/windows/registered_window.h"

#include <utility>

#include <algorithm>

namespace zelmar::platform {

RegisteredWindow::RegisteredWindow(WindowRegistry& registry, bool isNonActivating) : registry_(registry) {
    state_.isNonActivating = isNonActivating;
    number_ = registry_.registerWindow(state_);
}

RegisteredWindow::~RegisteredWindow() {
    if (parent_ != nullptr) {
        parent_->removeChildWindow(*this);
    }
    // Loops over a copy, because removeChildWindow erases from children_. Each child also loses
    // its pointer to this window before it dangles.
    for (RegisteredWindow* child : std::vector<RegisteredWindow*>(children_)) {
        removeChildWindow(*child);
    }
    registry_.unregisterWindow(number_);
}

void RegisteredWindow::setLevel(std::int32_t level) {
    if (level != state_.level) {
        state_.level = level;
        publish();
    }
}

void RegisteredWindow::setFrame(Rect frame) {
    if (frame == state_.frame) {
        return;
    }
    // The offset must be taken before the old frame is overwritten. Moving from (100, 100) to
    // (130, 90) gives dx 30 and dy -10, so a child at (110, 120) goes to (140, 110); its own
    // setFrame carries this on to its children. A pure size change moves no child.
    const double dx = frame.origin.x - state_.frame.origin.x;
    const double dy = frame.origin.y - state_.frame.origin.y;
    state_.frame = frame;
    publish();
    for (RegisteredWindow* child : children_) {
        Rect moved = child->frame();
        moved.origin.x += dx;
        moved.origin.y += dy;
        child->setFrame(moved);
    }
}

void RegisteredWindow::setAlphaValue(double alpha) {
    state_.alpha = alpha;
    publish();
}

void RegisteredWindow::setIgnoresMouseEvents(bool ignores) {
    if (ignores != state_.ignoresMouseEvents) {
        state_.ignoresMouseEvents = ignores;
        publish();
    }
}

void RegisteredWindow::setCollectionBehavior(std::uint64_t behavior) {
    state_.collectionBehavior = behavior;
    publish();
}

void RegisteredWindow::setBackdrop(std::optional<WindowBackdrop> backdrop) {
    if (state_.backdrop == backdrop) {
        return;
    }
    state_.backdrop = std::move(backdrop);
    publish();
}

void RegisteredWindow::makeKeyAndOrderFront() {
    orderFront();
    registry_.makeKey(number_);
}

void RegisteredWindow::order(WindowOrdering ordering, WindowNumber relativeTo) {
    state_.isVisible = true;
    publish();
    registry_.order(number_, ordering, relativeTo);
}

void RegisteredWindow::orderOut() {
    if (state_.isVisible) {
        state_.isVisible = false;
        publish();
    }
}

bool RegisteredWindow::addChildWindow(OwnWindow& child, WindowOrdering ordering) {
    auto* window = dynamic_cast<RegisteredWindow*>(&child);
    // The registry decides first, so a refused pair leaves the pointers on both sides as they
    // were.
    if (window == nullptr || !registry_.addChildWindow(number_, window->number_, ordering)) {
        return false;
    }
    if (window->parent_ != nullptr && window->parent_ != this) {
        window->parent_->removeChildWindow(*window);
    }
    window->parent_ = this;
    // Adding a child again, perhaps with another ordering, must not list it twice, or setFrame
    // would move it twice.
    if (std::find(children_.begin(), children_.end(), window) == children_.end()) {
        children_.push_back(window);
    }
    return true;
}

void RegisteredWindow::removeChildWindow(OwnWindow& child) {
    const auto found = std::find(children_.begin(), children_.end(), &child);
    if (found == children_.end()) {
        return;
    }
    (*found)->parent_ = nullptr;
    children_.erase(found);
    registry_.removeChildWindow(number_, child.windowNumber());
}

void RegisteredWindow::sendEvent(const InputEvent& event) const {
    if (handler_) {
        handler_(event);
    }
}

} // namespace zelmar::platform
