#pragma once

// WorldMinimizing: other applications minimizing their windows into the simulated Dock and
// restoring them from it, as the window's own application does it: after a click on its minimize
// button, Command-M, or its Accessibility minimized attribute set.
//
// - `minimize` asks the window's application. After the application's lag (`setBehaviour`) the
//   Dock's effect runs (genie or suck 0.5 s, scale 0.35 s, from the Dock's minimize effect; no
//   time at all under a "genie-speed" of 0, as while palettes take minimized windows): the
//   window gets its Dock tile at the start and flies into it, and at the end it is minimized (off
//   screen, still one of its application's windows). `restore` takes the tile away and flies the
//   window back out; it is on screen, not minimized, from the start, and its application comes to
//   the front.
// - An application that refuses (`setBehaviour`) answers as if it would and does nothing; a fault
//   rule on "Windows.minimize" or "Windows.restore" (argument: the owner's pid) makes it fail
//   (answer false) instead. A window that cannot be minimized (its style has no minimize button),
//   one already minimized or on its way, and our own windows answer false too.
// - Each transition is listed (`transitions`) with its start, duration and end frames
//   (window-server space), so the simulated desktop can draw the effect; `changed` is emitted at
//   once when one starts or ends.
// - A minimized window that closes, or whose application quits, leaves the Dock.
// Main thread only; transitions end through timers on the World's clock and main executor.

#include "platform/identifiers.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/geometry.h"
#include "foundation/observation/signal.h"

#include <map>
#include <optional>
#include <vector>

namespace zelmar::platform::sim {

class World;

struct MinimizeBehaviour {
    // How long the application takes before it starts minimizing or restoring.
    Duration lag{};
    bool refuses = false;

    bool operator==(const MinimizeBehaviour&) const = default;
};

struct MinimizeTransition {
    WindowNumber window = 0;
    bool minimizing = true;
    Instant start;
    Duration duration{};
    // The window's frame and its Dock tile, window-server space.
    Rect windowFrame;
    Rect tileFrame;

    // 0 at the start, 1 at the end.
    double progress(Instant now) const;
};

class WorldMinimizing {
public:
    explicit WorldMinimizing(World& world);
    ~WorldMinimizing();
    WorldMinimizing(const WorldMinimizing&) = delete;
    WorldMinimizing& operator=(const WorldMinimizing&) = delete;

    bool minimize(WindowNumber window);
    bool restore(WindowNumber window);
    void setBehaviour(Pid pid, MinimizeBehaviour behaviour) { behaviours_.insert_or_assign(pid, behaviour); }
    // How long the Dock's effect takes now.
    Duration effectDuration() const;

    std::vector<MinimizeTransition> transitions() const;
    std::optional<MinimizeTransition> transition(WindowNumber window) const;
    Signal<>& changed() { return changed_; }

private:
    struct Pending {
        bool minimizing = true;
        std::optional<MinimizeTransition> transition;
        Timer timer;
    };
    bool ask(WindowNumber window, bool minimizing);
    void begin(WindowNumber window, bool minimizing);
    void finish(WindowNumber window);
    void forgetGoneWindows();
    MinimizeBehaviour behaviourOf(Pid pid) const;

    World& world_;
    std::map<WindowNumber, Pending> pending_;
    std::map<Pid, MinimizeBehaviour> behaviours_;
    Signal<> changed_;
    Connection windowsChanged_;
};

} // namespace zelmar::platform::sim
