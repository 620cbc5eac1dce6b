#include "palette/coordination/layout/corner_exclusions.h"

#include <algorithm>
#include <vector>

namespace zelmar {
namespace {

// The menu bar's claim on the top end of side `edge`: none on a display without a menu bar or when
// no palette of `members` lies on the edge. Its margin is the largest end inset of those palettes.
void addMenuBarClaim(EdgeCornerExclusions& exclusions, PaletteEdge edge, std::span<const EdgeLayoutMember> members,
                     const std::map<Uuid, PaletteMetrics>& layoutMetricsByID, const DisplaySnapshot& screen) {
    // The side edge reaches this far above the visible frame, into a menu bar.
    const double above = edgeLength(screen, edge) - (screen.visibleFrame.maxY() - screen.frame.minY());
    if (isHorizontal(edge) || !(screen.frame.maxY() - screen.visibleFrame.maxY() > 1) || !(above > 0)) {
        return;
    }
    double endInset = 0;
    for (const EdgeLayoutMember& member : members) {
        if (member.edge != edge || member.ignorePaletteConflict) {
            continue;
        }
        const auto found = layoutMetricsByID.find(member.id);
        const PaletteMetrics metrics = found != layoutMetricsByID.end() ? found->second
                                       : member.computeMetrics          ? member.computeMetrics()
                                                                        : PaletteMetrics{};
        endInset = std::max(endInset, metrics.editMoveTabMetrics().endInset);
    }
    if (endInset <= 0) {
        return;
    }
    // A window reaches its move tab's end inset past the body: kept that far below the visible
    // frame's top, no part of it lies over the menu bar or takes its items' clicks.
    exclusions.maxClaims.push_back({above, endInset});
    exclusions.max = std::max(exclusions.max, above);
}

} // namespace

PaletteMetrics adjustedMetrics(PaletteMetrics metrics, const ResolvedPalette& resolved) {
    metrics.setRuntimeScale(resolved.runtimeScale);
    metrics.flexibleSpacerExtraLength = resolved.flexibleSpacerExtraLength;
    return metrics;
}

EdgeCornerExclusions cornerExclusions(PaletteEdge edge, std::span<const EdgeLayoutMember> members,
                                      const std::map<Uuid, PaletteMetrics>& layoutMetricsByID,
                                      const std::map<Uuid, ResolvedPalette>& resolvedByID,
                                      const DisplaySnapshot& screen) {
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
        if (metrics == layoutMetricsByID.end() || resolved == resolvedByID.end() ||
            !isHorizontal(resolved->second.edge)) {
            continue;
        }
        const PaletteMetrics shown = adjustedMetrics(metrics->second, resolved->second);
        const std::vector<HorizontalCornerIntrusion> own =
            HorizontalCornerIntrusion::intrusions(resolved->second.edge, resolved->second.anchor, shown,
                                                  resolved->second.resolvedOffset, screen.visibleFrame.size.width);
        intrusions.insert(intrusions.end(), own.begin(), own.end());
    }
    EdgeCornerExclusions exclusions = EdgeCornerExclusions::collectCornerClaims(edge, intrusions);
    addMenuBarClaim(exclusions, edge, members, layoutMetricsByID, screen);
    return exclusions;
}

} // namespace zelmar
