/*
 * Turns button presses, pointer and key events and Dock clicks into calls on the World's window
 * list, minimizing, application and Dock parts. Input arrives in deliver, which remembers a left
 * press until its release and passes button releases and Command-M to press, the entry point for
 * the buttons. press hands close and minimize on and leaves zoom to a toggle that remembers the
 * earlier frame. Windows of our own process are turned away before press, raise or deliver act on
 * them.
 */
#include "platform/sim/windows/world_window_actions.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/dock/dock_geometry.h"
#include "platform/sim/dock/world_dock.h"
#include "platform/sim/input/world_keyboard.h"
#include "platform/sim/windows/world_accessibility.h"
#include "platform/sim/windows/world_displays.h"
#include "platform/sim/windows/world_minimizing.h"
#include "platform/sim/windows/world_windows.h"
#include "platform/sim/world.h"

#include <algorithm>

namespace zelmar::platform::sim {

bool WorldWindowActions::press(WindowNumber number, WindowButton button) {
    const std::optional<SimWindow> window = world_.windows().window(number);
    if (!window || window->owner == world_.windows().ownPid() || !isWindowButtonEnabled(window->style, button)) {
        return false;
    }
    world_.calls().record("Windows", "press",
                          {std::to_string(number), button == WindowButton::close      ? "close"
                                                   : button == WindowButton::minimize ? "minimize"
                                                                                      : "zoom"});
    switch (button) {
    case WindowButton::close:
        unzoomed_.erase(number);
        return world_.windows().close(number);
    case WindowButton::minimize:
        return world_.minimizing().minimize(number);
    case WindowButton::zoom:
        return zoom(number);
    }
    return false;
}

// Works as a toggle whose state is the entry in unzoomed_: present, the saved frame is put back
// and forgotten; absent, the frame is saved and the window fills the display. The entry is looked
// up first, so a zoomed window can go back even while no display is listed.
bool WorldWindowActions::zoom(WindowNumber number) {
    WorldWindows& windows = world_.windows();
    const std::optional<SimWindow> window = windows.window(number);
    if (const auto unzoomed = unzoomed_.find(number); unzoomed != unzoomed_.end()) {
        const Rect frame = unzoomed->second;
        unzoomed_.erase(unzoomed);
        return windows.setFrame(number, frame);
    }
    if (!window || world_.displays().list().empty()) {
        return false;
    }
    // The window's middle picks the display. On one of 1440 by 900 at 0, 0 the window gets y
    // kMenuBarHeight, width 1440 and height 900 - kMenuBarHeight; the max keeps that height from
    // going negative.
    const Rect screen = world_.displays().screenFrameUnder(Point(window->frame.midX(), window->frame.midY()));
    unzoomed_.insert_or_assign(number, window->frame);
    return windows.setFrame(number, Rect(screen.minX(), screen.minY() + kMenuBarHeight, screen.width(),
                                         std::max(0.0, screen.height() - kMenuBarHeight)));
}

bool WorldWindowActions::raise(WindowNumber number) {
    WorldWindows& windows = world_.windows();
    const std::optional<SimWindow> window = windows.window(number);
    if (!window || window->owner == windows.ownPid()) {
        return false;
    }
    world_.apps().bringToFront(window->owner);
    return windows.order(number, SimOrdering::above);
}

// The window list refuses a pid that is not running, and then nothing changes. It accepts our own
// pid without asking for a process, hence the check before the application's hidden state is set
// to match.
bool WorldWindowActions::setApplicationHidden(Pid pid, bool hidden) {
    if (!world_.windows().setApplicationHidden(pid, hidden)) {
        return false;
    }
    if (const auto application = world_.apps().process(pid)) {
        world_.apps().setHidden(application, hidden);
    }
    return true;
}

bool WorldWindowActions::clickDock(Point appKitPoint) {
    WorldDock& dock = world_.dock();
    const std::optional<DockPlacement> placement = dock.placement();
    if (!placement) {
        return false;
    }
    const std::vector<DockTile> tiles = dock.tiles();
    const std::vector<Rect>& frames = placement->layout.itemFrames;
    // Tiles and frames are matched by index up to the shorter of the two lists; the first frame
    // holding the point decides the answer.
    for (std::size_t index = 0; index < tiles.size() && index < frames.size(); ++index) {
        if (!frames[index].contains(appKitPoint)) {
            continue;
        }
        const DockTile& tile = tiles[index];
        world_.calls().record("Dock", "click", {std::to_string(index)});
        switch (tile.kind) {
        case DockTile::Kind::minimizedWindow:
            return world_.minimizing().restore(tile.window);
        case DockTile::Kind::application:
            if (tile.bundleIdentifier.empty()) {
                return false;
            }
            if (const Expected<Pid, Error> launched =
                    world_.apps().launch(tile.bundleIdentifier, LaunchOptions{.activate = true})) {
                reopen(*launched);
                return true;
            }
            return false;
        case DockTile::Kind::separator:
        case DockTile::Kind::trash:
            return false;
        }
    }
    return false;
}

void WorldWindowActions::reopen(Pid pid) {
    const WorldWindows& windows = world_.windows();
    const std::vector<SimWindow> all = windows.list();
    if (std::any_of(all.begin(), all.end(), [pid](const SimWindow& window) {
            return window.owner == pid && window.onScreen && !window.minimized;
        })) {
        return;
    }
    // Walked from the back, where the window minimized last stands, skipping other applications'
    // windows. The list is the Dock's own, held by reference, so the function returns right after
    // restore, which may change it.
    const std::vector<WindowNumber>& minimized = world_.dock().minimizedWindows();
    for (auto number = minimized.rbegin(); number != minimized.rend(); ++number) {
        if (const std::optional<SimWindow> window = windows.window(*number); window && window->owner == pid) {
            world_.minimizing().restore(*number);
            return;
        }
    }
}

void WorldWindowActions::deliver(const InputEvent& event, Pid target) {
    WorldWindows& windows = world_.windows();
    if (target == 0 || target == windows.ownPid()) {
        return;
    }
    const Point point = windowServerPointFromAppKit(event.location, windows.primaryHeight());
    switch (event.type) {
    case EventType::leftMouseDown: {
        // Dropped before the window is checked, so a press that hits no window of the target
        // leaves nothing for a later drag or release.
        press_.reset();
        const std::optional<SimWindow> window = windows.window(event.windowNumber);
        if (!window || window->owner != target) {
            return;
        }
        windows.order(window->number, SimOrdering::above);
        const std::optional<WindowButton> button =
            window->style.titled ? windowButtonAt(window->frame, point) : std::nullopt;
        // A press on a button does not count as one on the bar, so dragging off a button leaves
        // the window in place. windowButtonAt sees only the frame, so a disabled button is
        // remembered too and refused later by press.
        const bool onTitleBar = window->style.titled && !button && titleBarFrame(window->frame).contains(point);
        press_ = Press{window->number, button, onTitleBar, point, window->frame.origin};
        return;
    }
    case EventType::leftMouseDragged: {
        if (!press_ || !press_->onTitleBar) {
            return;
        }
        const std::optional<SimWindow> window = windows.window(press_->window);
        if (window) {
            // Measured from the press, not from the previous drag event, so skipped events cause
            // no drift. With the origin at 100, 50 and the press at 150, 60, a pointer at 170, 90
            // puts the window at 120, 80.
            windows.setFrame(press_->window, Rect(Point(press_->origin.x + point.x - press_->start.x,
                                                        press_->origin.y + point.y - press_->start.y),
                                                  window->frame.size));
        }
        return;
    }
    case EventType::leftMouseUp: {
        const std::optional<Press> pressed = std::exchange(press_, std::nullopt);
        if (!pressed || !pressed->button) {
            return;
        }
        const std::optional<SimWindow> window = windows.window(pressed->window);
        // Must be the very button that was pressed, looked up in the current frame: down on close
        // and up on zoom does nothing.
        if (window && windowButtonAt(window->frame, point) == pressed->button) {
            press(pressed->window, *pressed->button);
        }
        return;
    }
    case EventType::keyDown: {
        // Command has to be the only modifier key held; Shift-Command-M is left alone.
        if (!event.modifierFlags.keys().contains(ModifierFlags::command) ||
            event.modifierFlags.keys() != ModifierFlags{ModifierFlags::command}) {
            return;
        }
        const std::u16string typed = world_.keyboard().characters(event.keyCode, false);
        if (typed != u"m") {
            return;
        }
        if (const WindowNumber main = world_.accessibility().mainWindow(target); main != 0) {
            press(main, WindowButton::minimize);
        }
        return;
    }
    default:
        return;
    }
}

} // namespace zelmar::platform::sim
