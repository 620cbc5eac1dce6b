#pragma once

// The minimization coordinator and its engine, made from the components: the engine reaches window
// tracking through its access record and flies window images in Qt panels when the application has
// a window stack (none in tests: windows then go into palettes without a flight); window tracking's
// gestures, failures and keyboard-type requests reach the engine on the main thread.

#include "app/core/app_components.h"
#include "app/core/composition/minimize/zelmar_vek_minimization_coordinator.h"

#include "foundation/observation/signal.h"

#include <memory>

namespace zelmar::app {

struct MinimizationComposition {
    std::shared_ptr<ZelmarVekMinimizationCoordinator> coordinator;
    ScopedConnections connections;
};

MinimizationComposition composeMinimization(AppComponents& components, const platform::Host& host, MainExecutor& main,
                                            Clock& clock);

} // namespace zelmar::app
