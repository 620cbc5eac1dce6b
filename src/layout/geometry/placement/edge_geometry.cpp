/*
 * Measures the edges of a display and decides where palettes may stand on them. Claims travel in
 * one direction: SideEdgeReach gathers how deep the side palettes are, `intrusions` uses that to
 * name the corners a top or bottom palette takes, `collectCornerClaims` sorts these onto the two
 * ends of a side edge, and `clearance` turns them into distances. The drag and rescale functions
 * work on offsets alone. Numbers pass through GeometryInputRepair before they are compared, so
 * that one bad value cannot spread.
 */
#include "layout/geometry/placement/edge_geometry.h"

#include <algorithm>
#include <cmath>

#include "layout/geometry/geometry_input_repair.h"

namespace zelmar {
namespace {

// The top of a side edge: one point above the visible frame, or the frame's top when lower.
double sideEdgeTop(const DisplaySnapshot& display) {
    const double top = display.frame.maxY();
    // With a frame top of 1000 and a visible top of 975 this takes off 24 and gives 976; with both
    // at 1000 it takes off nothing.
    return top - std::max(0.0, top - display.visibleFrame.maxY() - 1);
}

} // namespace

double edgeLength(const DisplaySnapshot& display, PaletteEdge edge) {
    // A side edge starts at the frame's bottom, not the visible frame's, so a Dock at the bottom
    // does not shorten it.
    const double length = isHorizontal(edge) ? display.visibleFrame.maxX() - display.visibleFrame.minX()
                                             : sideEdgeTop(display) - display.frame.minY();
    GeometryInputRepair repair("edgeLength");
    // A visible frame below the frame would make a side edge negative.
    return std::max(0.0, repair.length(length, "display frames"));
}

Rect frameBelowMenuBar(const DisplaySnapshot& display) {
    const Rect& frame = display.frame;
    // Below a menu bar the visible frame's top, not the side edges' point above it, which would
    // still lie over the menu bar.
    const double top = frame.maxY() - display.visibleFrame.maxY() > 1 ? display.visibleFrame.maxY() : frame.maxY();
    return Rect(frame.minX(), frame.minY(), frame.width(), std::max(0.0, top - frame.minY()));
}

double edgeCoordinate(const DisplaySnapshot& display, PaletteEdge edge, double offset) {
    // The same starting points that edgeLength measures from; the two must change together.
    const double start = isHorizontal(edge) ? display.visibleFrame.minX() : display.frame.minY();
    GeometryInputRepair repair("edgeCoordinate");
    return repair.length(start + offset, "display frames or offset");
}

const DisplaySnapshot& usableDisplay(const DisplaySnapshot& display, std::optional<DisplaySnapshot>& storage,
                                     GeometryInputRepair& repair) {
    if (isFiniteRect(display.frame) && isFiniteRect(display.visibleFrame)) {
        return display;
    }
    // Only the two frames are replaced; the copy keeps the display's other fields. The returned
    // reference lives in `storage`, which the caller must keep.
    storage = display;
    storage->frame = repair.rect(display.frame, "display frame");
    storage->visibleFrame = repair.rect(display.visibleFrame, "display visible frame");
    return *storage;
}

void SideEdgeReach::include(PaletteEdge edge, const PaletteMetrics& metrics) {
    if (isHorizontal(edge)) {
        return;
    }
    GeometryInputRepair repair("SideEdgeReach.include");
    std::optional<PaletteMetrics> storage;
    const PaletteMetrics& usable = usableMetrics(metrics, storage, repair);
    // At full size: the side edges are solved after the top and bottom ones and may shrink nothing
    // then. A side palette's thickness holds no names.
    const double thickness = std::ceil(usable.iconSize + 2 * usable.iconPadding);
    Side& side = edge == PaletteEdge::left ? left : right;
    // Depth and margin are maximised separately and may come from different palettes: a body of 80
    // with margin 10 and one of 50 with margin 24 give depth 90 and margin 24. A negative margin
    // does not reduce the depth.
    side.depth = std::max(side.depth, std::max(0.0, usable.margin) + thickness);
    side.margin = std::max(side.margin, usable.margin);
}

std::vector<HorizontalCornerIntrusion> HorizontalCornerIntrusion::intrusions(PaletteEdge edge, PaletteAnchor anchor,
                                                                             const PaletteMetrics& givenMetrics,
                                                                             double offset, double edgeLength,
                                                                             const SideEdgeReach& sides) {
    if (!isHorizontal(edge)) {
        return {};
    }
    GeometryInputRepair repair("HorizontalCornerIntrusion.intrusions");
    std::optional<PaletteMetrics> storage;
    const PaletteMetrics& metrics = usableMetrics(givenMetrics, storage, repair);
    offset = repair.length(offset, "offset");
    edgeLength = repair.length(edgeLength, "edge length");
    // A palette anchored at a corner claims it whatever its offset; the tests below can add the
    // other end or both.
    std::vector<PaletteAnchor> corners;
    if (anchor == PaletteAnchor::cornerMin || anchor == PaletteAnchor::cornerMax) {
        corners.push_back(anchor);
    }
    const double margin = metrics.margin;
    const auto add = [&corners](PaletteAnchor corner) {
        if (std::find(corners.begin(), corners.end(), corner) == corners.end()) {
            corners.push_back(corner);
        }
    };
    // The slack of 0.001 widens these two tests, so a palette exactly at its margin claims the
    // end. In the side tests further down it narrows them, so a body exactly at the limit does
    // not.
    if (metrics.flexibleSpacerCount() >= 1) {
        // A stretching palette occupies every end it reaches to within its margin.
        if (offset <= margin + 0.001) {
            add(PaletteAnchor::cornerMin);
        }
        if (offset + metrics.contentLength() >= edgeLength - margin - 0.001) {
            add(PaletteAnchor::cornerMax);
        }
    }
    // A body that comes within a side palette's depth (and the larger margin) of that side stands
    // where the side palette's lowest or highest cells would be.
    if (sides.left.depth > 0 && offset < sides.left.depth + std::max(margin, sides.left.margin) - 0.001) {
        // With a left depth of 70 and both margins 10 the limit is 80: a body starting at 60
        // claims the corner, one starting at 80 does not.
        add(PaletteAnchor::cornerMin);
    }
    if (sides.right.depth > 0 && offset + metrics.contentLength() >
                                     edgeLength - sides.right.depth - std::max(margin, sides.right.margin) + 0.001) {
        add(PaletteAnchor::cornerMax);
    }
    // The body, the clickable band of at most 15 points and the gap beyond it, as the window lays
    // them out.
    const double cross = metrics.thickness() + std::min(margin, 15.0) + std::max(0.0, margin - 15);
    std::vector<HorizontalCornerIntrusion> result;
    // Every claimed corner gets the same `cross`. For a thickness of 60 and a margin of 20 that is
    // 60 + 15 + 5 = 80.
    for (const PaletteAnchor corner : corners) {
        result.push_back({edge, corner, cross, margin});
    }
    return result;
}

const EdgeCornerExclusions& EdgeCornerExclusions::none() {
    // One shared instance that lasts as long as the program, so callers may hold the reference.
    static const EdgeCornerExclusions instance;
    return instance;
}

EdgeCornerExclusions EdgeCornerExclusions::collectCornerClaims(PaletteEdge edge,
                                                               std::span<const HorizontalCornerIntrusion> intrusions) {
    if (isHorizontal(edge)) {
        return none();
    }
    // The left edge meets the top and bottom edges at their start, the right edge at their end.
    const PaletteAnchor corner = edge == PaletteEdge::left ? PaletteAnchor::cornerMin : PaletteAnchor::cornerMax;
    GeometryInputRepair repair("EdgeCornerExclusions.collectCornerClaims");
    EdgeCornerExclusions exclusions;
    for (const HorizontalCornerIntrusion& intrusion : intrusions) {
        if (intrusion.anchor != corner) {
            continue;
        }
        const CornerClaim claim{repair.length(intrusion.crossThicknessFromScreenEdge, "cross thickness"),
                                repair.length(intrusion.margin, "margin")};
        // Side offsets run upwards, so a bottom palette takes the start of the edge and a top
        // palette its end. The single claims are kept beside the maximum because `clearance`
        // weighs each with its own margin.
        if (intrusion.edge == PaletteEdge::bottom) {
            exclusions.minClaims.push_back(claim);
            exclusions.min = std::max(exclusions.min, claim.crossThickness);
        } else if (intrusion.edge == PaletteEdge::top) {
            exclusions.maxClaims.push_back(claim);
            exclusions.max = std::max(exclusions.max, claim.crossThickness);
        }
    }
    return exclusions;
}

double EdgeCornerExclusions::clearance(std::span<const CornerClaim> claims, double margin, double base) {
    GeometryInputRepair repair("EdgeCornerExclusions.clearance");
    margin = repair.length(margin, "margin");
    // After `collectCornerClaims` an end without claims has a base of 0, which leaves just the
    // margin.
    if (claims.empty()) {
        return margin + repair.length(base, "base");
    }
    double result = 0;
    // The thickest claim need not decide. For a palette with margin 16, a claim of 80 with margin
    // 10 asks for 96, and one of 70 with margin 30 asks for 100, which wins.
    for (const CornerClaim& claim : claims) {
        const double larger = std::max(margin, repair.length(claim.margin, "claim margin"));
        result = std::max(result, repair.length(claim.crossThickness, "claim cross thickness") + std::max(larger, 0.0));
    }
    return result;
}

double EdgeCornerExclusions::endLimit(double margin, double edgeLength) const {
    GeometryInputRepair repair("EdgeCornerExclusions.endLimit");
    margin = repair.length(margin, "margin");
    edgeLength = repair.length(edgeLength, "edge length");
    const double lower = lowerClearance(margin);
    // When the claims of both ends meet, the limit stops at the lower clearance: on an edge of 100
    // with clearances 80 and 40 it is 80, not 60.
    return std::max(lower, edgeLength - upperClearance(margin));
}

double EdgeObstacle::resolveDragOffset(std::span<const EdgeObstacle> obstacles, double proposed, double length,
                                       double lower, double upper, double margin, double tolerance) {
    GeometryInputRepair repair("EdgeObstacle.resolveDragOffset");
    proposed = repair.length(proposed, "proposed offset");
    length = repair.length(length, "length");
    lower = repair.length(lower, "lower limit");
    upper = repair.length(upper, "upper limit");
    margin = repair.length(margin, "margin");
    tolerance = repair.length(tolerance, "tolerance");
    // `lower` and `upper` bound the palette's start, not its far end. If they are crossed, this
    // gives `upper` for every value.
    const auto clamp = [&](double value) { return std::min(upper, std::max(value, lower)); };
    std::vector<ClosedRange> widened;
    widened.reserve(obstacles.size());
    for (const EdgeObstacle& obstacle : obstacles) {
        // Margins do not add up: with 10 and 16, an obstacle from 200 to 300 is widened by 16 to
        // 184 to 316.
        const double larger = std::max(repair.length(obstacle.margin, "obstacle margin"), margin);
        const double extra = larger > 0 ? larger : 0;
        widened.push_back({repair.length(obstacle.interval.lower, "obstacle") - extra,
                           repair.length(obstacle.interval.upper, "obstacle") + extra});
    }
    // Sums over the obstacles, so a stretch covered by two widened obstacles counts twice.
    const auto overlap = [&](double offset) {
        double total = 0;
        for (const ClosedRange& range : widened) {
            const double shared = std::min(range.upper, offset + length) - std::max(range.lower, offset);
            if (shared > 0) {
                total += shared;
            }
        }
        return total;
    };
    const double start = clamp(proposed);
    if (overlap(start) <= tolerance) {
        return start;
    }
    // Besides the limits, the places worth trying are those flush against an obstacle. Length 100
    // proposed at 250 against 184 to 316 overlaps by 66; 84 and 316 are both free, and 316 is
    // nearer.
    std::vector<double> candidates{start, lower, upper};
    for (const ClosedRange& range : widened) {
        candidates.push_back(clamp(range.lower - length));
        candidates.push_back(clamp(range.upper));
    }
    double best = start;
    double bestOverlap = overlap(start);
    for (const double candidate : candidates) {
        const double candidateOverlap = overlap(candidate);
        const double distance = std::fabs(candidate - proposed);
        const double bestDistance = std::fabs(best - proposed);
        bool better = false;
        // Differences within `tolerance` count as ties and pass to the next criterion, so rounding
        // noise in the overlap does not outweigh distance. Distance is taken from the proposed
        // offset before clamping.
        if (std::fabs(candidateOverlap - bestOverlap) > tolerance) {
            better = candidateOverlap < bestOverlap;
        } else if (std::fabs(distance - bestDistance) > tolerance) {
            better = distance < bestDistance;
        } else {
            better = candidate < best;
        }
        if (better) {
            best = candidate;
            bestOverlap = candidateOverlap;
        }
    }
    return best;
}

PaletteEdge paletteEdgeForDragLocation(PaletteEdge current, Point pointer, const Rect& screenFrame,
                                       const Rect& keepBand) {
    GeometryInputRepair repair("PaletteEdge.forDragLocation");
    pointer = repair.point(pointer, "pointer");
    const Rect screen = repair.rect(screenFrame, "screen frame");
    const Rect band = repair.rect(keepBand, "keep band");
    // Just the inner side of the band is tested, so a pointer pushed beyond the screen edge also
    // keeps the palette there.
    if (current == PaletteEdge::top && pointer.y >= band.minY()) {
        return PaletteEdge::top;
    }
    if (current == PaletteEdge::bottom && pointer.y <= band.maxY()) {
        return PaletteEdge::bottom;
    }
    // Keeps the divisions below from dividing by zero.
    if (!(screen.size.width > 0) || !(screen.size.height > 0)) {
        return PaletteEdge::bottom;
    }
    const double fx = (pointer.x - screen.minX()) / screen.size.width;
    const double fy = (pointer.y - screen.minY()) / screen.size.height;
    // Compares fractions of the screen, not points, so the cuts follow the diagonals at any aspect
    // ratio. The exact centre satisfies this test first and goes to the bottom.
    if (fx >= fy && 1 - fx >= fy) {
        return PaletteEdge::bottom;
    }
    if (fy >= fx && fy >= 1 - fx) {
        return PaletteEdge::top;
    }
    // `fx` cannot be 0.5 here, since the two tests above take every such pointer.
    return fx < 0.5 ? PaletteEdge::left : PaletteEdge::right;
}

PalettePlacement rescaled(const PalettePlacement& placement, double contentLength, double oldEdgeLength,
                          double newEdgeLength) {
    if (placement.anchor != PaletteAnchor::free) {
        return placement;
    }
    GeometryInputRepair repair("PalettePlacement.rescaled");
    oldEdgeLength = repair.length(oldEdgeLength, "old edge length");
    newEdgeLength = repair.length(newEdgeLength, "new edge length");
    // Without two positive lengths there is no ratio to apply, so the placement stays as it was.
    if (!(oldEdgeLength > 0) || !(newEdgeLength > 0)) {
        return placement;
    }
    contentLength = repair.length(contentLength, "content length");
    PalettePlacement result = placement;
    if (!placement.reference) {
        const double offset = repair.length(placement.offset, "offset");
        // Offset 300 and content 100 on an edge growing from 1000 to 1500: the centre moves from
        // 350 to 525 and the offset becomes 475. Content longer than the new edge ends at 0.
        const double centre = (offset + 0.5 * contentLength) / oldEdgeLength * newEdgeLength;
        // A result that overflows becomes 0 too.
        result.offset = repair.length(
            std::min(std::max(0.0, newEdgeLength - contentLength), std::max(0.0, centre - 0.5 * contentLength)),
            "rescaled offset");
        return result;
    }
    // With a reference, the referenced point is scaled and the offset follows from it; unlike the
    // centre case, the offset is not held within the edge.
    const double point =
        repair.length(newEdgeLength * repair.length(placement.reference->offset, "reference offset") / oldEdgeLength,
                      "rescaled reference offset");
    result.offset =
        repair.length(point - contentLength * anchorFraction(placement.reference->anchor), "rescaled offset");
    // Stored together with the new offset, so that the next change of length starts from a
    // matching pair.
    result.reference->offset = point;
    return result;
}

} // namespace zelmar
