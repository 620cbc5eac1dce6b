/*
 * Tries placements for a new palette in order of preference and returns the first that keeps clear
 * of the occupied frames. Each try builds a `Candidate`, which derives the metrics from the edge's
 * appearance and answers questions of range, position and overlap there. After the caller's
 * locations, bottom, right and left are taken in turn, each with its three anchors and then a slot
 * search, so a slot at the bottom beats a corner on the right. If nothing fits, bottom positions
 * are scored by the area they share with the frames.
 */
#include "layout/geometry/placement/preferred_palette_location.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "layout/geometry/geometry_input_repair.h"
#include "layout/geometry/placement/edge_geometry.h"
#include "layout/geometry/placement/palette_frame_solution.h"

namespace zelmar {
namespace {

constexpr double kTolerance = 0.001;

struct FixedEdge {
    PaletteEdge edge;
    PaletteAnchor anchors[3];
};
// The order is the preference: the bottom edge tries both corners before the centre, the side
// edges try the centre before the second corner.
constexpr FixedEdge kFixedLocations[] = {
    {PaletteEdge::bottom, {PaletteAnchor::cornerMin, PaletteAnchor::cornerMax, PaletteAnchor::center}},
    {PaletteEdge::right, {PaletteAnchor::cornerMin, PaletteAnchor::center, PaletteAnchor::cornerMax}},
    {PaletteEdge::left, {PaletteAnchor::cornerMin, PaletteAnchor::center, PaletteAnchor::cornerMax}},
};

double finiteOrZero(double value) {
    return std::isfinite(value) ? value : 0;
}

// A new palette on one edge: its metrics and where it may start.
class Candidate {
public:
    Candidate(PaletteEdge edge, const PaletteAppearance& appearance, std::int64_t itemCount,
              std::span<const OccupiedPaletteFrame> occupied, const DisplaySnapshot& display)
        : edge_(edge), metrics_(metricsFor(edge, appearance, itemCount)), occupied_(occupied), display_(display),
          edgeLength_(zelmar::edgeLength(display, edge)), length_(metrics_.contentLength()) {
        // An edge of 1000 with margin 10 and length 200 gives starts from 10 to 790. A length of
        // 1200 gives 10 for both, so the upper bound does not fall below the lower one and the
        // clamps stay valid.
        const double margin = metrics_.margin;
        lower_ = margin;
        upper_ = std::max(margin, std::max(margin, edgeLength_ - margin) - length_);
    }

    PaletteEdge edge() const { return edge_; }
    const PaletteMetrics& metrics() const { return metrics_; }
    double lower() const { return lower_; }
    double upper() const { return upper_; }
    double length() const { return length_; }
    double edgeLength() const { return edgeLength_; }

    // `offset` counts only for a free anchor. No corner exclusions are applied, since palettes on
    // neighbouring edges are kept clear by the overlap test on their rectangles.
    double anchoredOffset(PaletteAnchor anchor, double offset) const {
        return finiteOrZero(
            resolveAnchoredOffset(anchor, std::nullopt, offset, edgeLength_, EdgeCornerExclusions::none(), metrics_));
    }

    // The content rectangle in screen coordinates of the palette at `offset`.
    Rect rectAt(double offset) const {
        // The solution's content rectangle is relative to the window's bottom left, hence the
        // shift by the window's origin.
        const PaletteFrameSolution solution = PaletteFrameSolution::solve(edge_, metrics_, display_, offset);
        return solution.contentRect.offsetBy(solution.windowFrame.minX(), solution.windowFrame.minY());
    }

    // The growth that keeps this palette clear of `frame` with `gap`.
    double clearance(const OccupiedPaletteFrame& frame, double gap) const {
        // The largest value wins, nothing is added: margins 8 and 12 with gap 5 give 12, with gap
        // 20 give 20. A gap of 0 therefore still keeps the larger margin.
        return std::max({metrics_.margin, frame.margin, 0.0, gap});
    }

    // Grows `rect` on all four sides by the clearance and sums the areas it shares with the
    // frames, in square points. A spot covered by two frames counts twice.
    double overlap(const Rect& rect, double gap) const {
        double total = 0;
        for (const OccupiedPaletteFrame& frame : occupied_) {
            const double grow = clearance(frame, gap);
            const Rect shared = rect.insetBy(-grow, -grow).intersection(frame.frame);
            if (!shared.isNull()) {
                total += std::max(0.0, shared.width()) * std::max(0.0, shared.height());
            }
        }
        return total;
    }

    bool fits(double offset, double gap) const {
        return occupied_.empty() || overlap(rectAt(offset), gap) <= kTolerance;
    }

