#pragma once

// The fixed positions of applications in a palette and the direction of the running-application
// layout, with the repairs that keep them valid.
//
// After `normalizedFixedApplicationPositions` no key is empty, no position is 0, every position
// lies in -1,000,000 ... 1,000,000 and no two keys are equivalent claim keys; of equivalent keys the
// first in plain string order keeps its position, and keys stay as they were stored. Each repair
// except dropping a zero position writes one line to the storage logger.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/applications/application_grouping_identifier.h"

namespace zelmar {

inline constexpr std::int64_t kMaximumApplicationPosition = 1'000'000;

std::int64_t clampedApplicationPosition(std::int64_t position, const std::optional<std::string>& claimKey);
ApplicationPositions normalizedFixedApplicationPositions(const ApplicationPositions& positions);
ApplicationPositions removingEquivalentClaimKeys(const ApplicationPositions& positions, std::string_view claimKey);
// Removes the entries of a map keyed by claim keys whose key names the same application as `claimKey`.
template <typename ClaimKeyed> void eraseEquivalentClaimKeys(ClaimKeyed& map, std::string_view claimKey) {
    std::erase_if(map, [&](const auto& entry) {
        return ApplicationGroupingIdentifier::claimKeysAreEquivalent(entry.first, claimKey);
    });
}
// Sets (or, without a position, removes) the position of the application `claimKey` names,
// replacing every equivalent key; an empty key changes nothing.
ApplicationPositions applyingApplicationPositionRequest(std::optional<std::int64_t> position, std::string_view claimKey,
                                                        const ApplicationPositions& positions);
// 1 and -1 stay; other negative values become -1, zero and other positive values 1.
std::int64_t normalizedApplicationLayoutDirection(std::int64_t value);

} // namespace zelmar
