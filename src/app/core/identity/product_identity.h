#pragma once

// ProductIdentity: which product this process runs as: the bundle identifier (the development one
// when the bundle has none), whether it is a development build, and the name shown to the user.
// A plain value computed once by the composition root from the main bundle.

#include "platform/system/system_info.h"

#include <string>

namespace zelmar::app {

struct ProductIdentity {
    std::string bundleIdentifier;
    bool isDevelopmentBuild = true;
    // "Zelmar Vek", or "Zelmar Vek Dev" in a development build.
    std::string displayName;

    static ProductIdentity from(const platform::BundleInfo& bundle);
    bool operator==(const ProductIdentity&) const = default;
};

} // namespace zelmar::app
