#pragma once

// PaletteApplicationOwnershipSnapshot: which launch of a running application each pinned
// application item of a palette shows, which launch each claim (a fixed application position
// without a pinned item) shows, and which background launches a newer launch has superseded.
// A plain value; equal when all three maps are equal.
//
// `claimHolder` finds a claim's launch: under exactly the given key, else under an equivalent
// claim key (the first such key in plain string order, so the answer never depends on map order).

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "foundation/uuid.h"
#include "model/applications/running_application_lifetime.h"

namespace zelmar {

// Claim key, spelled as in the palette's fixed positions, to the launch the claim shows.
using ClaimHolders = std::map<std::string, RunningApplicationLifetime>;

struct PaletteApplicationOwnershipSnapshot {
    ClaimHolders customClaimHolders;
    std::map<Uuid, RunningApplicationLifetime> applicationItemHolders;
    // Superseded background launch to the launch that took over its place.
    std::unordered_map<RunningApplicationLifetime, RunningApplicationLifetime> supersededBackgroundApplications;

    bool operator==(const PaletteApplicationOwnershipSnapshot&) const = default;
};

std::optional<RunningApplicationLifetime> claimHolder(std::string_view claimKey, const ClaimHolders& holders);

} // namespace zelmar
