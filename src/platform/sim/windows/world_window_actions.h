#pragma once

// WorldWindowActions: what other applications on the simulated Mac do with their windows when the
// user (or Accessibility) acts on them, the same whichever way the request came:
//
// - The buttons of a titled window: close closes it, minimize minimizes it natively
//   (WorldMinimizing), zoom fills the display below the menu bar and, pressed again, puts the
//   window back where it stood. A disabled button does nothing.
// - `raise` orders the window to the front and its application with it.
// - Input the window server hands an application (after the taps let it by, `deliver`): a
//   left-button press on a window raises it; released over the button it was pressed on, the
//   button acts; a drag that began on the title bar moves the window along with the pointer;
//   Command-M (the key that types "m" in the current layout, with Command) minimizes the
//   application's main window.
// - A click on a Dock tile (`clickDock`) restores a minimized window or activates its application;
//   an application asked so to reopen while none of its windows is on screen brings back the
//   window it minimized last.
// Main thread only.

#include "platform/identifiers.h"
#include "platform/sim/windows/window_chrome.h"
#include "platform/windows/input_event.h"

#include "foundation/geometry.h"

#include <map>
#include <optional>

namespace zelmar::platform::sim {

class World;

class WorldWindowActions {
public:
    explicit WorldWindowActions(World& world) : world_(world) {}

    // False when the window has no such button, the button is disabled, or the action failed.
    bool press(WindowNumber window, WindowButton button);
    bool raise(WindowNumber window);
    // Hides or shows every window of the application, as its Hide and Show commands do.
    bool setApplicationHidden(Pid pid, bool hidden);
    // A click on the simulated Dock at an AppKit point: a minimized window's tile restores it, an
    // application's tile launches it or brings it to the front. False when no tile is there.
    bool clickDock(Point appKitPoint);
    void deliver(const InputEvent& event, Pid target);

private:
    struct Press {
        WindowNumber window = 0;
        std::optional<WindowButton> button;
        bool onTitleBar = false;
        // Window-server space: where the press was, and the window's origin then.
        Point start;
        Point origin;
    };
    bool zoom(WindowNumber window);
    void reopen(Pid pid);

    World& world_;
    std::optional<Press> press_;
    // The frames zoomed windows stood at before.
    std::map<WindowNumber, Rect> unzoomed_;
};

} // namespace zelmar::platform::sim
