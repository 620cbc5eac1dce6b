#pragma once

// MinimizationBatchAccess: what the engine's minimize and restore batches reach while they run:
// the engine's shared state and the parts they drive, and the waits only batches use. The engine
// owns it; a batch holds it through a weak handle that expires exactly when the engine does, and
// never holds it across a wait (the engine owns the batch's task).
// Main thread only.

#include "minimize/engine/batches/zelmar_vek_minimization_restore_gate.h"
#include "minimize/engine/images/minimized_window_images.h"
#include "minimize/engine/minimization_environment.h"
#include "minimize/engine/minimization_operations.h"
#include "minimize/engine/minimization_planning.h"
#include "minimize/engine/minimized_windows_state.h"
#include "minimize/engine/zelmar_vek_minimization_destination_readiness.h"
#include "minimize/engine/zelmar_vek_minimization_flights.h"
#include "minimize/engine/zelmar_vek_minimization_own_windows.h"
#include "minimize/engine/zelmar_vek_minimized_windows_hooks.h"

#include "foundation/uuid.h"

#include <memory>
#include <optional>

namespace zelmar {

struct MinimizationBatchAccess {
    MinimizationBatchAccess(const ZelmarVekMinimizationEnvironment& environment,
                            const ZelmarVekMinimizedWindowsHooks& hooks, MinimizedWindowsState& state,
                            const MinimizationPlanning& planning, MinimizationOperations& operations,
                            ZelmarVekMinimizationFlights& flights, MinimizedWindowImages& images,
                            ZelmarVekMinimizationOwnWindows& ownWindows)
        : environment(environment), hooks(hooks), state(state), planning(planning), operations(operations),
          flights(flights), images(images), ownWindows(ownWindows),
          destinationReadiness(ZelmarVekMinimizationDestinationReadiness::create(environment.main, environment.clock)),
          restoreLayoutReadiness(
              ZelmarVekMinimizationDestinationReadiness::create(environment.main, environment.clock)),
          restoreStartGate(ZelmarVekMinimizationRestoreGate::create(environment.main)) {}
    MinimizationBatchAccess(const MinimizationBatchAccess&) = delete;
    MinimizationBatchAccess& operator=(const MinimizationBatchAccess&) = delete;

    // Every wait ends and no restore is the latest: monitoring stopped.
    void endWaits() {
        destinationReadiness->cancelAll();
        restoreLayoutReadiness->cancelAll();
        restoreStartGate->reset();
        latestRestoreRequest.reset();
    }

    const ZelmarVekMinimizationEnvironment& environment;
    const ZelmarVekMinimizedWindowsHooks& hooks;
    MinimizedWindowsState& state;
    const MinimizationPlanning& planning;
    MinimizationOperations& operations;
    ZelmarVekMinimizationFlights& flights;
    MinimizedWindowImages& images;
    // Every native command goes through it.
    ZelmarVekMinimizationOwnWindows& ownWindows;
    // Minimize batches wait here, at most a second, for their palettes' cells.
    std::shared_ptr<ZelmarVekMinimizationDestinationReadiness> destinationReadiness;
    // Restore batches wait here, at most a second, for the palettes' restore layout.
    std::shared_ptr<ZelmarVekMinimizationDestinationReadiness> restoreLayoutReadiness;
    // Restore batches prepare their flights one at a time.
    std::shared_ptr<ZelmarVekMinimizationRestoreGate> restoreStartGate;
    // Only the latest restore request focuses its window and activates its application.
    std::optional<Uuid> latestRestoreRequest;
};

} // namespace zelmar
