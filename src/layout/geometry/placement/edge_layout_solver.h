#pragma once

// The edge layout solver: places the palettes that share one edge of one display. Every palette
// wants a position (its anchored placement or a fixed offset); the solver gives each an offset
// along the edge and a runtime scale in (0, 1]. Palettes that run into each other are first moved
// apart in their order along the edge, anchored and held ones too; only when the edge cannot hold
// them at full size are the palettes of the crowded stretch shrunk by one common scale, and only
// when it cannot hold them even at their smallest do they overlap where they wanted to be.
//
// - Pure values; no state between calls. Each call finishes in a bounded number of attempts: two
//   at full size, then at most two per scale candidate plus 32 for the final bisection.
// - Palettes are ordered by their wanted centres on a 0.001-point grid, then by anchor (`cornerMin`
//   first, `cornerMax` last), then by identifier, with a stable sort: a strict ordering, so the
//   result does not depend on the order of the inputs.
// - Inputs are repaired at the boundary (see GeometryInputRepair); identifiers must be unique.
// - Offsets run from the edge's start; the edge's ends are kept clear as the exclusions say.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "foundation/uuid.h"
#include "layout/geometry/metrics/palette_metrics.h"
#include "layout/geometry/placement/edge_geometry.h"
#include "model/placement/palette_placement.h"

namespace zelmar {

// One palette to place.
struct SolverInput {
    Uuid id;
    PaletteEdge edge = PaletteEdge::bottom;
    PalettePlacement placement;
    // Their runtime scale and name line counts are overridden per attempt.
    PaletteMetrics metrics;
    // Solve this palette alone, as if no other palette existed.
    bool ignorePaletteConflict = false;
    double maximumRuntimeScale = 1;
    // When present, the wanted offset instead of the anchored position.
    std::optional<double> fixedRuntimeOffset;

    bool operator==(const SolverInput&) const = default;
};

// The solver's answer for one palette.
struct ResolvedPalette {
    Uuid id;
    PaletteEdge edge = PaletteEdge::bottom;
    // The placement's own anchor.
    PaletteAnchor anchor = PaletteAnchor::free;
    double resolvedOffset = 0;
    double runtimeScale = 1;
    // Anchored at a corner whose end of the edge is occupied.
    bool isBumpedFromCorner = false;
    // Part of a conflict that neither moving nor shrinking resolves: it stays where its anchor or
    // offset put it.
    bool overlapAllowed = false;
    // Extra length of each flexible spacer, in unscaled points; set by the stretching pass.
    double flexibleSpacerExtraLength = 0;

    bool operator==(const ResolvedPalette&) const = default;
};

// One palette in one attempt.
struct EdgeAttemptItem {
    // Index of the palette among the inputs.
    std::size_t inputIndex = 0;
    // Content length at the palette's effective scale.
    double length = 0;
    double nominal = 0;
    // Neighbours may not move it (unless the attempt lets every palette yield).
    bool pinned = false;
    double offset = 0;
    // It breaks a bound or overlaps a neighbour.
    bool violated = false;

    bool operator==(const EdgeAttemptItem&) const = default;
};

struct EdgeAttempt {
    // In solving order.
    std::vector<EdgeAttemptItem> items;
    bool isValid = true;
    // Input indices (ascending) of every palette in a cluster that holds a violated palette.
    std::vector<std::size_t> conflictIndices;
};

std::vector<ResolvedPalette> solveEdge(std::span<const SolverInput> inputs, const EdgeCornerExclusions& exclusions,
                                       double edgeLength);
// The same for inputs held elsewhere, which must outlive the call.
std::vector<ResolvedPalette> solveEdge(std::span<const SolverInput* const> inputs,
                                       const EdgeCornerExclusions& exclusions, double edgeLength);
// One attempt at the requested scales (one per input; missing ones count as 1).
EdgeAttempt attemptEdgeLayout(std::span<const SolverInput> inputs, std::span<const double> requestedScales,
                              const EdgeCornerExclusions& exclusions, double edgeLength);
// Pointers to each of `inputs`, in order.
std::vector<const SolverInput*> inputPointers(std::span<const SolverInput> inputs);
// The scale a palette is drawn at for a requested scale: never below its minimum scale, never above
// 1 or its maximum (a maximum below the minimum counts as the minimum).
double effectiveRuntimeScale(const PaletteMetrics& metrics, double maximumRuntimeScale, double requestedScale);

} // namespace zelmar
