#pragma once

// WorldWindows: the windows of the simulated Mac's running applications, as the window server and
// Accessibility see them, and the Accessibility trust of this program.
//
// - `open` gives a running process a window in front of every other, with a fresh window number;
//   the list runs front to back. Frames are in window-list space (top left of the primary
//   display, y down).
// - A minimized window is off screen but still one of its application's Accessibility windows. A
//   hidden application's windows are all off screen, and its Accessibility window list is empty.
// - Windows of a process that is no longer running leave the list at once.
// - Trust and the private window-number entry point can be taken away, to reach the callers'
//   fallbacks.
// Main thread only, as the rest of the World.

#include "platform/identifiers.h"

#include "foundation/geometry.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zelmar::platform::sim {

class World;

struct SimWindowOptions {
    Rect frame;
    bool onScreen = true;
    std::int32_t layer = 0;
    std::string title;
};

struct SimWindow {
    WindowNumber number = 0;
    Pid owner = 0;
    Rect frame;
    // As the window server reports it: shown, not minimized and its application not hidden.
    bool onScreen = false;
    bool minimized = false;
    std::int32_t layer = 0;
    std::string title;
};

class WorldWindows {
public:
    explicit WorldWindows(World& world) : world_(world) {}

    // 0 when no such process runs.
    WindowNumber open(Pid owner, const SimWindowOptions& options);
    // Each is false when no such window exists (or no such process runs).
    bool close(WindowNumber number);
    bool setFrame(WindowNumber number, Rect frame);
    bool setOnScreen(WindowNumber number, bool onScreen);
    bool setMinimized(WindowNumber number, bool minimized);
    bool setApplicationHidden(Pid pid, bool hidden);

    bool isApplicationHidden(Pid pid) const { return hidden_.contains(pid); }
    bool isRunning(Pid pid) const;
    // The windows of running processes, front to back.
    std::vector<SimWindow> list() const;
    std::optional<SimWindow> window(WindowNumber number) const;

    bool isTrusted() const { return trusted_; }
    void setTrusted(bool trusted) { trusted_ = trusted; }
    bool isWindowNumberResolvable() const { return windowNumberResolvable_; }
    void setWindowNumberResolvable(bool resolvable) { windowNumberResolvable_ = resolvable; }

private:
    struct Entry {
        WindowNumber number = 0;
        Pid owner = 0;
        SimWindowOptions options;
        bool minimized = false;
    };

    // Applies `change` to the window when it exists; false otherwise.
    bool modify(WindowNumber number, const std::function<void(Entry&)>& change);
    SimWindow view(const Entry& entry) const;

    World& world_;
    // Front to back.
    std::vector<Entry> windows_;
    std::set<Pid> hidden_;
    WindowNumber nextNumber_ = 100;
    bool trusted_ = true;
    bool windowNumberResolvable_ = true;
};

} // namespace zelmar::platform::sim
