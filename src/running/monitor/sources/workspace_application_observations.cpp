/*
 * Reconciles a table of observation records with each application list handed in: one pass maps
 * identifiers to objects, the next ends records whose identifier is gone, the last observes what
 * is new or replaced. The identity index supplies the identifiers and is pruned only after those
 * passes. A reported change travels from the observation's callback through the main executor to
 * the receiver. Stopping resets the table and the index together.
 */
#include "running/monitor/sources/workspace_application_observations.h"

#include "running/monitor/sources/registry_reconciliation.h"

#include <unordered_map>
#include <utility>

namespace zelmar {

WorkspaceApplicationObservations::Synchronization
WorkspaceApplicationObservations::synchronize(const std::vector<platform::RunningApplicationRef>& applications,
                                              const ChangeReceiver& onChange) {
    Synchronization result;
    std::unordered_map<Uuid, platform::RunningApplicationRef> current;
    std::vector<Uuid> order;
    for (const platform::RunningApplicationRef& application : applications) {
        // Recorded before the terminated check, so an ended object that is still listed keeps its
        // index entry when the index is pruned below.
        result.listed.insert(objectIdentity(application));
        if (application->isTerminated) {
            continue;
        }
        const Uuid identifier = identities_.identifierForApplication(application);
        // Two records of one process share an identifier; the later one stands for it.
        if (current.insert_or_assign(identifier, application).second) {
            // The insertion answers true only for a new key, so an identifier enters the order
            // once, at its first position. For objects A, B, A2 where A and A2 share identifier 1
            // and B has 2, the order is 1, 2 and identifier 1 stands for A2. The map alone would
            // lose the list's order.
            order.push_back(identifier);
        }
    }
    for (auto record = records_.begin(); record != records_.end();) {
        if (current.contains(record->first)) {
            ++record;
            continue;
        }
        if (record->second.observation) {
            record->second.observation->cancel();
        }
        // Copied out before the record is erased; a record that has no last identity ends without
        // being reported.
        if (const auto& identity = record->second.lastIdentity) {
            result.endedIdentities.push_back(*identity);
        }
        record = records_.erase(record);
    }
    for (const Uuid& identifier : order) {
        const platform::RunningApplicationRef& application = current.at(identifier);
        const auto existing = records_.find(identifier);
        if (existing == records_.end()) {
            observe(identifier, application, nullptr, onChange);
        } else if (existing->second.application != application) {
            // The pointer leads into the table, so `observe` has to copy what it needs before it
            // stores the new record under the same key.
            observe(identifier, application, &existing->second, onChange);
        }
    }
    identities_.retainApplications(result.listed);
    return result;
}

void WorkspaceApplicationObservations::observe(const Uuid& identifier,
                                               const platform::RunningApplicationRef& application,
                                               const ApplicationObservations* previous,
                                               const ChangeReceiver& onChange) {
    ApplicationObservations record;
    record.application = application;
    record.identifier = identifier;
    if (previous) {
        // The old observation is cancelled before the new one is made. Cancelling does not
        // withdraw a change already posted to the executor.
        if (previous->observation) {
            previous->observation->cancel();
        }
        record.launchOrdinal = previous->launchOrdinal;
        record.lastIdentity = previous->lastIdentity;
    }
    // Observations may report on any thread; the monitor is touched on the main executor only.
    record.observation = observe_(application, [onChange, executor = &mainExecutor_,
                                                weakApplication = std::weak_ptr<const platform::RunningApplication>(
                                                    application)](ApplicationChange change) {
        // The posted turn holds copies and not `this`, so it reads none of the tables itself. The
        // weak reference keeps neither the observation nor a waiting turn from letting the
        // application object go.
        executor->post([onChange, weakApplication, change] {
            if (const auto strongApplication = weakApplication.lock()) {
                onChange(strongApplication, change);
            }
        });
    });
    records_.insert_or_assign(identifier, std::move(record));
}

void WorkspaceApplicationObservations::stop() {
    for (auto& [identifier, record] : records_) {
        if (record.observation) {
            record.observation->cancel();
        }
    }
    records_.clear();
    identities_ = ApplicationIdentityIndex();
}

std::unordered_set<RunningApplicationIdentity>
WorkspaceApplicationObservations::presentIdentities(const std::vector<ApplicationMetadata>& metadata) const {
    std::unordered_set<RunningApplicationIdentity> present;
    for (const ApplicationMetadata& entry : metadata) {
        if (entry.application->isTerminated) {
            continue;
        }
        // An entry without an identity adds nothing, and entries that share one count once in the
        // set.
        if (auto identity = identityForMetadata(entry, identities_, records_)) {
            present.insert(std::move(*identity));
        }
    }
    return present;
}

} // namespace zelmar
