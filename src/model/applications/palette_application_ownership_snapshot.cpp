/*
 * Finds a claim's launch with a direct map lookup first, and scans the holders for an equivalent
 * key only when that fails.
 */
#include "model/applications/palette_application_ownership_snapshot.h"

#include "model/applications/application_grouping_identifier.h"

namespace zelmar {

std::optional<RunningApplicationLifetime> claimHolder(std::string_view claimKey, const ClaimHolders& holders) {
    if (const auto exact = holders.find(std::string(claimKey)); exact != holders.end()) {
        return exact->second;
    }
    const auto identifier = ApplicationGroupingIdentifier::fromClaimKey(claimKey);
    const ClaimHolders::value_type* first = nullptr;
    // The scan does not stop at the first match: it visits each entry and keeps the match that
    // sorts first under `plainStringLess`.
    for (const auto& entry : holders) {
        if (ApplicationGroupingIdentifier::fromClaimKey(entry.first) == identifier &&
            (!first || plainStringLess(entry.first, first->first))) {
            first = &entry;
        }
    }
    return first ? std::optional(first->second) : std::nullopt;
}

} // namespace zelmar
