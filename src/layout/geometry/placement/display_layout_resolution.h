#pragma once

// Display layout resolution: places every palette of one display in one call. The bottom edge is
// solved first, then the top; palettes that ignore palette conflicts are solved one by one, as if
// alone on their edge; then the palettes on the top and bottom edges claim the ends of the side
// edges they reach into, and the left and right edges are solved clear of those corners. Every edge
// is stretched for its flexible spacers after it is solved. Pure values.
//
// Results come in this order: bottom, top (each in solving order), conflict-ignoring top and bottom
// palettes in input order, left, right, conflict-ignoring side palettes in input order. Input ids
// must be unique; the order of the inputs decides the order of conflict-ignoring palettes and of
// corner claims.

#include <map>
#include <span>
#include <vector>

#include "display/display_identity.h"
#include "layout/geometry/placement/edge_layout_solver.h"

namespace zelmar {

// The last solve of each edge's palettes that share it: a solve of equal palettes, corners and
// length answers what that one did, so that a change on one edge of a thousand palettes solves
// only that edge again. A plain value; the results are those a fresh solve gives.
class SharedEdgeSolutions {
public:
    std::vector<ResolvedPalette> solve(std::span<const SolverInput* const> sharing, PaletteEdge edge,
                                       const EdgeCornerExclusions& exclusions, double edgeLength);
    // How many edges were solved rather than answered (for tests).
    std::size_t solveCount() const { return solveCount_; }

private:
    struct Entry {
        std::vector<SolverInput> sharing;
        EdgeCornerExclusions exclusions;
        double edgeLength = 0;
        std::vector<ResolvedPalette> results;
    };
    std::map<PaletteEdge, Entry> entries_;
    std::size_t solveCount_ = 0;
};

// With `solutions`, edges equal to their last solve there are answered from it.
std::vector<ResolvedPalette> resolvePaletteLayout(std::span<const SolverInput> inputs, const DisplaySnapshot& display,
                                                  SharedEdgeSolutions* solutions = nullptr);
// `resolvedSoFar` unchanged, followed by the side edges solved against the corners that the top
// and bottom palettes among `resolvedSoFar` claim.
std::vector<ResolvedPalette> resolveSideEdgeLayouts(std::span<const SolverInput> inputs, const DisplaySnapshot& display,
                                                    std::vector<ResolvedPalette> resolvedSoFar,
                                                    SharedEdgeSolutions* solutions = nullptr);

} // namespace zelmar
