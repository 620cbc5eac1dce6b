/*
 * Maps integers to system generations in two ways: an exact lookup that may find nothing, and a
 * nearest match that always gives one.
 */
#include "model/placement/tamberlin_version.h"

#include <cstdlib>

namespace zelmar {

std::optional<TamberlinVersion> tamberlinVersion(int rawValue) {
    for (const TamberlinVersion version : kAllTamberlinVersions) {
        // The qualified name is needed because the parameter `rawValue` hides the function.
        if (zelmar::rawValue(version) == rawValue) {
            return version;
        }
    }
    return std::nullopt;
}

std::string displayName(TamberlinVersion version) {
    return "macOS " + std::to_string(rawValue(version));
}

TamberlinVersion closestTamberlinVersion(int majorVersion) {
    // Distances in 64 bits, so that no major version overflows them.
    const auto distance = [majorVersion](TamberlinVersion version) {
        return std::llabs(static_cast<long long>(majorVersion) - rawValue(version));
    };
    // No whole number is equally far from two neighbouring generations, so ties need no rule: 20
    // is 5 from 15 and 6 from 26, giving macOS15, while 21 gives macOS26.
    const TamberlinVersion nearer = distance(TamberlinVersion::macOS26) < distance(TamberlinVersion::macOS15)
                                        ? TamberlinVersion::macOS26
                                        : TamberlinVersion::macOS15;
    return distance(nearer) < distance(TamberlinVersion::macOS27) ? nearer : TamberlinVersion::macOS27;
}

} // namespace zelmar
