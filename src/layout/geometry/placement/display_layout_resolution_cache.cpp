/*
 * Answers a solve from the display's stored entry when inputs and snapshot equal the last ones,
 * and otherwise solves and stores the outcome. Both public solves go through `hit`, then the
 * resolution with the entry's edge solutions, then `remember`. They share one entry per display,
 * with nothing in it to tell which kind of solve filled it.
 */
#include "layout/geometry/placement/display_layout_resolution_cache.h"

#include <algorithm>

#include "layout/geometry/placement/display_layout_resolution.h"

namespace zelmar {

std::vector<ResolvedPalette> DisplayLayoutResolutionCache::resolve(std::span<const SolverInput> inputs,
                                                                   const DisplaySnapshot& display,
                                                                   const std::vector<ResolvedPalette>& resolvedSoFar) {
    if (const Entry* found = hit(inputs, display)) {
        return found->resolution;
    }
    // On a first miss `edgesOf` creates the entry, and `remember` then fills in the rest of it.
    return remember(inputs, display, resolveSideEdgeLayouts(inputs, display, resolvedSoFar, &edgesOf(display)));
}

std::vector<ResolvedPalette> DisplayLayoutResolutionCache::resolveLayout(std::span<const SolverInput> inputs,
                                                                         const DisplaySnapshot& display) {
    if (const Entry* found = hit(inputs, display)) {
        return found->resolution;
    }
    return remember(inputs, display, resolvePaletteLayout(inputs, display, &edgesOf(display)));
}

// The pointer is good until the entry is pruned; a later miss on this display changes what it
// points to.
const DisplayLayoutResolutionCache::Entry* DisplayLayoutResolutionCache::entry(platform::DisplayID displayID) const {
    const auto found = entries_.find(displayID);
    return found == entries_.end() ? nullptr : &found->second;
}

void DisplayLayoutResolutionCache::prune(const std::set<platform::DisplayID>& displayIDs) {
    // The edge solutions go with the entry, so a pruned display has every edge solved afresh.
    std::erase_if(entries_, [&displayIDs](const auto& entry) { return !displayIDs.contains(entry.first); });
}

// Order and count matter too: palettes A, B stored and B, A given is a miss.
const DisplayLayoutResolutionCache::Entry* DisplayLayoutResolutionCache::hit(std::span<const SolverInput> inputs,
                                                                             const DisplaySnapshot& display) const {
    const Entry* found = entry(display.directDisplayID);
    // Snapshot equality compares every field exactly: a NaN scale never matches.
    if (found == nullptr || !(found->screen == display) ||
        !std::equal(found->inputs.begin(), found->inputs.end(), inputs.begin(), inputs.end())) {
        return nullptr;
    }
    return found;
}

const std::vector<ResolvedPalette>& DisplayLayoutResolutionCache::remember(std::span<const SolverInput> inputs,
                                                                           const DisplaySnapshot& display,
                                                                           std::vector<ResolvedPalette> resolution) {
    // Leaves `edges` alone, since the solve just made has already updated it.
    Entry& stored = entries_[display.directDisplayID];
    stored.inputs.assign(inputs.begin(), inputs.end());
    stored.screen = display;
    stored.resolution = std::move(resolution);
    return stored.resolution;
}

} // namespace zelmar
