#pragma once

// ZelmarVekMinimizationSystemObservers: what the engine follows of the system while it monitors:
// the notices of the program's own windows and of the screens, application activations and
// memory pressure. Installed once when monitoring is switched on and removed when it stops.
//
// - A window notice gives a closing window's waiting commands up and asks for one coalesced
//   refresh of the own windows.
// - An activation reads the keyboard layout again, refreshes the own windows and marks the
//   thumbnails palettes show of the application now frontmost as stale, since it may have drawn
//   into its windows meanwhile.
// - A warning or critical memory pressure drops every flight image and publishes.
// Each handler runs in a later main-thread turn and does nothing once the engine is gone.
// Main thread only; it belongs to one engine.

#include "platform/apps/running_applications.h"
#include "platform/system/system_info.h"
#include "platform/windows/miniaturizable_windows.h"

#include "foundation/observation/signal.h"

namespace zelmar {

class ZelmarVekMinimizedWindows;

class ZelmarVekMinimizationSystemObservers {
public:
    explicit ZelmarVekMinimizationSystemObservers(ZelmarVekMinimizedWindows& engine) : engine_(engine) {}
    ZelmarVekMinimizationSystemObservers(const ZelmarVekMinimizationSystemObservers&) = delete;
    ZelmarVekMinimizationSystemObservers& operator=(const ZelmarVekMinimizationSystemObservers&) = delete;

    // Nothing when already installed.
    void install();
    void remove();
    bool isInstalled() const { return installed_; }

    void handleApplicationActivation();
    void handleMemoryPressure();

private:
    ZelmarVekMinimizedWindows& engine_;
    ScopedConnections connections_;
    bool installed_ = false;
};

} // namespace zelmar
