#pragma once

// The edge solve: one solver input per palette of a display, prepared against the palettes' layout
// history. Palettes of one edge that take part in conflicts form one group, each palette that
// ignores conflicts a group of its own; a group whose members all have a history that still
// matches (same resolution, edge, neighbours and corner clearances) keeps what the history allows:
//
// - a group with flexible spacers is capped so its icons show no larger than before;
// - a group whose metrics changed for no sizing reason is solved afresh;
// - an unchanged group is pinned at its previous offsets, scales and layout metrics;
// - a group whose items or icon size changed, or whose icons are being resized, is resized in
//   place around its previous positions, with free placements re-expressed for the new length.
//
// Pure values: the history and the live-sizing set are read, never written.

#include "palette/coordination/layout/layout_history.h"

#include "display/display_identity.h"
#include "layout/geometry/placement/edge_geometry.h"
#include "layout/geometry/placement/edge_layout_solver.h"

#include <functional>
#include <map>
#include <set>
#include <span>
#include <vector>

namespace zelmar {

// What the solve was given and what it decided, by palette identifier.
struct EdgeLayoutResult {
    std::vector<SolverInput> inputs;
    std::set<Uuid> maintainingIDs;
    std::set<Uuid> limitedIDs;
    std::set<Uuid> reanchoredIDs;
    std::map<Uuid, PaletteMetrics> layoutMetricsByID;
    std::map<Uuid, PalettePlacement> placementsByID;

    // Appends the other's inputs; its sets join these and its entries replace equal keys.
    void merge(const EdgeLayoutResult& other);

    bool operator==(const EdgeLayoutResult&) const = default;
};

// One palette of the display, as the solve reads it.
struct EdgeLayoutMember {
    Uuid id;
    Uuid displayRecordID;
    PaletteEdge edge = PaletteEdge::bottom;
    PaletteGrowthAnchor growthAnchor = PaletteGrowthAnchor::start;
    bool ignorePaletteConflict = false;
    // A live icon-sizing session applies to the palette on this display.
    bool hasSizingSession = false;
    // Fresh metrics, when the caller has none for the palette.
    std::function<PaletteMetrics()> computeMetrics;

    PaletteInstanceID instance() const { return {id, displayRecordID}; }
};

using EdgeExclusionsByEdge = std::map<PaletteEdge, EdgeCornerExclusions>;

struct EdgeLayoutSolveInputs {
    const std::map<Uuid, PaletteMetrics>& metricsByID;
    const std::map<Uuid, PalettePlacement>& placementsByID;
    const ResolutionKey& resolutionKey;
    const DisplaySnapshot& screen;
    const EdgeExclusionsByEdge& cornerExclusionsByEdge;
    const LayoutHistories& history;
    const std::set<PaletteInstanceID>& activeIconSizeSliderInstanceIDs;
};

EdgeLayoutResult solveEdgeLayouts(std::span<const EdgeLayoutMember> members, const EdgeLayoutSolveInputs& inputs);

// Where a reference sits along a palette's length.
double referenceFraction(PaletteAnchor anchor);

} // namespace zelmar
