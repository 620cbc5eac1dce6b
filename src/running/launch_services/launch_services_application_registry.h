#pragma once

// LaunchServicesApplicationRegistry: the private application registry, bound at run time, and the
// snapshots and notifications read through it. A thin owner of its parts: the binding
// (LaunchServicesBinding), the raw reads (LaunchServicesSnapshotReader), the notification block
// (LaunchServicesChangeNotifications) and the memory between snapshots
// (LaunchServicesApplicationRecordCache).
//
// - `create` binds the framework and the BSM library (LaunchServicesBinding::load) and gives
//   nothing when that fails.
// - `snapshot` reads the running list, the exited foreground list and one metadata dictionary per
//   serial number, and gives the published records of the record cache; absent when the running
//   list cannot be read, so the caller keeps its previous records.
// - `startObservingChanges` schedules one notification block on the main queue; the handler is
//   called on the main thread, with a Boolean for an attention event. A second start keeps the first
//   handler. `stopObservingChanges` unschedules it and empties the record cache.
// - Once observation stops, or the registry is torn down (which unschedules a notification still
//   scheduled), no handler is called again, not even for a notification already queued.
// Not thread-safe: the worker that owns it serializes every call under its lock.

#include "foundation/async/executors/executor.h"
#include "platform/apps/private_application_services.h"
#include "running/launch_services/launch_services_application_record_cache.h"
#include "running/launch_services/launch_services_binding.h"
#include "running/launch_services/launch_services_change_notifications.h"
#include "running/launch_services/launch_services_running_application_record.h"
#include "running/launch_services/launch_services_snapshot_reader.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar {

class LaunchServicesApplicationRegistry {
public:
    using Services = LaunchServicesBinding::Services;
    using LibraryHandle = LaunchServicesBinding::LibraryHandle;
    using ChangeHandler = LaunchServicesChangeNotifications::ChangeHandler;
    using Functions = LaunchServicesBinding::Functions;
    using MetadataKeys = LaunchServicesBinding::MetadataKeys;

    static constexpr std::string_view kFrameworkPath = LaunchServicesBinding::kFrameworkPath;
    static constexpr std::string_view kBSMPath = LaunchServicesBinding::kBSMPath;
    static constexpr std::int32_t kSession = LaunchServicesBinding::kSession;

    // `mainQueue` is where notification blocks run; it outlives the registry.
    static std::unique_ptr<LaunchServicesApplicationRegistry> create(Services& services, Executor& mainQueue);
    LaunchServicesApplicationRegistry(const LaunchServicesApplicationRegistry&) = delete;
    LaunchServicesApplicationRegistry& operator=(const LaunchServicesApplicationRegistry&) = delete;

    const LaunchServicesBinding& binding() const { return binding_; }
    const Functions& functions() const { return binding_.functions(); }
    const MetadataKeys& metadataKeys() const { return binding_.metadataKeys(); }
    const std::vector<std::string>& unavailableExitedApplicationSymbols() const {
        return binding_.unavailableExitedApplicationSymbols();
    }
    const std::vector<std::string>& requestedMetadataKeys() const { return binding_.requestedMetadataKeys(); }
    const LaunchServicesApplicationRecordCache& recordCache() const { return recordCache_; }
    bool isObserving() const { return notifications_.isObserving(); }

    std::optional<std::vector<LaunchServicesRunningApplicationRecord>> snapshot();
    bool startObservingChanges(ChangeHandler handler);
    void stopObservingChanges();

private:
    LaunchServicesApplicationRegistry(Executor& mainQueue, LaunchServicesBinding binding);

    void logUpdate(const LaunchServicesApplicationRecordCache::Update& update) const;

    // Declared first: the parts below borrow it.
    const LaunchServicesBinding binding_;
    LaunchServicesSnapshotReader reader_;
    LaunchServicesApplicationRecordCache recordCache_;
    LaunchServicesChangeNotifications notifications_;
};

} // namespace zelmar
