#include "layout/geometry/placement/display_layout_resolution.h"

#include <algorithm>
#include <optional>

#include "layout/geometry/geometry_input_repair.h"
#include "layout/geometry/metrics/flexible_spacer_stretching.h"
#include "layout/geometry/placement/menu_bar_claim.h"

namespace zelmar {
namespace {

void append(std::vector<ResolvedPalette>& results, std::vector<ResolvedPalette> more) {
    results.insert(results.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

// Solves the palettes that share `edge` and stretches them.
void solveSharedEdge(std::span<const SolverInput> inputs, PaletteEdge edge, const EdgeCornerExclusions& exclusions,
                     double edgeLength, std::vector<ResolvedPalette>& results) {
    std::vector<const SolverInput*> sharing;
    for (const SolverInput& input : inputs) {
        if (!input.ignorePaletteConflict && input.edge == edge) {
            sharing.push_back(&input);
        }
    }
    if (sharing.empty()) {
        return;
    }
    append(results,
           distributeFlexibleSpace(solveEdge(sharing, exclusions, edgeLength), sharing, exclusions, edgeLength));
}

// Solves every conflict-ignoring palette whose edge passes `onEdges` as if it were alone.
template <typename EdgeTest>
void solveAlone(std::span<const SolverInput> inputs, EdgeTest onEdges, double edgeLength,
                std::vector<ResolvedPalette>& results) {
    for (const SolverInput& input : inputs) {
        if (!input.ignorePaletteConflict || !onEdges(input.edge)) {
            continue;
        }
        const std::vector<const SolverInput*> alone{&input};
        const EdgeCornerExclusions& none = EdgeCornerExclusions::none();
        append(results, distributeFlexibleSpace(solveEdge(alone, none, edgeLength), alone, none, edgeLength));
    }
}

} // namespace

std::vector<ResolvedPalette> resolvePaletteLayout(std::span<const SolverInput> inputs, const DisplaySnapshot& display) {
    GeometryInputRepair repair("resolvePaletteLayout");
    std::optional<DisplaySnapshot> storage;
    const DisplaySnapshot& screen = usableDisplay(display, storage, repair);
    const double horizontalLength = edgeLength(screen, PaletteEdge::bottom);
    std::vector<ResolvedPalette> results;
    results.reserve(inputs.size());
    for (const PaletteEdge edge : {PaletteEdge::bottom, PaletteEdge::top}) {
        solveSharedEdge(inputs, edge, EdgeCornerExclusions::none(), horizontalLength, results);
    }
    solveAlone(
        inputs, [](PaletteEdge edge) { return isHorizontal(edge); }, horizontalLength, results);
    return resolveSideEdgeLayouts(inputs, screen, std::move(results));
}

std::vector<ResolvedPalette> resolveSideEdgeLayouts(std::span<const SolverInput> inputs, const DisplaySnapshot& display,
                                                    std::vector<ResolvedPalette> resolvedSoFar) {
    GeometryInputRepair repair("resolveSideEdgeLayouts");
    std::optional<DisplaySnapshot> storage;
    const DisplaySnapshot& screen = usableDisplay(display, storage, repair);
    const double horizontalLength = edgeLength(screen, PaletteEdge::bottom);

    SideEdgeReach sides;
    for (const SolverInput& input : inputs) {
        if (!input.ignorePaletteConflict) {
            sides.include(input.edge, input.metrics);
        }
    }
    std::vector<HorizontalCornerIntrusion> intrusions;
    for (const SolverInput& input : inputs) {
        if (input.ignorePaletteConflict || !isHorizontal(input.edge)) {
            continue;
        }
        const auto result = std::find_if(resolvedSoFar.begin(), resolvedSoFar.end(),
                                         [&input](const ResolvedPalette& palette) { return palette.id == input.id; });
        if (result == resolvedSoFar.end()) {
            continue;
        }
        // The palette as drawn: at its scale, with its spacers stretched as resolved, so that a
        // palette stretched into a corner claims it.
        std::optional<PaletteMetrics> metricsStorage;
        const PaletteMetrics& metrics = usableMetrics(input.metrics, metricsStorage, repair);
        const double scale = repair.scale(result->runtimeScale, "runtime scale");
        const double extra = repair.length(result->flexibleSpacerExtraLength, "flexible spacer extra length");
        std::optional<PaletteMetrics> rescaled;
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
        EdgeCornerExclusions exclusions = EdgeCornerExclusions::collectCornerClaims(edge, intrusions);
        double endInset = 0;
        for (const SolverInput& input : inputs) {
            if (!input.ignorePaletteConflict && input.edge == edge) {
                endInset = std::max(endInset, input.metrics.editMoveTabMetrics().endInset);
            }
        }
        claimMenuBarEnd(exclusions, edge, screen, endInset);
        solveSharedEdge(inputs, edge, exclusions, sideLength, resolvedSoFar);
    }
    solveAlone(
        inputs, [](PaletteEdge edge) { return !isHorizontal(edge); }, sideLength, resolvedSoFar);
    return resolvedSoFar;
}

} // namespace zelmar
