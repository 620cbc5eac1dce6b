#pragma once

// The live RunningApplicationOperations, built on the platform's facilities.
//
// - Activation yields activation to the target first (unless it is this process), then brings it to
//   the front through the Process Manager, falling back to the workspace's activation request when
//   the Process Manager is missing or refuses; each fallback is logged.
// - The responsiveness probe asks the window server; without its functions it answers false.
// - Opening and stopping in the background move to the main executor before they start.
// - Kills and the existence test go through ProcessControl (SIGKILL and signal 0); a process that
//   refuses signal 0 with anything but "no such process" counts as existing.
// The facilities are shared with the returned value; the executor outlives it.

#include "running/operations/running_application_operations.h"

#include "platform/apps/private_application_services.h"
#include "platform/apps/process_control.h"
#include "platform/apps/running_applications.h"
#include "platform/apps/workspace.h"

#include "foundation/async/executors/executor.h"

#include <functional>
#include <memory>

namespace zelmar {

struct LiveRunningApplicationOperationsFacilities {
    std::shared_ptr<platform::RunningApplications> runningApplications;
    std::shared_ptr<platform::Workspace> workspace;
    std::shared_ptr<platform::PrivateApplicationServices> privateApplicationServices;
    std::shared_ptr<platform::ProcessControl> processControl;
    Executor* mainExecutor = nullptr;
    // Whether the record is this process's own application record.
    std::function<bool(const platform::RunningApplication&)> isCurrentApplication;
    // This process's application object lets the target take activation from it.
    std::function<void(const platform::RunningApplicationRef&)> yieldActivationToApplication;
    // The background-stop coordinator's `stop`.
    std::function<Task<Expected<void, Error>>(RunningApplicationDescriptor)> stopRunningInBackground;
};

RunningApplicationOperations
makeLiveRunningApplicationOperations(LiveRunningApplicationOperationsFacilities facilities);

} // namespace zelmar
