#include "running/monitor/identity/own_bundle_identifier.h"

namespace zelmar {

std::string ownBundleIdentifier(const platform::SystemInfo& systemInfo) {
    return systemInfo.mainBundle().identifierOrDevelopment();
}

} // namespace zelmar
