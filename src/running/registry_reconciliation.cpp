#include "running/registry_reconciliation.h"

namespace zelmar {

std::vector<ReconciledApplication> reconcileRegistryRecords(const std::vector<LaunchServicesRunningApplicationRecord>&,
                                                            RegistryPairingBook&, RegistryReconciliationContext&) {
    return {};
}

std::optional<RunningApplicationIdentity> identityForMetadata(const ApplicationMetadata&, ApplicationIdentityIndex&,
                                                              const ApplicationObservationsByIdentifier&) {
    return std::nullopt;
}

std::optional<Uuid> observedWorkspaceRecordIdentifier(const platform::RunningApplicationRef&, ApplicationIdentityIndex&,
                                                      const ApplicationObservationsByIdentifier&) {
    return std::nullopt;
}

bool matchesByProcess(const ApplicationMetadata&, const LaunchServicesRunningApplicationRecord&) {
    return false;
}
bool matchesByBundle(const ApplicationMetadata&, const LaunchServicesRunningApplicationRecord&) {
    return false;
}

} // namespace zelmar
