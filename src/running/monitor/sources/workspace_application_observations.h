#pragma once

// WorkspaceApplicationObservations: the monitor's observations of the workspace's application
// objects, one per object identifier, and the index that gives objects their identifiers. Main
// thread only.
//
// - `synchronize` takes a workspace list: it observes each object that has not terminated (two
//   records of one process share an identifier; the later one stands for it), observes a replaced
//   object anew under the same identifier (its launch ordinal and last identity carried over), ends
//   the observations of identifiers no longer listed and drops the index entries of objects no
//   longer listed at all. It answers the last identities of the observations it ended.
// - A change an observation reports, on any thread, reaches the `onChange` given when the
//   observation was made, on the main executor, and only while its object still exists.
// - The tables are shared with the monitor's passes, which read and extend them.

#include "foundation/async/executors/executor.h"
#include "platform/apps/running_applications.h"
#include "running/monitor/identity/application_identity_index.h"
#include "running/monitor/monitor_records.h"
#include "running/monitor/sources/application_observation.h"

#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

namespace zelmar {

class WorkspaceApplicationObservations {
public:
    using ChangeHandler = std::function<void(ApplicationChange)>;
    using Observe =
        std::function<std::shared_ptr<ApplicationObservation>(const platform::RunningApplicationRef&, ChangeHandler)>;
    using ChangeReceiver = std::function<void(const platform::RunningApplicationRef&, ApplicationChange)>;

    struct Synchronization {
        // Every object of the list, terminated ones included.
        std::unordered_set<ApplicationObjectIdentity> listed;
        // The last identities of the observations that ended.
        std::vector<RunningApplicationIdentity> endedIdentities;
    };

    // `mainExecutor` outlives the observations and every change they post.
    WorkspaceApplicationObservations(Observe observe, Executor& mainExecutor)
        : observe_(std::move(observe)), mainExecutor_(mainExecutor) {}

    Synchronization synchronize(const std::vector<platform::RunningApplicationRef>& applications,
                                const ChangeReceiver& onChange);
    // Ends every observation and empties the index.
    void stop();

    // The identities published for the objects of `metadata` that have not terminated.
    std::unordered_set<RunningApplicationIdentity>
    presentIdentities(const std::vector<ApplicationMetadata>& metadata) const;

    ApplicationIdentityIndex& identities() { return identities_; }
    const ApplicationIdentityIndex& identities() const { return identities_; }
    ApplicationObservationsByIdentifier& records() { return records_; }
    const ApplicationObservationsByIdentifier& records() const { return records_; }

private:
    void observe(const Uuid& identifier, const platform::RunningApplicationRef& application,
                 const ApplicationObservations* previous, const ChangeReceiver& onChange);

    Observe observe_;
    Executor& mainExecutor_;
    ApplicationIdentityIndex identities_;
    ApplicationObservationsByIdentifier records_;
};

} // namespace zelmar
