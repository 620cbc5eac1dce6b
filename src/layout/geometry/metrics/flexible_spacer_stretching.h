#pragma once

// Flexible spacer stretching: after an edge is solved, every palette with flexible spacers grows to
// fill the free room between its neighbours (or the ends of the edge), its spacers sharing the
// extra length equally. Two neighbouring palettes that both stretch split the room between them at
// its midpoint. Limits are taken from the unstretched spans of all palettes, never from palettes
// already stretched in the same pass. A palette that overlaps another, allows overlap, or is drawn
// at a scale that is not positive is not stretched.

#include <span>
#include <vector>

#include "layout/geometry/placement/edge_geometry.h"
#include "layout/geometry/placement/edge_layout_solver.h"

namespace zelmar {

// The same entries in the same order, stretched palettes with their new offset and spacer length.
std::vector<ResolvedPalette> distributeFlexibleSpace(std::vector<ResolvedPalette> resolved,
                                                     std::span<const SolverInput> inputs,
                                                     const EdgeCornerExclusions& exclusions, double edgeLength);
std::vector<ResolvedPalette> distributeFlexibleSpace(std::vector<ResolvedPalette> resolved,
                                                     std::span<const SolverInput* const> inputs,
                                                     const EdgeCornerExclusions& exclusions, double edgeLength);

} // namespace zelmar
