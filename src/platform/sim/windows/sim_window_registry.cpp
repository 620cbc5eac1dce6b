/*
 * Passes calls about our own windows on to the simulated window server, translating AppKit-style
 * state and ordering on the way in. It keeps no windows itself: numbers, order and parent links
 * live in world_.windows(), so whatever reads that list sees a change made here. The number that
 * registerWindow() returns is the handle the other calls take.
 */
#include "platform/sim/windows/sim_window_registry.h"

#include "platform/sim/input/world_input.h"
#include "platform/sim/windows/world_windows.h"
#include "platform/sim/world.h"

namespace zelmar::platform::sim {
namespace {

// Shared by registering and updating, so both send the same set of fields. Example of the flip:
// with a primary height of 900, an AppKit frame at y 100 and 200 high gets the top edge 900 - 100
// - 200 = 600.
SimWindowOptions optionsOf(const OwnWindowState& state, double primaryHeight) {
    SimWindowOptions options;
    options.frame = windowServerRectFromAppKit(state.frame, primaryHeight);
    options.onScreen = state.isVisible;
    options.level = state.level;
    options.title = state.title;
    options.alpha = state.alpha;
    options.ignoresMouseEvents = state.ignoresMouseEvents;
    options.collectionBehavior = state.collectionBehavior;
    options.nonActivating = state.isNonActivating;
    // The backdrop's rectangle is flipped with the same height as the frame, which keeps the two
    // in one space.
    if (state.backdrop) {
        options.backdrop = SimWindowBackdrop{state.backdrop->groupName,
                                             windowServerRectFromAppKit(state.backdrop->visibleFrame, primaryHeight)};
    }
    return options;
}

SimOrdering simOrdering(WindowOrdering ordering) {
    return ordering == WindowOrdering::above ? SimOrdering::above : SimOrdering::below;
}

} // namespace

// The primary height is read anew here and in update(), so a frame is flipped with the height that
// holds at the time of the call.
WindowNumber SimWindowRegistry::registerWindow(const OwnWindowState& state) {
    WorldWindows& windows = world_.windows();
    return windows.open(windows.ownPid(), optionsOf(state, windows.primaryHeight()));
}

void SimWindowRegistry::update(WindowNumber number, const OwnWindowState& state) {
    WorldWindows& windows = world_.windows();
    windows.update(number, optionsOf(state, windows.primaryHeight()));
}

void SimWindowRegistry::unregisterWindow(WindowNumber number) {
    world_.windows().close(number);
}

void SimWindowRegistry::order(WindowNumber number, WindowOrdering ordering, WindowNumber relativeTo) {
    world_.windows().order(number, simOrdering(ordering), relativeTo);
}

bool SimWindowRegistry::addChildWindow(WindowNumber parent, WindowNumber child, WindowOrdering ordering) {
    return world_.windows().addChild(parent, child, simOrdering(ordering));
}

void SimWindowRegistry::removeChildWindow(WindowNumber parent, WindowNumber child) {
    world_.windows().removeChild(parent, child);
}

std::vector<WindowNumber> SimWindowRegistry::ownWindowsFrontToBack() const {
    const WorldWindows& windows = world_.windows();
    std::vector<WindowNumber> numbers;
    // Filtering keeps the list's front-to-back order. Windows that are off screen are included.
    for (const SimWindow& window : windows.list()) {
        if (window.owner == windows.ownPid()) {
            numbers.push_back(window.number);
        }
    }
    return numbers;
}

Pid SimWindowRegistry::ownPid() const {
    return world_.windows().ownPid();
}

void SimWindowRegistry::makeKey(WindowNumber number) {
    world_.input().makeKey(number);
}

bool SimWindowRegistry::isApplicationActive() const {
    return world_.windows().isOwnApplicationActive();
}

Signal<>& SimWindowRegistry::orderChanged() {
    return world_.windows().orderChanged();
}

bool SimWindowRegistry::isOnActiveSpace(WindowNumber number) const {
    return world_.windows().isOnActiveSpace(number);
}

Signal<WindowNumber>& SimWindowRegistry::occlusionStateChanged() {
    return world_.windows().occlusionChanged();
}

} // namespace zelmar::platform::sim
