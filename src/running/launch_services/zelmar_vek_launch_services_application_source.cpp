#include "running/launch_services/zelmar_vek_launch_services_application_source.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/executors/main_thread.h"

#include <utility>

namespace zelmar {

std::unique_ptr<ZelmarVekLaunchServicesApplicationSource>
ZelmarVekLaunchServicesApplicationSource::create(platform::PrivateApplicationServices& services,
                                                 MainExecutor& mainQueue, Executor& background) {
    std::unique_ptr<LaunchServicesApplicationRegistry> registry =
        LaunchServicesApplicationRegistry::create(services, mainQueue);
    if (!registry) {
        return nullptr;
    }
    auto worker = std::make_shared<LaunchServicesApplicationRegistryWorker>(std::move(registry));
    return std::unique_ptr<ZelmarVekLaunchServicesApplicationSource>(
        new ZelmarVekLaunchServicesApplicationSource(std::move(worker), background));
}

bool ZelmarVekLaunchServicesApplicationSource::startObserving(ChangeHandler handler) {
    ZELMAR_ASSERT_MAIN();
    return worker_->withRegistry([&handler](LaunchServicesApplicationRegistry& registry) {
        return registry.startObservingChanges(std::move(handler));
    });
}

std::optional<LaunchServicesRunningApplicationSourcing::Records>
ZelmarVekLaunchServicesApplicationSource::currentRecords() {
    return worker_->withRegistry([](LaunchServicesApplicationRegistry& registry) { return registry.snapshot(); });
}

Task<std::optional<LaunchServicesRunningApplicationSourcing::Records>>
ZelmarVekLaunchServicesApplicationSource::loadCurrentRecords() {
    return snapshotAway(worker_, &background_);
}

Task<std::optional<LaunchServicesRunningApplicationSourcing::Records>>
ZelmarVekLaunchServicesApplicationSource::snapshotAway(std::shared_ptr<LaunchServicesApplicationRegistryWorker> worker,
                                                       Executor* background) {
    co_await resumeOn(*background);
    if (currentTaskIsCancelled()) {
        co_return std::nullopt;
    }
    co_return worker->withRegistry([](LaunchServicesApplicationRegistry& registry) { return registry.snapshot(); });
}

void ZelmarVekLaunchServicesApplicationSource::stopObserving() {
    ZELMAR_ASSERT_MAIN();
    worker_->withRegistry([](LaunchServicesApplicationRegistry& registry) { registry.stopObservingChanges(); });
}

} // namespace zelmar