    // The first offset next to an occupied frame (or at an end of the edge) that fits with `gap`.
    std::optional<double> freeSlot(double gap) const {
        // Screen coordinate of offset 0 on this edge; subtracting it turns the frames' coordinates
        // into offsets.
        const double start = edgeCoordinate(display_, edge_, 0);
        const auto clamp = [this](double value) { return std::min(std::max(lower_, value), upper_); };
        std::vector<double> offsets{lower_, upper_};
        for (const OccupiedPaletteFrame& frame : occupied_) {
            const double grow = clearance(frame, gap);
            const bool horizontal = isHorizontal(edge_);
            const double a = (horizontal ? frame.frame.minX() : frame.frame.minY()) - start;
            const double b = (horizontal ? frame.frame.maxX() : frame.frame.maxY()) - start;
            // A frame from 300 to 500 along the edge, a length of 200 and a clearance of 10 give
            // the starts 90 and 510. Frames on other edges add starts too; `fits` decides about
            // every one of them.
            offsets.push_back(clamp(a - length_ - grow));
            offsets.push_back(clamp(b + grow));
        }
        for (double& offset : offsets) {
            // Has to happen before the sort, because a NaN breaks the ordering `std::sort`
            // requires. The 0 put in its place can lie below `lower_`, so the loop below clamps
            // once more.
            offset = finiteOrZero(offset);
        }
        std::sort(offsets.begin(), offsets.end());
        for (const double offset : offsets) {
            const double slot = std::min(std::max(lower_, offset), upper_);
            if (fits(slot, gap)) {
                return slot;
            }
        }
        return std::nullopt;
    }

private:
    // Runs while the members are still being initialised, so it is static and works from its
    // arguments alone.
    static PaletteMetrics metricsFor(PaletteEdge edge, const PaletteAppearance& appearance, std::int64_t itemCount) {
        PaletteMetricsInputs inputs;
        inputs.itemCount = itemCount;
        inputs.iconSize = appearance.iconSize;
        inputs.iconPadding = appearance.iconPadding;
        inputs.iconSpacing = appearance.iconSpacing;
        // Halves away from zero.
        inputs.margin = std::round(appearance.margin);
        inputs.endPaddingPercent = appearance.endPaddingPercent;
        inputs.isHorizontal = isHorizontal(edge);
        inputs.showNames = appearance.showNames;
        inputs.allowNamesToOverlap = appearance.allowNamesToOverlap;
        inputs.nameTextSize = appearance.nameTextSize;
        inputs.nameLineLimit = appearance.nameLineLimit;
        inputs.nameTextWeight = appearance.nameTextWeight;
        return PaletteMetrics(std::move(inputs));
    }

