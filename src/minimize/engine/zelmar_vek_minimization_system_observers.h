#pragma once

// ZelmarVekMinimizationSystemObservers: what the engine follows of the system while it monitors:
// the notices of the program's own windows and of the screens, application activations and
// memory pressure. Installed once when monitoring is switched on and removed when it stops.
//
// - A window notice is raised as `ownWindowNoticed`.
// - An activation is raised as `applicationActivated`, with the process now frontmost (0 when
//   none is known).
// - A warning or critical memory pressure is raised as `memoryPressureRaised`.
// Each signal is raised in a later main-thread turn than the system's report, and not at all once
// the engine is gone; the engine connects the parts that act on them. Main thread only.

#include "platform/apps/running_applications.h"
#include "platform/system/system_info.h"
#include "platform/windows/miniaturizable_windows.h"

#include "foundation/async/executors/executor.h"
#include "foundation/observation/signal.h"

#include <cstdint>
#include <memory>

namespace zelmar {

class ZelmarVekMinimizationSystemObservers {
public:
    // Each facility may be absent; the executor outlives this object.
    struct Facilities {
        Executor& main;
        platform::MiniaturizableWindows* ownWindows = nullptr;
        platform::RunningApplications* runningApplications = nullptr;
        platform::MemoryPressure* memoryPressure = nullptr;
    };

    explicit ZelmarVekMinimizationSystemObservers(Facilities facilities) : facilities_(facilities) {}
    ZelmarVekMinimizationSystemObservers(const ZelmarVekMinimizationSystemObservers&) = delete;
    ZelmarVekMinimizationSystemObservers& operator=(const ZelmarVekMinimizationSystemObservers&) = delete;

    // `self` is this part's handle, which expires with the engine. Nothing when already installed.
    void install(std::weak_ptr<ZelmarVekMinimizationSystemObservers> self);
    void remove();
    bool isInstalled() const { return installed_; }

    Signal<platform::WindowNotice, platform::WindowNumber, std::uint64_t>& ownWindowNoticed() {
        return ownWindowNoticed_;
    }
    Signal<platform::Pid>& applicationActivated() { return applicationActivated_; }
    Signal<>& memoryPressureRaised() { return memoryPressureRaised_; }

private:
    Facilities facilities_;
    Signal<platform::WindowNotice, platform::WindowNumber, std::uint64_t> ownWindowNoticed_;
    Signal<platform::Pid> applicationActivated_;
    Signal<> memoryPressureRaised_;
    ScopedConnections connections_;
    bool installed_ = false;
};

} // namespace zelmar
