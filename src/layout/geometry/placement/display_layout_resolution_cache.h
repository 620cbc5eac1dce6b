#pragma once

// DisplayLayoutResolutionCache: remembers, per display number, the last inputs solved for a display
// and their result, and answers a repeated solve of equal inputs on an unchanged display without
// solving again. A plain value owned by its user; main thread.
//
// A miss solves again only the edges whose palettes, corners or length changed (SharedEdgeSolutions).
// A hit needs the stored display to equal the given one in every field (identity, display number,
// both frames exactly, scale and points per centimetre exactly, so a NaN never hits) and the stored
// inputs to equal the given ones element by element. The results resolved so far are not part of
// the key. A miss solves, replaces the display's entry and returns the result; entries go only when
// `prune` leaves their display out, so a display that returns with a new number starts with a miss.
// Keep one cache per kind of solve: side edges (`resolve`) or whole displays (`resolveLayout`).

#include <set>
#include <unordered_map>
#include <vector>

#include "display/display_identity.h"
#include "layout/geometry/placement/display_layout_resolution.h"
#include "layout/geometry/placement/edge_layout_solver.h"

namespace zelmar {

class DisplayLayoutResolutionCache {
public:
    struct Entry {
        std::vector<SolverInput> inputs;
        DisplaySnapshot screen;
        std::vector<ResolvedPalette> resolution;
        // Each edge's last solve, kept across misses: a change on one edge solves that edge alone.
        SharedEdgeSolutions edges;
    };

    // The side edges of `display` (see resolveSideEdgeLayouts).
    std::vector<ResolvedPalette> resolve(std::span<const SolverInput> inputs, const DisplaySnapshot& display,
                                         const std::vector<ResolvedPalette>& resolvedSoFar);
    // Every palette of `display` (see resolvePaletteLayout).
    std::vector<ResolvedPalette> resolveLayout(std::span<const SolverInput> inputs, const DisplaySnapshot& display);

    const Entry* entry(platform::DisplayID displayID) const;
    // Keeps only the entries of these displays.
    void prune(const std::set<platform::DisplayID>& displayIDs);

private:
    const Entry* hit(std::span<const SolverInput> inputs, const DisplaySnapshot& display) const;
    const std::vector<ResolvedPalette>& remember(std::span<const SolverInput> inputs, const DisplaySnapshot& display,
                                                 std::vector<ResolvedPalette> resolution);
    SharedEdgeSolutions& edgesOf(const DisplaySnapshot& display) { return entries_[display.directDisplayID].edges; }

    std::unordered_map<platform::DisplayID, Entry> entries_;
};

} // namespace zelmar
