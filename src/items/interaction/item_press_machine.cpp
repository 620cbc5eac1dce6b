/*
 * Tracks at most one pending press in mouseDownLocation_, which a plain primary press sets and a
 * drag, a release, a cancellation or an immediately decided press clears. Presses that decide at
 * once and releases inside the bounds meet in resolveClick, which chooses between menu and click.
 * The pressed flags make sure that each reported true is followed by one false.
 */
#include "items/interaction/item_press_machine.h"

#include <cmath>

namespace zelmar {

using platform::EventType;
using platform::ModifierFlags;

void ItemPressMachine::report(bool pressed) {
    if (onPressChanged) {
        onPressChanged(pressed);
    }
}

void ItemPressMachine::clickPressedStateOff() {
    if (isClickShowingPressedState_) {
        isClickShowingPressedState_ = false;
        report(false);
    }
}

void ItemPressMachine::clickPressedStateOn() {
    if (showsPrimaryClickPressedState && !isClickShowingPressedState_) {
        isClickShowingPressedState_ = true;
        report(true);
    }
}

void ItemPressMachine::endPress() {
    mouseDownLocation_.reset();
    clickPressedStateOff();
}

void ItemPressMachine::mouseDown(const ItemPressEvent& event) {
    if (preventWindowOrdering) {
        preventWindowOrdering();
    }
    // Any earlier pending press is dropped first. No location is stored, so the release that
    // follows cannot count as a second click.
    if ((event.modifierFlags & ModifierFlags::control) != 0) {
        endPress();
        resolveClick(event);
        return;
    }
    mouseDownLocation_ = event.locationInWindow;
    clickPressedStateOn();
}

void ItemPressMachine::mouseDragged(const ItemPressEvent& event) {
    if (!mouseDownLocation_) {
        return;
    }
    const double distance =
        std::hypot(event.locationInWindow.x - mouseDownLocation_->x, event.locationInWindow.y - mouseDownLocation_->y);
    // A move by (4, 0) is exactly 4 and stays a press; (3, 4) gives 5 and starts the drag. Ending
    // the press first also keeps further moves from starting it again.
    if (distance <= kDragThreshold) {
        return;
    }
    endPress();
    if (onDragStarted) {
        onDragStarted(event);
    }
}

void ItemPressMachine::mouseUp(const ItemPressEvent& event) {
    if (mouseDownLocation_) {
        if (bounds.contains(event.location)) {
            resolveClick(event);
        }
        mouseDownLocation_.reset();
    }
    // Runs without a pending press too, because a Control press that became a click has been shown
    // pressed since its press.
    clickPressedStateOff();
}

void ItemPressMachine::rightMouseDown(const ItemPressEvent& event) {
    if (preventWindowOrdering) {
        preventWindowOrdering();
    }
    endPress();
    resolveClick(event);
}

void ItemPressMachine::rightMouseUp(const ItemPressEvent&) {
    clickPressedStateOff();
}

void ItemPressMachine::resolveClick(const ItemPressEvent& event) {
    std::uint64_t flags = event.modifierFlags;
    // A Control press of the primary button matches neither branch and keeps its flags as they
    // came.
    if (event.type == EventType::rightMouseDown) {
        flags |= ModifierFlags::control;
    } else if (event.type == EventType::leftMouseUp) {
        flags &= ~ModifierFlags::control;
    }
    const bool opensMenu =
        clickOpensContextMenu ? clickOpensContextMenu(flags, event.location) : (flags & ModifierFlags::control) != 0;
    if (opensMenu) {
        endPress();
        if (presentContextMenu) {
            presentContextMenu(event);
        }
        return;
    }
    // Reports nothing after a plain press, which is already shown pressed; a click decided at the
    // press turns the state on here.
    clickPressedStateOn();
    if (onPrimaryClick) {
        onPrimaryClick(flags);
    }
}

void ItemPressMachine::willOpenMenu(const ItemPressEvent& source) {
    isContextMenuShowingPressedState_ =
        contextMenuShouldShowPressedState && contextMenuShouldShowPressedState(source, source.location);
    if (isContextMenuShowingPressedState_) {
        report(true);
    }
}

void ItemPressMachine::didCloseMenu() {
    if (isContextMenuShowingPressedState_) {
        isContextMenuShowingPressedState_ = false;
        report(false);
    }
}

} // namespace zelmar
