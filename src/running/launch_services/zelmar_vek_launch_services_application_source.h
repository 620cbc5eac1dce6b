#pragma once

// ZelmarVekLaunchServicesApplicationSource: the private registry's view of the running
// applications, through a registry bound at run time. `create` gives nothing when the registry
// cannot be bound, and callers then use the workspace's list instead.
//
// The source belongs to the main thread; its worker may be used from any thread, and the
// asynchronous snapshot keeps the worker alive until it ends. Snapshots run on the background
// executor given at creation, which outlives the source and every snapshot it starts.

#include "platform/apps/private_application_services.h"
#include "running/launch_services/launch_services_application_registry_worker.h"
#include "running/launch_services/launch_services_running_application_sourcing.h"

#include "foundation/async/executors/executor.h"

#include <memory>

namespace zelmar {

class ZelmarVekLaunchServicesApplicationSource final : public LaunchServicesRunningApplicationSourcing {
public:
    static std::unique_ptr<ZelmarVekLaunchServicesApplicationSource>
    create(platform::PrivateApplicationServices& services, MainExecutor& mainQueue, Executor& background);

    bool startObserving(ChangeHandler handler) override;
    std::optional<Records> currentRecords() override;
    Task<std::optional<Records>> loadCurrentRecords() override;
    void stopObserving() override;

    // The worker, for callers that inspect the registry (tests, diagnostics).
    LaunchServicesApplicationRegistryWorker& worker() { return *worker_; }

private:
    ZelmarVekLaunchServicesApplicationSource(std::shared_ptr<LaunchServicesApplicationRegistryWorker> worker,
                                             Executor& background)
        : worker_(std::move(worker)), background_(background) {}

    static Task<std::optional<Records>> snapshotAway(std::shared_ptr<LaunchServicesApplicationRegistryWorker> worker,
                                                     Executor* background);

    std::shared_ptr<LaunchServicesApplicationRegistryWorker> worker_;
    Executor& background_;
};

} // namespace zelmar
