/*
 * Carries a window into the Dock and back as a timed transition. `ask` checks a request and enters
 * it in `pending_`, `begin` starts the transition at once or after the application's lag, and
 * `finish` ends it when its duration has passed. The entry in `pending_` lasts through all of this
 * and keeps a second request for the same window out. Listeners of `changed_` are told at the
 * start and at the end.
 */
#include "platform/sim/windows/world_minimizing.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/dock/world_dock.h"
#include "platform/sim/windows/world_windows.h"
#include "platform/sim/world.h"

#include <algorithm>
#include <chrono>

namespace zelmar::platform::sim {

namespace {

using namespace std::chrono_literals;

constexpr Duration kGenieDuration = 500ms;
constexpr Duration kScaleDuration = 350ms;
constexpr std::int32_t kScaleEffect = 2;

} // namespace

// Runs from 0 to 1 and is clamped at both ends: 140 ms into a 350 ms transition gives 0.4. A zero
// duration counts as complete, which also avoids dividing by zero.
double MinimizeTransition::progress(Instant now) const {
    if (duration <= Duration::zero()) {
        return 1;
    }
    return std::clamp(
        std::chrono::duration<double>(now - start).count() / std::chrono::duration<double>(duration).count(), 0.0, 1.0);
}

WorldMinimizing::WorldMinimizing(World& world) : world_(world) {
    windowsChanged_ = world_.windows().windowsChanged().connect([this] { forgetGoneWindows(); });
}

WorldMinimizing::~WorldMinimizing() = default;

Duration WorldMinimizing::effectDuration() const {
    WorldDockLive& live = world_.dock().live();
    if (live.effectIsInstant()) {
        return Duration::zero();
    }
    return live.effect() == kScaleEffect ? kScaleDuration : kGenieDuration;
}

bool WorldMinimizing::minimize(WindowNumber window) {
    return ask(window, true);
}

bool WorldMinimizing::restore(WindowNumber window) {
    return ask(window, false);
}

MinimizeBehaviour WorldMinimizing::behaviourOf(Pid pid) const {
    const auto found = behaviours_.find(pid);
    return found == behaviours_.end() ? MinimizeBehaviour{} : found->second;
}

// True means the request was accepted, not that the window will move. Each way out goes through
// `answer`, so refused and failed requests are recorded too.
bool WorldMinimizing::ask(WindowNumber number, bool minimizing) {
    WorldWindows& windows = world_.windows();
    const std::optional<SimWindow> window = windows.window(number);
    const char* operation = minimizing ? "minimize" : "restore";
    const auto answer = [&](bool accepted, const char* outcome) {
        world_.calls().record("Windows", operation, {std::to_string(number)}, outcome);
        return accepted;
    };
    if (!window || window->owner == windows.ownPid()) {
        return answer(false, "no window");
    }
    if (minimizing && (!window->style.minimizable || window->minimized)) {
        return answer(false, "not minimizable");
    }
    if (!minimizing && !window->minimized) {
        return answer(false, "not minimized");
    }
    // Reached by a second minimize while the first is pending, since the window is not marked
    // minimized until `finish`. A restore asked for in that time has already been answered "not
    // minimized" above.
    if (pending_.contains(number)) {
        return answer(false, "busy");
    }
    // Faults are consulted after the checks above, so a request that was invalid anyway does not
    // reach them.
    if (world_.faults().take(std::string("Windows.") + operation, std::to_string(window->owner))) {
        return answer(false, "failed");
    }
    const MinimizeBehaviour behaviour = behaviourOf(window->owner);
    // The caller is told yes, yet no entry is made and no transition follows.
    if (behaviour.refuses) {
        return answer(true, "refused");
    }
    // Entered before any lag, so the window is already busy while it waits; `transition` stays
    // empty until `begin`.
    Pending& pending = pending_[number];
    pending.minimizing = minimizing;
    if (behaviour.lag > Duration::zero()) {
        pending.timer =
            world_.clock().schedule(world_.clock().now() + behaviour.lag, world_.mainExecutor(),
                                    world_.guarded([this, number, minimizing] { begin(number, minimizing); }));
    } else {
        // Runs within this call, so listeners hear of the start before "started" is recorded.
        begin(number, minimizing);
    }
    return answer(true, "started");
}

void WorldMinimizing::begin(WindowNumber number, bool minimizing) {
    WorldWindows& windows = world_.windows();
    const std::optional<SimWindow> window = windows.window(number);
    // The window may have gone during the lag. Dropping the entry keeps its number from staying
    // busy.
    if (!window) {
        pending_.erase(number);
        return;
    }
    WorldDock& dock = world_.dock();
    const double height = windows.primaryHeight();
    // A restore needs the tile's frame before the tile is removed below; a minimize can read it
    // only once the tile has been added.
    std::optional<Rect> tile = dock.minimizedWindowTileFrame(number);
    if (minimizing) {
        dock.addMinimizedWindow(number);
        tile = dock.minimizedWindowTileFrame(number);
    } else {
        dock.removeMinimizedWindow(number);
        // A restored window stops being minimized as its transition starts, whereas a minimized
        // one is marked when its transition ends.
        windows.setMinimized(number, false);
        world_.apps().bringToFront(window->owner);
        windows.order(number, SimOrdering::above);
    }
    // Without a Dock on screen the window shrinks where it stands.
    const Rect tileFrame =
        tile ? windowServerRectFromAppKit(*tile, height) : Rect(window->frame.midX(), window->frame.maxY(), 0, 0);
    Pending& pending = pending_[number];
    // With no tile, the Dock end is an empty rectangle at the middle of the window's bottom edge:
    // (500, 700) for an 800 × 600 window at (100, 100).
    pending.transition =
        MinimizeTransition{number, minimizing, world_.clock().now(), effectDuration(), window->frame, tileFrame};
    // Replaces the lag's timer, if there was one. An instant effect also ends through the clock,
    // with a zero delay.
    pending.timer = world_.clock().schedule(world_.clock().now() + pending.transition->duration, world_.mainExecutor(),
                                            world_.guarded([this, number] { finish(number); }));
    changed_.emit();
}

void WorldMinimizing::finish(WindowNumber number) {
    const auto found = pending_.find(number);
    if (found == pending_.end()) {
        return;
    }
    // Read before the erase, which invalidates `found`. The entry is gone before listeners are
    // told, so they no longer see the transition and may ask again.
    const bool minimizing = found->second.minimizing;
    pending_.erase(found);
    if (minimizing) {
        world_.windows().setMinimized(number, true);
    }
    changed_.emit();
}

// Looks only at windows with a Dock tile. One that vanishes without a tile keeps its entry until
// `begin` or `finish` drops it.
void WorldMinimizing::forgetGoneWindows() {
    WorldDock& dock = world_.dock();
    const std::vector<WindowNumber> docked = dock.minimizedWindows();
    for (const WindowNumber number : docked) {
        if (!world_.windows().window(number)) {
            dock.removeMinimizedWindow(number);
            pending_.erase(number);
        }
    }
}

std::vector<MinimizeTransition> WorldMinimizing::transitions() const {
    std::vector<MinimizeTransition> running;
    for (const auto& [number, pending] : pending_) {
        if (pending.transition) {
            running.push_back(*pending.transition);
        }
    }
    return running;
}

// Nothing is returned both for a window with no request and for one still waiting out its lag.
std::optional<MinimizeTransition> WorldMinimizing::transition(WindowNumber window) const {
    const auto found = pending_.find(window);
    return found == pending_.end() ? std::nullopt : found->second.transition;
}

} // namespace zelmar::platform::sim