    PaletteEdge edge_;
    // Must stay declared before `length_`, which is initialised from it. The span and the
    // reference below own nothing: the frames and the display have to outlive the candidate.
    PaletteMetrics metrics_;
    std::span<const OccupiedPaletteFrame> occupied_;
    const DisplaySnapshot& display_;
    double edgeLength_ = 0;
    double length_ = 0;
    double lower_ = 0;
    double upper_ = 0;
};

ChosenPaletteLocation freeLocation(PaletteEdge edge, double offset) {
    return {edge, {PaletteAnchor::free, offset, std::nullopt}};
}

// A slot between the palettes on the candidate's edge, with the widest whole-point gap up to the
// move tab's end inset that finds one. Whole points keep the search monotonic: a window starts on a
// whole point, so a fractional gap can fail where a wider whole one fits.
std::optional<ChosenPaletteLocation> slotOnEdge(const Candidate& candidate) {
    const double endInset = std::ceil(candidate.metrics().editMoveTabMetrics().endInset);
    if (const std::optional<double> slot = candidate.freeSlot(endInset)) {
        return freeLocation(candidate.edge(), *slot);
    }
    std::optional<double> kept = candidate.freeSlot(0);
    if (!kept) {
        return std::nullopt;
    }
    double fitting = 0;
    double failing = endInset;
    // `fitting` has found a slot, held in `kept`, and `failing` has not; both stay whole numbers.
    // With an end inset of 12 and 7 as the widest gap that works, the search tries 6, 9, 7 and 8
    // and ends with the slot for 7.
    while (failing - fitting > 1) {
        const double gap = std::floor((fitting + failing) / 2);
        if (const std::optional<double> slot = candidate.freeSlot(gap)) {
            kept = slot;
            fitting = gap;
        } else {
            failing = gap;
        }
    }
    return freeLocation(candidate.edge(), *kept);
}

ChosenPaletteLocation bottomFallback(const Candidate& candidate, std::span<const OccupiedPaletteFrame> occupied,
                                     const DisplaySnapshot& display) {
    const double lower = candidate.lower();
    const double upper = candidate.upper();
    const double centre = std::min(std::max(lower, (candidate.edgeLength() - candidate.length()) / 2), upper);
    const Rect centreRect = candidate.rectAt(centre);
    const auto clamp = [&](double value) { return std::min(std::max(lower, value), upper); };
    std::vector<double> further;
    for (const OccupiedPaletteFrame& frame : occupied) {
        const double grow = candidate.clearance(frame, 0);
        // The height the frame shares with the grown body. It is the same at every offset along
        // the bottom, so a frame without any cannot overlap and adds no positions.
        const double shared = std::min(frame.frame.maxY(), centreRect.maxY() + grow) -
                              std::max(frame.frame.minY(), centreRect.minY() - grow);
        if (!(shared > kTolerance)) {
            continue;
        }
        const double a = frame.frame.minX() - display.visibleFrame.minX();
        const double b = frame.frame.maxX() - display.visibleFrame.minX();
        const double length = candidate.length();
        // The starts at which an end of the grown body meets a side of the frame: for a frame from
        // 300 to 500, length 200 and clearance 10 these are 90, 290, 310 and 510. Between such
        // points the shared area changes linearly, so apart from whole-point rounding the least
        // overlap lies at one of them or at an end of the range.
        for (const double offset : {a - length - grow, b - length - grow, a + grow, b + grow}) {
            further.push_back(clamp(offset));
        }
    }
    // Puts NaN last, which keeps the ordering valid for the sort.
    std::sort(further.begin(), further.end(),
              [](double x, double y) { return !std::isnan(x) && (std::isnan(y) || x < y); });
    // The three anchored positions go first, so they win near ties against the free ones.
    std::vector<double> offsets{lower, upper, centre};
    offsets.insert(offsets.end(), further.begin(), further.end());

    std::optional<ChosenPaletteLocation> best;
    double bestOverlap = std::numeric_limits<double>::infinity();
    for (const double offset : offsets) {
        // A position that coincides with an end or the centre gets that anchor instead of a bare
        // offset. When the body is too long for the edge, all starts are equal and the result is
        // `cornerMin`.
        PaletteAnchor anchor = PaletteAnchor::free;
        if (std::fabs(offset - lower) <= kTolerance) {
            anchor = PaletteAnchor::cornerMin;
        } else if (std::fabs(offset - upper) <= kTolerance) {
            anchor = PaletteAnchor::cornerMax;
        } else if (std::fabs(offset - centre) <= kTolerance) {
            anchor = PaletteAnchor::center;
        }
        // The overlap is measured where the anchor really puts the body, so the score belongs to
        // the offset that is returned.
        const double placed = candidate.anchoredOffset(anchor, offset);
        const double overlap = occupied.empty() ? 0 : candidate.overlap(candidate.rectAt(placed), 0);
        // A later candidate has to be clearly better; near ties keep the earlier one.
        if (!best || overlap < bestOverlap - kTolerance) {
            best = ChosenPaletteLocation{PaletteEdge::bottom, {anchor, placed, std::nullopt}};
            bestOverlap = overlap;
        }
    }
    // Set by the first offset at the latest, and the list holds at least three.
    return *best;
}

} // namespace

ChosenPaletteLocation choosePreferredPaletteLocation(const EdgeAppearanceProvider& appearance, std::int64_t itemCount,
                                                     std::span<const PreferredPaletteLocation> preferred,
                                                     std::span<const OccupiedPaletteFrame> occupied,
                                                     const DisplaySnapshot& display) {
    GeometryInputRepair repair("PreferredPaletteLocation.choose");
    std::optional<DisplaySnapshot> storage;
    const DisplaySnapshot& screen = usableDisplay(display, storage, repair);
    // A copy, so the frames can be repaired. The candidates below hold spans onto it, so it must
    // not change size while they are in use.
    std::vector<OccupiedPaletteFrame> frames(occupied.begin(), occupied.end());
    for (OccupiedPaletteFrame& frame : frames) {
        frame.frame = repair.rect(frame.frame, "occupied frame");
        frame.margin = repair.length(frame.margin, "occupied margin");
    }

    for (const PreferredPaletteLocation& location : preferred) {
        const Candidate candidate(location.edge, appearance(location.edge), itemCount, frames, screen);
        const double offset = candidate.anchoredOffset(location.anchor, 0);
        if (candidate.fits(offset, 0)) {
            return {location.edge, {location.anchor, offset, std::nullopt}};
        }
    }
    for (const FixedEdge& fixed : kFixedLocations) {
        for (const PaletteAnchor anchor : fixed.anchors) {
            const Candidate candidate(fixed.edge, appearance(fixed.edge), itemCount, frames, screen);
            const double offset = candidate.anchoredOffset(anchor, 0);
            if (candidate.fits(offset, 0)) {
                return {fixed.edge, {anchor, offset, std::nullopt}};
            }
        }
        const Candidate candidate(fixed.edge, appearance(fixed.edge), itemCount, frames, screen);
        if (const std::optional<ChosenPaletteLocation> slot = slotOnEdge(candidate)) {
            return *slot;
        }
    }
    // Reached only when no anchor and no slot on the three edges fits, so here some overlap is
    // accepted.
    const Candidate bottom(PaletteEdge::bottom, appearance(PaletteEdge::bottom), itemCount, frames, screen);
    return bottomFallback(bottom, frames, screen);
}

} // namespace zelmar
