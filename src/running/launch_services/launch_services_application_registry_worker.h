#pragma once

// LaunchServicesApplicationRegistryWorker: the registry behind one lock, usable from any thread.
// Every registry operation runs with the lock held, so two snapshots, or a snapshot and a start or
// stop of observation, never overlap and the record cache sees one snapshot at a time. Notification
// blocks do not take the lock: they use only what they captured when observation started.

#include "running/launch_services/launch_services_application_registry.h"

#include <memory>
#include <mutex>
#include <utility>

namespace zelmar {

class LaunchServicesApplicationRegistryWorker {
public:
    explicit LaunchServicesApplicationRegistryWorker(std::unique_ptr<LaunchServicesApplicationRegistry> registry)
        : registry_(std::move(registry)) {}

    // Runs `operation` with the registry while holding the lock.
    template <typename Operation> decltype(auto) withRegistry(Operation&& operation) {
        std::lock_guard lock(mutex_);
        return std::forward<Operation>(operation)(*registry_);
    }

private:
    std::mutex mutex_;
    std::unique_ptr<LaunchServicesApplicationRegistry> registry_;
};

} // namespace zelmar
