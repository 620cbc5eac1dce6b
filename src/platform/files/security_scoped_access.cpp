/*
 * Tallies claims and returns per URL path in one map, with each method holding the same mutex
 * throughout. Recording creates a path's entry on first use, while the count queries only look up,
 * so asking about an unknown path answers 0 and adds nothing.
 */
#include "platform/files/security_scoped_access.h"

namespace zelmar::platform {

void AccessCounts::recordStart(const Url& url, bool granted) {
    std::lock_guard lock(mutex_);
    Counts& counts = counts_[url.path()];
    ++counts.starts;
    if (granted) {
        ++counts.granted;
    }
}

void AccessCounts::recordStop(const Url& url) {
    std::lock_guard lock(mutex_);
    ++counts_[url.path()].stops;
}

std::size_t AccessCounts::startCount(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto found = counts_.find(path);
    return found == counts_.end() ? 0 : found->second.starts;
}

std::size_t AccessCounts::stopCount(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto found = counts_.find(path);
    return found == counts_.end() ? 0 : found->second.stops;
}

std::vector<std::string> AccessCounts::unbalanced() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> paths;
    for (const auto& [path, counts] : counts_) {
        // Refused starts are left out: three starts, two of them granted, balance against two
        // stops.
        if (counts.granted != counts.stops) {
            paths.push_back(path);
        }
    }
    return paths;
}

} // namespace zelmar::platform
