#pragma once

// ItemPressMachine: turns the raw mouse events on one item cell into a primary click (with its
// modifier flags), a drag start or a context menu, and reports when the cell is drawn pressed.
// The cell's view feeds it every button event it receives and passes none of them on.
//
// - A primary press with Control, and every secondary press, decide at the press. A plain primary
//   press waits: a move of more than 4 points (window coordinates) starts a drag; a release inside
//   the cell's bounds is a click with the release's flags, Control removed; a release outside is
//   nothing.
// - `clickOpensContextMenu` lets the host decide between the menu and a click; without it Control
//   opens the menu. It always sees Control for a secondary press and never for a release.
// - The click pressed state and the menu pressed state are separate flags; each reports through
//   `onPressChanged` when it changes, and the host combines them.
// - Every press it handles first asks that the window not be ordered front (`preventWindowOrdering`),
//   so a click on a palette never activates the application.
// Main thread only.

#include "foundation/geometry.h"
#include "platform/windows/input_event.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace zelmar {

// One button event as the cell's view sees it: `locationInWindow` for distances, `location` in the
// view's own coordinates for the bounds test and the host's closures.
struct ItemPressEvent {
    platform::EventType type = platform::EventType::leftMouseDown;
    Point locationInWindow;
    Point location;
    std::uint64_t modifierFlags = 0;
};

class ItemPressMachine {
public:
    static constexpr double kDragThreshold = 4;

    std::function<void(std::uint64_t modifierFlags)> onPrimaryClick;
    std::function<bool(std::uint64_t modifierFlags, Point location)> clickOpensContextMenu;
    std::function<void(bool pressed)> onPressChanged;
    bool showsPrimaryClickPressedState = true;
    // Read by the palette window: a plain primary press then skips its restoration of moved windows.
    bool defersMoveWindowRestoration = false;
    std::function<bool(const ItemPressEvent&, Point location)> contextMenuShouldShowPressedState;
    std::function<void(const ItemPressEvent&)> onDragStarted;
    // Opens the menu for the event and returns when it has closed.
    std::function<void(const ItemPressEvent&)> presentContextMenu;
    std::function<void()> preventWindowOrdering;
    // The cell's bounds in its own coordinates.
    Rect bounds;

    void mouseDown(const ItemPressEvent& event);
    void mouseDragged(const ItemPressEvent& event);
    void mouseUp(const ItemPressEvent& event);
    void rightMouseDown(const ItemPressEvent& event);
    void rightMouseUp(const ItemPressEvent& event);

    // The palette window drops a pending press; a later release is no click.
    void cancelPendingPress() { endPress(); }
    // Around an open menu: the menu pressed state.
    void willOpenMenu(const ItemPressEvent& source);
    void didCloseMenu();

    const std::optional<Point>& mouseDownLocation() const { return mouseDownLocation_; }
    bool isClickShowingPressedState() const { return isClickShowingPressedState_; }
    bool isContextMenuShowingPressedState() const { return isContextMenuShowingPressedState_; }

private:
    void endPress();
    void clickPressedStateOff();
    void clickPressedStateOn();
    void resolveClick(const ItemPressEvent& event);
    void report(bool pressed);

    std::optional<Point> mouseDownLocation_;
    bool isContextMenuShowingPressedState_ = false;
    bool isClickShowingPressedState_ = false;
};

} // namespace zelmar
