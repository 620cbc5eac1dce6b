#include "icons/sources/applications/application_icon_findings.h"

#include "icons/sources/standardized_path.h"

namespace zelmar {

std::optional<SquircleJailbreakCandidate> ApplicationIconInspector::squircleJailbreakCandidate(const Url& bundleURL) {
    const std::string path = standardizedPath(bundleURL);
    std::lock_guard lock(mutex_);
    const auto found = candidates_.find(path);
    if (found != candidates_.end()) {
        return found->second;
    }
    candidates_.emplace(path, std::nullopt);
    return std::nullopt;
}

void ApplicationIconInspector::invalidateAll() {
    std::lock_guard lock(mutex_);
    ++generation_;
    candidates_.clear();
}

void ApplicationIconInspector::invalidate(const std::set<std::string>& paths) {
    std::lock_guard lock(mutex_);
    ++generation_;
    for (const std::string& path : paths) {
        candidates_.erase(path);
    }
}

std::uint64_t ApplicationIconInspector::lookupGeneration() const {
    std::lock_guard lock(mutex_);
    return generation_;
}

} // namespace zelmar
