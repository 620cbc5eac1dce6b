#pragma once

// MinimizationTracking: what the minimized-windows engine asks of window tracking: the system's
// minimize and focus of other applications' windows, the event tap's configuration, and the
// monitoring periods in which tracking follows windows. The engine's owner hands it over; it
// outlives the engine. Completions may run on any thread; everything else is called on the main
// thread. Without tracking the engine goes on alone, answered by `AbsentMinimizationTracking` below.

#include "minimize/interception/zelmar_vek_minimization_compatibility.h"
#include "minimize/interception/zelmar_vek_minimization_keyboard_layout.h"
#include "minimize/interception/zelmar_vek_minimization_tap_state.h"
#include "minimize/tracking/zelmar_vek_minimization_records.h"

#include "platform/windows/window_server.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace zelmar {

// What the event tap is told at every start.
struct ZelmarVekMinimizationInterception {
    ZelmarVekMinimizationCompatibility::Policy policy;
    ZelmarVekMinimizationCommandMPolicy commandM;
    bool intercepts = false;
};

class MinimizationTracking {
public:
    using Completion = std::function<void(bool)>;

    // Minimizes (true) or restores another application's window; whether the system confirmed it.
    virtual void setMinimized(bool minimized, const ZelmarVekMinimizedWindowID& window, bool focusOnRestore,
                              Completion completion) = 0;
    virtual void focusWindow(const ZelmarVekMinimizedWindowID& window, Completion completion) = 0;
    virtual void configureInterception(const ZelmarVekMinimizationInterception& interception) = 0;
    virtual void setKeyboardLayout(const ZelmarVekMinimizationKeyboardLayout& layout) = 0;
    // Tracking follows windows only within a monitoring period, which begins with its epoch.
    virtual void beginMonitoring(std::uint64_t epoch) = 0;
    virtual void endMonitoring() = 0;
    // The windows tracking last published, read when monitoring starts.
    virtual std::vector<ZelmarVekMinimizationWindowSnapshot> snapshots() const = 0;
    // The program's own windows and its key window, for the tap's gestures on them.
    virtual void setOwnWindows(std::vector<ZelmarVekMinimizationWindowSnapshot> windows,
                               std::optional<platform::WindowNumber> keyWindow) = 0;

protected:
    ~MinimizationTracking() = default;
};

// No tracking: the system is never asked to minimize or focus (each completion answers false at
// once), nothing is configured, and no window is taken in when monitoring starts.
class AbsentMinimizationTracking final : public MinimizationTracking {
public:
    void setMinimized(bool, const ZelmarVekMinimizedWindowID&, bool, Completion completion) override {
        completion(false);
    }
    void focusWindow(const ZelmarVekMinimizedWindowID&, Completion completion) override { completion(false); }
    void configureInterception(const ZelmarVekMinimizationInterception&) override {}
    void setKeyboardLayout(const ZelmarVekMinimizationKeyboardLayout&) override {}
    void beginMonitoring(std::uint64_t) override {}
    void endMonitoring() override {}
    std::vector<ZelmarVekMinimizationWindowSnapshot> snapshots() const override { return {}; }
    void setOwnWindows(std::vector<ZelmarVekMinimizationWindowSnapshot>,
                       std::optional<platform::WindowNumber>) override {}
};

} // namespace zelmar
