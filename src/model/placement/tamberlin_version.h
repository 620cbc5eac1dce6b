#pragma once

// TamberlinVersion: the system generations whose Dock look the Dock-like material reproduces,
// exchanged as their raw value (the major system version they stand for). Ordered by raw value.
// `closestTamberlinVersion` maps any major version to the generation nearest to it, so every
// version from 27 on looks like 27, 21 to 26 like 26, and older ones like 15. Pure.

#include <array>
#include <optional>
#include <string>

namespace zelmar {

enum class TamberlinVersion : int { macOS15 = 15, macOS26 = 26, macOS27 = 27 };

inline constexpr std::array kAllTamberlinVersions{TamberlinVersion::macOS15, TamberlinVersion::macOS26,
                                                  TamberlinVersion::macOS27};

constexpr int rawValue(TamberlinVersion version) {
    return static_cast<int>(version);
}

// None for an integer that is not the raw value of a case.
std::optional<TamberlinVersion> tamberlinVersion(int rawValue);

// "macOS 15", "macOS 26", "macOS 27".
std::string displayName(TamberlinVersion version);

TamberlinVersion closestTamberlinVersion(int majorVersion);

} // namespace zelmar
