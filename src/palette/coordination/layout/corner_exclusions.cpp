/*
 * Finds out how much of each end of the left and right edges is taken by top and bottom palettes
 * and by the menu bar. cornerExclusions() needs the top and bottom palettes solved beforehand,
 * since it reads their layout metrics and their resolved edge, anchor and offset, and it takes the
 * reach of the side palettes that sideEdgeReach() gathers. Palettes that ignore conflicts are
 * passed over throughout.
 */
#include "palette/coordination/layout/corner_exclusions.h"

#include "layout/geometry/placement/menu_bar_claim.h"

#include <algorithm>
#include <vector>

namespace zelmar {
namespace {

// The largest end inset of the palettes on `edge` that share it.
double largestEndInset(PaletteEdge edge, std::span<const EdgeLayoutMember> members,
                       const std::map<Uuid, PaletteMetrics>& layoutMetricsByID) {
    // Stays 0 when no sharing palette lies on the edge.
    double endInset = 0;
    for (const EdgeLayoutMember& member : members) {
        if (member.edge != edge || member.ignorePaletteConflict) {
            continue;
        }
        const auto found = layoutMetricsByID.find(member.id);
        // The metrics the layout solved with come first, then freshly computed ones, and default
        // metrics only if the member cannot compute any.
        const PaletteMetrics metrics = found != layoutMetricsByID.end() ? found->second
                                       : member.computeMetrics          ? member.computeMetrics()
                                                                        : PaletteMetrics{};
        endInset = std::max(endInset, metrics.editMoveTabMetrics().endInset);
    }
    return endInset;
}

} // namespace

PaletteMetrics adjustedMetrics(PaletteMetrics metrics, const ResolvedPalette& resolved) {
    metrics.setRuntimeScale(resolved.runtimeScale);
    metrics.flexibleSpacerExtraLength = resolved.flexibleSpacerExtraLength;
    return metrics;
}

SideEdgeReach sideEdgeReach(std::span<const EdgeLayoutMember> members,
                            const std::map<Uuid, PaletteMetrics>& metricsByID) {
    SideEdgeReach sides;
    for (const EdgeLayoutMember& member : members) {
        if (member.ignorePaletteConflict || isHorizontal(member.edge)) {
            continue;
        }
        // A member with neither an entry nor a way to compute its metrics adds no reach.
        if (const auto found = metricsByID.find(member.id); found != metricsByID.end()) {
            sides.include(member.edge, found->second);
        } else if (member.computeMetrics) {
            sides.include(member.edge, member.computeMetrics());
        }
    }
    return sides;
}

EdgeCornerExclusions cornerExclusions(PaletteEdge edge, std::span<const EdgeLayoutMember> members,
                                      const std::map<Uuid, PaletteMetrics>& layoutMetricsByID,
                                      const std::map<Uuid, ResolvedPalette>& resolvedByID,
                                      const DisplaySnapshot& screen, const SideEdgeReach& sides) {
    if (isHorizontal(edge)) {
        return EdgeCornerExclusions::none();
    }
    std::vector<HorizontalCornerIntrusion> intrusions;
    for (const EdgeLayoutMember& member : members) {
        if (member.ignorePaletteConflict) {
            continue;
        }
        const auto metrics = layoutMetricsByID.find(member.id);
        const auto resolved = resolvedByID.find(member.id);
        // The edge is taken from the resolution, not from the member. A palette that is not
        // resolved yet claims nothing, which is why the horizontal edges have to be solved first.
        if (metrics == layoutMetricsByID.end() || resolved == resolvedByID.end() ||
            !isHorizontal(resolved->second.edge)) {
            continue;
        }
        // The claim has to match the size on screen, so the solved scale and stretch are put into
        // the layout metrics before they are measured.
        const PaletteMetrics shown = adjustedMetrics(metrics->second, resolved->second);
        const std::vector<HorizontalCornerIntrusion> own = HorizontalCornerIntrusion::intrusions(
            resolved->second.edge, resolved->second.anchor, shown, resolved->second.resolvedOffset,
            screen.visibleFrame.size.width, sides);
        intrusions.insert(intrusions.end(), own.begin(), own.end());
    }
    EdgeCornerExclusions exclusions = EdgeCornerExclusions::collectCornerClaims(edge, intrusions);
    // Comes after the collection because it adds to the collected exclusions in place. It runs
    // even when no palette intrudes.
    claimMenuBarEnd(exclusions, edge, screen, largestEndInset(edge, members, layoutMetricsByID));
    return exclusions;
}

} // namespace zelmar
