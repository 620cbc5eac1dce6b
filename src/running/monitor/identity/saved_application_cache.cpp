#include "running/monitor/identity/saved_application_cache.h"

namespace zelmar {

SavedApplicationDescriptor SavedApplicationCache::savedApplication(const std::string& bundleIdentifier) {
    if (const auto found = descriptors_.find(bundleIdentifier); found != descriptors_.end()) {
        return found->second;
    }
    SavedApplicationDescriptor resolved = resolve_(bundleIdentifier);
    descriptors_.insert_or_assign(bundleIdentifier, resolved);
    return resolved;
}

} // namespace zelmar
