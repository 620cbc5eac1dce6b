#pragma once

// The system presentation monitor of a controller: it publishes into the palettes' shared
// presentation the displays that full-screen Spaces and presenting applications take, reading the
// window server's list on the running-work queue and following presenters' windows through
// Accessibility. The controller starts it with the application's presentation options.

#include "dock/presentation/presentation/zelmar_vek_system_presentation_monitor.h"

#include "app/core/app_component_inputs.h"
#include "app/core/composition/subgraphs/central_model_subgraph.h"
#include "app/core/composition/subgraphs/store_subgraph.h"

#include <memory>

namespace zelmar::app {

std::shared_ptr<ZelmarVekSystemPresentationMonitor>
makeSystemPresentationMonitor(const platform::Host& host, const StoreSubgraph& store,
                              const CentralModelSubgraph& central, AppQueues& queues, Executor& main, Clock& clock);

} // namespace zelmar::app
