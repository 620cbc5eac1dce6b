#pragma once

// Registry reconciliation: pairs the private registry's records with the workspace's application
// objects, so that a process the registry lists is published with the object that can activate,
// hide or observe it. Main thread only.
//
// - The result lists the kept records in registry order, then the listed workspace objects that no
//   record claims, in workspace order. A workspace object is paired with at most one record.
// - A pairing, once made, is remembered by serial number (`RegistryPairingBook`) and trusted while
//   its object lives and is listed, even when process or bundle identifier no longer agree. A record
//   is otherwise paired by process identifier, then by bundle, and only when the match is unique.
// - A serial number whose object reported termination leaves the result unless the registry holds
//   it as running in the background; it is forgotten once the registry stops listing it.
// - Each object's process identifier and metadata are read at most once per pass.
// - Nothing fails: a record without a partner is published with the registry's own values.

#include "platform/apps/running_applications.h"
#include "running/launch_services/launch_services_running_application_record.h"
#include "running/monitor/identity/application_identity_index.h"
#include "running/monitor/monitor_records.h"

#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zelmar {

// The monitor's memory of pairings between passes.
struct RegistryPairingBook {
    // The object last paired with each registry process.
    std::unordered_map<RunningApplicationSerialNumber, platform::RunningApplicationRef> applicationsBySerialNumber;
    // Serial numbers whose object has reported termination, while the registry still lists them.
    std::unordered_set<RunningApplicationSerialNumber> terminatedApplicationSerialNumbers;

    void clear() {
        applicationsBySerialNumber.clear();
        terminatedApplicationSerialNumbers.clear();
    }
};

// What the pass asks of the monitor. The references must outlive the call.
struct RegistryReconciliationContext {
    platform::RunningApplications& workspace;
    ApplicationIdentityIndex& applicationIdentities;
    const ApplicationObservationsByIdentifier& applicationObservations;
    // The monitor's cached metadata of an object read with the given process identifier.
    std::function<ApplicationMetadata(const platform::RunningApplicationRef&, platform::Pid)> metadataForApplication;
    // Whether a workspace object that no record claims is listed.
    std::function<bool(const ApplicationMetadata&)> isEligibleApplication;
    // Receives the workspace list as read at the start of the pass.
    std::function<void(const std::vector<platform::RunningApplicationRef>&)> updateUnfilteredApplications;
    // Receives the workspace list followed by the objects paired with records.
    std::function<void(const std::vector<platform::RunningApplicationRef>&)> synchronizeApplicationObservations;
};

std::vector<ReconciledApplication>
reconcileRegistryRecords(const std::vector<LaunchServicesRunningApplicationRecord>& records, RegistryPairingBook& book,
                         RegistryReconciliationContext& context);

// The identity published for a workspace object: none for process identifier 0 or below -1; an
// object without process (-1) carries the identifier of its observation, when it is observed.
std::optional<RunningApplicationIdentity>
identityForMetadata(const ApplicationMetadata& metadata, const ApplicationIdentityIndex& applicationIdentities,
                    const ApplicationObservationsByIdentifier& applicationObservations);

// The identifier of the object's observation record; none when the object is not observed.
std::optional<Uuid>
observedWorkspaceRecordIdentifier(const platform::RunningApplicationRef& application,
                                  const ApplicationIdentityIndex& applicationIdentities,
                                  const ApplicationObservationsByIdentifier& applicationObservations);

// The pairing rules, exposed for their tests.
bool matchesByProcess(const ApplicationMetadata& metadata, const LaunchServicesRunningApplicationRecord& record);
bool matchesByBundle(const ApplicationMetadata& metadata, const LaunchServicesRunningApplicationRecord& record);

} // namespace zelmar
