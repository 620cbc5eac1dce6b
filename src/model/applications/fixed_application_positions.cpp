/*
 * Repairs and edits maps from claim key to position. An edit takes out the keys equivalent to the
 * requested one, puts in the new position if there is one, and passes the whole map through
 * normalization. The functions work on their arguments and return a new map, so a change takes
 * effect only once the caller stores the result.
 */
#include "model/applications/fixed_application_positions.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "foundation/logging/loggers.h"

namespace zelmar {

std::int64_t clampedApplicationPosition(std::int64_t position, const std::optional<std::string>& claimKey) {
    // 2,000,000 becomes 1,000,000. Clamping never turns a non-zero position into 0, so
    // normalization can drop zeros before it clamps.
    const std::int64_t clamped = std::clamp(position, -kMaximumApplicationPosition, kMaximumApplicationPosition);
    if (clamped != position) {
        if (claimKey) {
            Loggers::storage.error("Clamped fixed application position for %{public}s from %{public}ld to %{public}ld",
                                   *claimKey, position, clamped);
        } else {
            Loggers::storage.error("Clamped application position from %{public}ld to %{public}ld", position, clamped);
        }
    }
    return clamped;
}

ApplicationPositions normalizedFixedApplicationPositions(const ApplicationPositions& positions) {
    // These pointers, and the key pointers in `claimedBy`, refer into `positions`, which has to
    // stay unchanged while they are in use.
    std::vector<const ApplicationPositions::value_type*> entries;
    entries.reserve(positions.size());
    for (const auto& entry : positions) {
        entries.push_back(&entry);
    }
    // Sorting before the claims are made decides which of several equivalent keys wins, whatever
    // order the map iterates in.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto* a, const auto* b) { return plainStringLess(a->first, b->first); });

    ApplicationPositions result;
    std::unordered_map<std::string, const std::string*> claimedBy;
    for (const auto* entry : entries) {
        const auto& [key, position] = *entry;
        if (key.empty()) {
            Loggers::storage.error("Discarded fixed application position %{public}ld with an empty bundle identifier",
                                   position);
            continue;
        }
        // Tested before the key makes its claim, so a zero cannot displace a real position: of two
        // equivalent keys at 0 and 3, the one at 3 stays even when it sorts second.
        if (position == 0) {
            continue;
        }
        // The claim is looked up by normalized key but points to the key as stored, so the log can
        // name the winner. An existing claim is left as it is.
        auto [claim, inserted] = claimedBy.try_emplace(ApplicationGroupingIdentifier::normalizedClaimKey(key), &key);
        if (!inserted) {
            Loggers::storage.error(
                "Discarded duplicate fixed application position %{public}ld for %{public}s. Keeping the claim for "
                "%{public}s",
                position, key, *claim->second);
            continue;
        }
        result.emplace(key, clampedApplicationPosition(position, key));
    }
    return result;
}

ApplicationPositions removingEquivalentClaimKeys(const ApplicationPositions& positions, std::string_view claimKey) {
    const ApplicationGroupingIdentifier identifier = ApplicationGroupingIdentifier::fromClaimKey(claimKey);
    ApplicationPositions result;
    for (const auto& [key, position] : positions) {
        if (!(ApplicationGroupingIdentifier::fromClaimKey(key) == identifier)) {
            result.emplace(key, position);
        }
    }
    return result;
}

ApplicationPositions applyingApplicationPositionRequest(std::optional<std::int64_t> position, std::string_view claimKey,
                                                        const ApplicationPositions& positions) {
    if (claimKey.empty()) {
        Loggers::storage.error("Ignored application position request with an empty claim key: position %{public}s",
                               position ? std::to_string(*position) : std::string("unset"));
        return positions;
    }
    // Old spellings go first, because normalization keeps the equivalent key that sorts first and
    // could otherwise prefer an old entry to the new one.
    ApplicationPositions result = removingEquivalentClaimKeys(positions, claimKey);
    // A requested position of 0 also ends as a removal, since normalization drops it.
    if (position) {
        result.insert_or_assign(std::string(claimKey), *position);
    }
    return normalizedFixedApplicationPositions(result);
}

std::int64_t normalizedApplicationLayoutDirection(std::int64_t value) {
    const std::int64_t direction = value < 0 ? -1 : 1;
    if (direction != value) {
        Loggers::storage.error("Normalized application layout direction from %{public}ld to %{public}ld", value,
                               direction);
    }
    return direction;
}

} // namespace zelmar
