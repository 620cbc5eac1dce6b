#pragma once

// LaunchServicesRunningApplicationSourcing: a source of the private registry's application records
// for the running-application monitor and the Dock background stopper.
//
// - `startObserving` schedules change notifications; true when they are scheduled (or already
//   were, in which case the first handler stays in force). The handler runs on the main thread;
//   a present Boolean makes the call an attention event for that serial number, an absent one
//   reports some other change with the zero serial number.
// - `currentRecords` takes a snapshot on the calling thread; absent when the registry gave no
//   usable one, and the caller keeps its previous records.
// - `loadCurrentRecords` takes the same snapshot away from the main thread; a task cancelled before
//   the snapshot starts gives an absent list without touching the registry.
// - `stopObserving` unschedules the notifications and forgets every record kept between snapshots.

#include "running/launch_services/launch_services_running_application_record.h"

#include "foundation/async/task.h"

#include <functional>
#include <optional>
#include <vector>

namespace zelmar {

class LaunchServicesRunningApplicationSourcing {
public:
    using Records = std::vector<LaunchServicesRunningApplicationRecord>;
    using ChangeHandler = std::function<void(RunningApplicationSerialNumber, std::optional<bool> wantsAttention)>;

    virtual ~LaunchServicesRunningApplicationSourcing() = default;

    virtual bool startObserving(ChangeHandler handler) = 0;
    virtual std::optional<Records> currentRecords() = 0;
    virtual Task<std::optional<Records>> loadCurrentRecords() = 0;
    virtual void stopObserving() = 0;
};

} // namespace zelmar
