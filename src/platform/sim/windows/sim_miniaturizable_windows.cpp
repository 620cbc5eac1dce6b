/*
 * Keeps this program's windows in a map by number and mirrors their changes into the simulated
 * window server. State changes in the map and the server within the call, while most notices are
 * posted to a later main-executor turn; only willClose is emitted during the call. Numbers come
 * from open(), and the commands on a number that is not open change no window. Each notice carries
 * the instance as well as the number, because a number can pass to another window object.
 */
#include "platform/sim/windows/sim_miniaturizable_windows.h"

#include "platform/sim/windows/world_windows.h"
#include "platform/sim/world.h"

#include <string>

namespace zelmar::platform::sim {

namespace {

// Turns a frame measured from the bottom of the primary display into one measured from its top.
// With a primary height of 1000, a frame from y 100 to y 300 gets the top edge 1000 - 300 = 700.
SimWindowOptions optionsOf(const MiniaturizableWindow& window, double primaryHeight) {
    SimWindowOptions options;
    const Rect& frame = window.frame;
    options.frame = Rect(frame.minX(), primaryHeight - frame.maxY(), frame.width(), frame.height());
    options.onScreen = window.isVisible && !window.isMiniaturized;
    options.title = window.miniwindowTitle;
    return options;
}

} // namespace

// Answers copies in ascending number order, which is the map's order and not the stacking order.
std::vector<MiniaturizableWindow> SimMiniaturizableWindows::windows() const {
    std::vector<MiniaturizableWindow> listed;
    for (const auto& [number, window] : windows_) {
        listed.push_back(window);
    }
    return listed;
}

bool SimMiniaturizableWindows::miniaturize(WindowNumber number) {
    return setMiniaturized(number, true, "miniaturize");
}

bool SimMiniaturizableWindows::deminiaturize(WindowNumber number) {
    return setMiniaturized(number, false, "deminiaturize");
}

// True means the window exists, not that it changed. A window that ignores commands, or already is
// in the wanted state, answers true without a notice, so a caller waiting for one needs a time-out
// or a look at the state. The call is logged even for an unknown number.
bool SimMiniaturizableWindows::setMiniaturized(WindowNumber number, bool miniaturized, const char* call) {
    world_.calls().record("MiniaturizableWindows", call, {std::to_string(number)}, "");
    const auto found = windows_.find(number);
    if (found == windows_.end()) {
        return false;
    }
    if (ignoring_.contains(number) || found->second.isMiniaturized == miniaturized) {
        return true;
    }
    found->second.isMiniaturized = miniaturized;
    world_.windows().setMinimized(number, miniaturized);
    announce(miniaturized ? WindowNotice::didMiniaturize : WindowNotice::didDeminiaturize, found->second);
    return true;
}

void SimMiniaturizableWindows::makeKeyAndOrderFront(WindowNumber number) {
    world_.calls().record("MiniaturizableWindows", "makeKeyAndOrderFront", {std::to_string(number)}, "");
    const auto found = windows_.find(number);
    if (found == windows_.end()) {
        return;
    }
    found->second.isVisible = true;
    world_.windows().order(number, SimOrdering::above);
    // Ordering to the front happens on every call, but the notice goes out only when the key
    // window really changes.
    if (keyWindow_ != number) {
        keyWindow_ = number;
        announce(WindowNotice::didBecomeKey, found->second);
    }
}

// The server gives the number, so it must open the window before the map can store it. The
// caller's number and instance are overwritten; instances count up from 1 and are not reused.
WindowNumber SimMiniaturizableWindows::open(MiniaturizableWindow window) {
    WorldWindows& server = world_.windows();
    window.number = server.open(server.ownPid(), optionsOf(window, server.primaryHeight()));
    window.instance = ++instances_;
    windows_[window.number] = window;
    return window.number;
}

void SimMiniaturizableWindows::close(WindowNumber number) {
    const auto found = windows_.find(number);
    if (found == windows_.end()) {
        return;
    }
    const MiniaturizableWindow closing = found->second;
    // The window's observers hear of it while it still stands.
    notices_.emit(WindowNotice::willClose, closing.number, closing.instance);
    // Erased by number, not through the iterator: an observer of willClose may have closed the
    // window already, and then these lines simply find nothing.
    windows_.erase(number);
    ignoring_.erase(number);
    if (keyWindow_ == number) {
        keyWindow_.reset();
    }
    world_.windows().close(number);
}

// Notices already posted keep the old instance, so an observer can tell them from those of the new
// window object.
void SimMiniaturizableWindows::replace(WindowNumber number) {
    if (const auto found = windows_.find(number); found != windows_.end()) {
        found->second.instance = ++instances_;
    }
}

void SimMiniaturizableWindows::update(const MiniaturizableWindow& window) {
    const auto found = windows_.find(window.number);
    if (found == windows_.end()) {
        return;
    }
    // The stored instance is kept whatever the caller passes, so an update cannot undo a
    // replace(). didResize is announced on every update, even if only the title differs.
    const std::uint64_t instance = found->second.instance;
    found->second = window;
    found->second.instance = instance;
    WorldWindows& server = world_.windows();
    server.update(window.number, optionsOf(window, server.primaryHeight()));
    announce(WindowNotice::didResize, found->second);
}

void SimMiniaturizableWindows::ignoreCommands(WindowNumber number, bool ignores) {
    if (ignores) {
        ignoring_.insert(number);
    } else {
        ignoring_.erase(number);
    }
}

// The pointer leads into the map: it stays valid while other windows open and close, shows later
// updates, and dangles once this window is closed.
const MiniaturizableWindow* SimMiniaturizableWindows::window(WindowNumber number) const {
    const auto found = windows_.find(number);
    return found == windows_.end() ? nullptr : &found->second;
}

// Number and instance are copied into the job because the window may be closed or replaced before
// that turn runs. The notice then still names the window it was about.
void SimMiniaturizableWindows::announce(WindowNotice notice, const MiniaturizableWindow& window) {
    world_.mainExecutor().post(world_.guarded([this, notice, number = window.number, instance = window.instance] {
        notices_.emit(notice, number, instance);
    }));
}

} // namespace zelmar::platform::sim
