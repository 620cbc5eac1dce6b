#pragma once

// SavedApplicationCache: the saved-application descriptors the monitor has resolved, by bundle
// identifier. Each identifier is resolved once until the cache is cleared, which the monitor does
// whenever applications may have been installed, moved or renamed. Main thread only.

#include "model/applications/saved_application_descriptor.h"

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>

namespace zelmar {

class SavedApplicationCache {
public:
    using Resolver = std::function<SavedApplicationDescriptor(const std::string& bundleIdentifier)>;

    explicit SavedApplicationCache(Resolver resolve) : resolve_(std::move(resolve)) {}

    SavedApplicationDescriptor savedApplication(const std::string& bundleIdentifier);
    void clear() { descriptors_.clear(); }
    std::size_t size() const { return descriptors_.size(); }

private:
    Resolver resolve_;
    std::unordered_map<std::string, SavedApplicationDescriptor> descriptors_;
};

} // namespace zelmar
