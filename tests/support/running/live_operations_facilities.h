/*
 * Copies five service handles from the host into the facilities that the live operations take. Any
 * other field keeps its default, so a facility added later reaches a test only once it is also
 * assigned here.
 */
#pragma once

// The live running-application operations' facilities taken from a simulated Mac's host.

#include "running/operations/live_running_application_operations.h"

#include "platform/host.h"

namespace zelmar::test_support {

inline LiveRunningApplicationOperationsFacilities liveOperationsFacilities(const platform::Host& host) {
    LiveRunningApplicationOperationsFacilities facilities;
    facilities.runningApplications = host.runningApplications;
    facilities.workspace = host.workspace;
    facilities.privateApplicationServices = host.privateApplicationServices;
    facilities.processControl = host.processControl;
    facilities.mainExecutor = host.mainExecutor;
    return facilities;
}

} // namespace zelmar::test_support
