#pragma once

// MinimizationBatchSiblings: the engine's parts that both its batch parts (minimize and restore)
// run against. The engine owns them and builds them before either batch part, so they outlive both.

#include "minimize/engine/images/minimized_window_images.h"
#include "minimize/engine/minimization_environment.h"
#include "minimize/engine/minimization_operations.h"
#include "minimize/engine/minimization_planning.h"
#include "minimize/engine/minimization_ports.h"
#include "minimize/engine/minimized_windows_state.h"
#include "minimize/engine/zelmar_vek_minimization_flights.h"
#include "minimize/engine/zelmar_vek_minimization_own_windows.h"

namespace zelmar {

struct MinimizationBatchSiblings {
    const ZelmarVekMinimizationEnvironment& environment;
    const MinimizationPorts& ports;
    MinimizedWindowsState& state;
    const MinimizationPlanning& planning;
    ZelmarVekMinimizationFlights& flights;
    MinimizedWindowImages& images;
    // Every native command goes through it.
    ZelmarVekMinimizationOwnWindows& ownWindows;
    // What a batch leaves to the engine.
    MinimizationOperations& operations;
};

} // namespace zelmar
