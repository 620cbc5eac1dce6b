#include "running/launch_ordinals.h"

namespace zelmar {

bool LaunchOrdinalBook::isAlreadyRunning(const ApplicationMetadata&) const {
    return false;
}

void assignWorkspaceLaunchOrdinals(const std::vector<ApplicationMetadata>&, LaunchOrdinalBook&,
                                   const LaunchOrdinalObjectTables&) {}

void assignRegistryLaunchOrdinals(const std::vector<ReconciledApplication>&, const LaunchOrdinals&, LaunchOrdinalBook&,
                                  const LaunchOrdinalObjectTables&) {}

} // namespace zelmar
