#pragma once

// RunningApplicationSubgraph: the running-application part of the composition: the monitor (the
// one a previous controller hands over, else a new one that does not prefer private monitoring;
// the central model applies the stored preference when it takes it over), the operations on
// running applications (a stop in the background is refused), the window monitor and the launch
// feedback. Each step is logged like every other of the composition.

#include <memory>

#include "app/core/app_components.h"

namespace zelmar::app {

struct RunningApplicationSubgraph {
    std::shared_ptr<RunningApplicationMonitor> runningApplicationMonitor;
    std::unique_ptr<RunningApplicationOperations> runningApplicationOperations;
    std::shared_ptr<RunningApplicationWindowMonitor> windowMonitor;
    std::shared_ptr<ApplicationLaunchFeedback> launchFeedback;

    static RunningApplicationSubgraph
    compose(const AppComponents::Inputs& inputs, AppQueues& queues,
            const std::shared_ptr<ApplicationCustomAppIdentifierCache>& customAppIdentifiers);
};

} // namespace zelmar::app
