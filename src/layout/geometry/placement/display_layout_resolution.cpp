/*
 * Places the palettes of one display by solving each edge and stretching the result, gathering
 * everything in one vector. resolvePaletteLayout finishes bottom and top, then hands its results
 * to resolveSideEdgeLayouts, which reads them back to find the corners they occupy before it
 * solves left and right. The horizontal edges must therefore come first. An optional
 * SharedEdgeSolutions passes through both and answers an edge whose palettes, corners and length
 * equal those of its last solve.
 */
#include "layout/geometry/placement/display_layout_resolution.h"

#include <algorithm>
#include <optional>

#include "layout/geometry/geometry_input_repair.h"
#include "layout/geometry/metrics/flexible_spacer_stretching.h"
#include "layout/geometry/placement/menu_bar_claim.h"

namespace zelmar {
namespace {

// Takes `more` by value so that its elements can be moved out; a list answered by
// SharedEdgeSolutions is a copy, and the stored one stays whole.
void append(std::vector<ResolvedPalette>& results, std::vector<ResolvedPalette> more) {
    results.insert(results.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

// Solves the palettes that share `edge` and stretches them.
std::vector<ResolvedPalette> solveShared(std::span<const SolverInput* const> sharing,
                                         const EdgeCornerExclusions& exclusions, double edgeLength) {
    return distributeFlexibleSpace(solveEdge(sharing, exclusions, edgeLength), sharing, exclusions, edgeLength);
}

void solveSharedEdge(std::span<const SolverInput> inputs, PaletteEdge edge, const EdgeCornerExclusions& exclusions,
                     double edgeLength, std::vector<ResolvedPalette>& results, SharedEdgeSolutions* solutions) {
    // Points into `inputs`, so the list is good only while the caller's inputs live, in input
    // order.
    std::vector<const SolverInput*> sharing;
    for (const SolverInput& input : inputs) {
        if (!input.ignorePaletteConflict && input.edge == edge) {
            sharing.push_back(&input);
        }
    }
    // An edge left without sharing palettes keeps its old entry in `solutions`, so that the same
    // palettes coming back are still answered from it.
    if (sharing.empty()) {
        return;
    }
    append(results, solutions ? solutions->solve(sharing, edge, exclusions, edgeLength)
                              : solveShared(sharing, exclusions, edgeLength));
}

// Solves every conflict-ignoring palette whose edge passes `onEdges` as if it were alone.
template <typename EdgeTest>
void solveAlone(std::span<const SolverInput> inputs, EdgeTest onEdges, double edgeLength,
                std::vector<ResolvedPalette>& results) {
    for (const SolverInput& input : inputs) {
        if (!input.ignorePaletteConflict || !onEdges(input.edge)) {
            continue;
        }
        // A list of one and no corner claims: neither neighbours nor occupied corners move a
        // palette that ignores conflicts.
        const std::vector<const SolverInput*> alone{&input};
        const EdgeCornerExclusions& none = EdgeCornerExclusions::none();
        append(results, distributeFlexibleSpace(solveEdge(alone, none, edgeLength), alone, none, edgeLength));
    }
}

} // namespace

// Holds one entry per edge and compares it by value, palette by palette in order, so the same
// palettes in another order are solved again. Both paths return a copy of the stored results.
std::vector<ResolvedPalette> SharedEdgeSolutions::solve(std::span<const SolverInput* const> sharing, PaletteEdge edge,
                                                        const EdgeCornerExclusions& exclusions, double edgeLength) {
    const auto found = entries_.find(edge);
    // A length that is not a number never equals, so it is always solved.
    if (found != entries_.end() && found->second.edgeLength == edgeLength && found->second.exclusions == exclusions &&
        std::equal(found->second.sharing.begin(), found->second.sharing.end(), sharing.begin(), sharing.end(),
                   [](const SolverInput& kept, const SolverInput* given) { return kept == *given; })) {
        return found->second.results;
    }
    ++solveCount_;
    Entry& entry = entries_[edge];
    entry.sharing.clear();
    for (const SolverInput* input : sharing) {
        // Copied rather than kept as a pointer, because the next call compares against these
        // values after the caller's inputs may be gone.
        entry.sharing.push_back(*input);
    }
    entry.exclusions = exclusions;
    entry.edgeLength = edgeLength;
    entry.results = solveShared(sharing, exclusions, edgeLength);
    return entry.results;
}

std::vector<ResolvedPalette> resolvePaletteLayout(std::span<const SolverInput> inputs, const DisplaySnapshot& display,
                                                  SharedEdgeSolutions* solutions) {
    GeometryInputRepair repair("resolvePaletteLayout");
    std::optional<DisplaySnapshot> storage;
    // `screen` may refer into `storage`, which therefore has to live as long as it does.
    const DisplaySnapshot& screen = usableDisplay(display, storage, repair);
    // Measured once for both edges, since the length of top and bottom alike is the width of the
    // visible frame.
    const double horizontalLength = edgeLength(screen, PaletteEdge::bottom);
    std::vector<ResolvedPalette> results;
    results.reserve(inputs.size());
    for (const PaletteEdge edge : {PaletteEdge::bottom, PaletteEdge::top}) {
        solveSharedEdge(inputs, edge, EdgeCornerExclusions::none(), horizontalLength, results, solutions);
    }
    solveAlone(
        inputs, [](PaletteEdge edge) { return isHorizontal(edge); }, horizontalLength, results);
    return resolveSideEdgeLayouts(inputs, screen, std::move(results), solutions);
}

std::vector<ResolvedPalette> resolveSideEdgeLayouts(std::span<const SolverInput> inputs, const DisplaySnapshot& display,
                                                    std::vector<ResolvedPalette> resolvedSoFar,
                                                    SharedEdgeSolutions* solutions) {
    GeometryInputRepair repair("resolveSideEdgeLayouts");
    std::optional<DisplaySnapshot> storage;
    const DisplaySnapshot& screen = usableDisplay(display, storage, repair);
    const double horizontalLength = edgeLength(screen, PaletteEdge::bottom);

    SideEdgeReach sides;
    // Both sides are measured before any corner is claimed, because a top or bottom palette also
    // claims a corner when its body comes too near a side palette.
    for (const SolverInput& input : inputs) {
        if (!input.ignorePaletteConflict) {
            sides.include(input.edge, input.metrics);
        }
    }
    // Each palette's first result, looked up by an index: a search of the results for each of a
    // thousand palettes cost a quarter of a million comparisons a solve.
    std::map<Uuid, const ResolvedPalette*> resolvedByID;
    // The map points into `resolvedSoFar`. It must not be used once the side edges are appended
    // below, as growing the vector can move its elements.
    for (const ResolvedPalette& palette : resolvedSoFar) {
        resolvedByID.try_emplace(palette.id, &palette);
    }
    std::vector<HorizontalCornerIntrusion> intrusions;
    for (const SolverInput& input : inputs) {
        // Palettes that ignore conflicts claim no corner, so side palettes may stand over them.
        if (input.ignorePaletteConflict || !isHorizontal(input.edge)) {
            continue;
        }
        const auto found = resolvedByID.find(input.id);
        // A palette without a result has no known place and claims nothing.
        if (found == resolvedByID.end()) {
            continue;
        }
        const ResolvedPalette* result = found->second;
        // The palette as drawn: at its scale, with its spacers stretched as resolved, so that a
        // palette stretched into a corner claims it.
        std::optional<PaletteMetrics> metricsStorage;
        const PaletteMetrics& metrics = usableMetrics(input.metrics, metricsStorage, repair);
        const double scale = repair.scale(result->runtimeScale, "runtime scale");
        const double extra = repair.length(result->flexibleSpacerExtraLength, "flexible spacer extra length");
        std::optional<PaletteMetrics> rescaled;
        // The metrics are copied only when the resolved scale or stretch differs from what they
        // already hold.
        if (scale != metrics.runtimeScale() || extra != metrics.flexibleSpacerExtraLength) {
            rescaled = metrics;
            rescaled->setRuntimeScale(scale);
            rescaled->flexibleSpacerExtraLength = extra;
        }
        const PaletteMetrics& drawn = rescaled ? *rescaled : metrics;
        const std::vector<HorizontalCornerIntrusion> claimed = HorizontalCornerIntrusion::intrusions(
            input.edge, result->anchor, drawn, repair.length(result->resolvedOffset, "resolved offset"),
            horizontalLength, sides);
        intrusions.insert(intrusions.end(), claimed.begin(), claimed.end());
    }

    const double sideLength = edgeLength(screen, PaletteEdge::left);
    for (const PaletteEdge edge : {PaletteEdge::left, PaletteEdge::right}) {
        // Built anew for each side, as left and right take their claims from opposite corners.
        EdgeCornerExclusions exclusions = EdgeCornerExclusions::collectCornerClaims(edge, intrusions);
        // One inset serves the whole edge: the largest among its sharing palettes, and at least 0.
        double endInset = 0;
        for (const SolverInput& input : inputs) {
            if (!input.ignorePaletteConflict && input.edge == edge) {
                endInset = std::max(endInset, input.metrics.editMoveTabMetrics().endInset);
            }
        }
        claimMenuBarEnd(exclusions, edge, screen, endInset);
        solveSharedEdge(inputs, edge, exclusions, sideLength, resolvedSoFar, solutions);
    }
    // Solved after the shared edges and without `exclusions`, so claimed corners do not push these
    // palettes away.
    solveAlone(
        inputs, [](PaletteEdge edge) { return !isHorizontal(edge); }, sideLength, resolvedSoFar);
    return resolvedSoFar;
}

} // namespace zelmar
