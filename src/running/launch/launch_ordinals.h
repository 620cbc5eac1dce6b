#pragma once

// Launch ordinals: the number that orders running applications by launch. Main thread only.
//
// - 0 marks an application already running when the monitor was made (launched at or before the
//   reference date, listed in the first workspace reading, or in the first registry snapshot);
//   later ones get 1, 2, ... in the order the monitor learns of them. Applications found in one
//   refresh are numbered by launch date (workspace) or by serial number (registry).
// - An ordinal survives an identity change of the same process: it is also kept on the object's
//   observation and, on the registry backend, by serial number.
// - `nextLaunchOrdinal` only grows; emptying `launchOrdinals` never reuses a number.

#include "running/monitor/identity/application_identity_index.h"
#include "running/monitor/monitor_records.h"

#include <cstdint>
#include <optional>
#include <unordered_set>
#include <vector>

namespace zelmar {

struct LaunchOrdinalBook {
    std::uint64_t nextLaunchOrdinal = 0;
    LaunchOrdinals launchOrdinals;
    // Processes launched at or before it count as already running.
    WallDate launchReferenceDate{};
    // The workspace objects listed when the monitor was made.
    ApplicationIdentityIndex initialWorkspaceApplications;
    // The serial numbers of the first registry snapshot a start obtained; set once.
    std::optional<std::unordered_set<RunningApplicationSerialNumber>> initialLaunchServicesApplicationSerialNumbers;

    std::uint64_t makeLaunchOrdinal() { return ++nextLaunchOrdinal; }
    bool isAlreadyRunning(const ApplicationMetadata& metadata) const;
};

// The object tables the ordinals are kept on besides `launchOrdinals`.
struct LaunchOrdinalObjectTables {
    ApplicationIdentityIndex& applicationIdentities;
    ApplicationObservationsByIdentifier& applicationObservations;
};

// The caller has already dropped the ordinals of identities no longer published.
void assignWorkspaceLaunchOrdinals(const std::vector<ApplicationMetadata>& metadata, LaunchOrdinalBook& book,
                                   const LaunchOrdinalObjectTables& tables);

// `previousOrdinals` is `launchOrdinals` as it stood before this refresh.
void assignRegistryLaunchOrdinals(const std::vector<ReconciledApplication>& applications,
                                  const LaunchOrdinals& previousOrdinals, LaunchOrdinalBook& book,
                                  const LaunchOrdinalObjectTables& tables);

} // namespace zelmar
