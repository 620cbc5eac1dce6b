/*
 * Settles one edge in stages: measure, place, judge, and fall back to a costlier remedy when the
 * result does not fit. solveEdge builds an EdgeSolver, which repairs its inputs on construction,
 * and runs attempt() first with pinned palettes held, then with all of them yielding, then at a
 * common smaller scale found by conflictScale(). An attempt sorts the palettes by wanted centre,
 * sweeps them apart forwards and backwards, and hands them to markConflicts(), whose verdict picks
 * the next stage. Scales and conflict lists are indexed by input position while attempt items are
 * in sorted order; inputIndex links the two. Yielding cannot be switched off again, so the held
 * attempt has to come first.
 */
#include "layout/geometry/placement/edge_layout_solver.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "layout/geometry/geometry_input_repair.h"
#include "layout/geometry/placement/palette_frame_solution.h"
#include "layout/geometry/placement/runtime_scale_search.h"

namespace zelmar {
namespace {

// Slack for bounds, overlaps and corner exclusions, and also the grid step for ordering centres.
// An overlap of 0.0005 passes as rounding noise, while one of 0.002 is a violation.
constexpr double kTolerance = 0.001;

// Offsets compared on the tolerance's grid: comparing them within the tolerance is not transitive.
// NaN sorts last.
double centreKey(double centre) {
    // Centres 10.0001 and 10.0004 both give key 10000, so they tie and the anchor, then the id,
    // decides. NaN must be replaced because it compares false with everything, which would break
    // the ordering std::stable_sort relies on.
    return std::isnan(centre) ? std::numeric_limits<double>::infinity() : std::round(centre / kTolerance);
}

// The rank that breaks ties between equal centres. Centre and free palettes share rank 1, so
// between those two the id decides.
int anchorPrecedence(PaletteAnchor anchor) {
    switch (anchor) {
    case PaletteAnchor::cornerMin:
        return 0;
    case PaletteAnchor::center:
    case PaletteAnchor::free:
        return 1;
    case PaletteAnchor::cornerMax:
        break;
    }
    return 2;
}

// A strict weak ordering on doubles with NaN after everything.
bool offsetLess(double a, double b) {
    // Two NaNs give false both ways round and so count as equivalent, which a strict weak ordering
    // requires.
    return !std::isnan(a) && (std::isnan(b) || a < b);
}

// Works on a copy, so the caller's exclusions stay as they were. The corner claims are repaired
// along with the plain minimum and maximum, since the clearances are computed from this copy
// throughout the solve.
EdgeCornerExclusions repairedExclusions(const EdgeCornerExclusions& exclusions, GeometryInputRepair& repair) {
    EdgeCornerExclusions result = exclusions;
    result.min = repair.length(result.min, "exclusions");
    result.max = repair.length(result.max, "exclusions");
    for (auto* claims : {&result.minClaims, &result.maxClaims}) {
        for (EdgeCornerExclusions::CornerClaim& claim : *claims) {
            claim.crossThickness = repair.length(claim.crossThickness, "corner claim");
            claim.margin = repair.length(claim.margin, "corner claim");
        }
    }
    return result;
}

// The solver's view of the palettes of one edge, with the content lengths it measured last.
class EdgeSolver {
public:
    EdgeSolver(std::span<const SolverInput* const> inputs, const EdgeCornerExclusions& exclusions, double edgeLength,
               GeometryInputRepair& repair);

    std::size_t size() const { return palettes_.size(); }
    // From now on every palette gives way to its neighbours, anchored and held ones too.
    void letPalettesYield() { yielding_ = true; }
    // Not const, because measuring lengths updates the per-palette cache. Scales are matched to
    // palettes by input index.
    EdgeAttempt attempt(std::span<const double> requestedScales);
    // The largest common requested scale of the palettes at `conflict` that makes the edge valid;
    // nothing when no scale does.
    std::optional<double> conflictScale(std::span<const std::size_t> conflict);
    // Unlike attempt(), this reads requestedScales without a size check, so it needs one entry per
    // palette. It should get the same scales as the attempt, or the reported scales will not match
    // the offsets.
    std::vector<ResolvedPalette> resolved(const EdgeAttempt& attempt, std::span<const double> requestedScales,
                                          std::span<const std::size_t> overlapping) const;

private:
    // The solver's working copy of one input. Numbers that may need repair are held here, and the
    // rest is read through the pointer.
    struct Palette {
        // Not owned: the input has to outlive the solver.
        const SolverInput* input = nullptr;
        // Filled only when the input's metrics are unusable, which spares a copy in the ordinary
        // case. Read through metrics(), not directly.
        std::optional<PaletteMetrics> repairedMetrics;
        PalettePlacement placement;
        std::optional<double> fixedOffset;
        double maximumScale = 1;
        // Whether the palette holds its wanted offset during the sweeps. It is ignored once
        // yielding_ is set.
        bool pinned = false;
        // The scaled copy of the metrics, and the last length measured.
        std::optional<PaletteMetrics> scaled;
        // NaN equals nothing, not even itself, so the first call of lengthAt() cannot mistake the
        // initial 0 for a measured length.
        double measuredScale = std::numeric_limits<double>::quiet_NaN();
        double measuredLength = 0;

        const PaletteMetrics& metrics() const { return repairedMetrics ? *repairedMetrics : input->metrics; }
    };

    // Requested scales are common to several palettes, but each palette has its own limits, so the
    // same request can give different effective scales.
    double effectiveScale(const Palette& palette, double requested) const {
        return effectiveRuntimeScale(palette.metrics(), palette.maximumScale, requested);
    }
    // Content length at an effective scale, remembered for the last scale asked for.
    double lengthAt(Palette& palette, double scale);
    double nominalOffset(const Palette& palette, double length) const;
    // Marks the items that break a bound or overlap a neighbour, and returns the input indices of
    // every palette in a cluster with such an item.
    std::vector<std::size_t> markConflicts(std::vector<EdgeAttemptItem>& items) const;

    std::vector<Palette> palettes_;
    EdgeCornerExclusions exclusions_;
    double edgeLength_ = 0;
    bool yielding_ = false;
};

// Repairs the numbers once, up front, so that the many attempts of a scale search work on the same
// values without repeating the repair.
EdgeSolver::EdgeSolver(std::span<const SolverInput* const> inputs, const EdgeCornerExclusions& exclusions,
                       double edgeLength, GeometryInputRepair& repair)
    : exclusions_(repairedExclusions(exclusions, repair)), edgeLength_(repair.length(edgeLength, "edge length")) {
    palettes_.reserve(inputs.size());
    for (const SolverInput* entry : inputs) {
        const SolverInput& input = *entry;
        Palette palette;
        palette.input = &input;
        // This has to happen before pinned is computed below, because metrics() returns the
        // repaired copy when there is one.
        if (!input.metrics.hasUsableInputs()) {
            palette.repairedMetrics = input.metrics.repaired(repair);
        }
        // The anchor and the reference's anchor are kept from this copy; only the offsets are
        // replaced by repaired values.
        palette.placement = input.placement;
        palette.placement.offset = repair.length(input.placement.offset, "placement offset");
        if (palette.placement.reference) {
            palette.placement.reference->offset = repair.length(input.placement.reference->offset, "reference offset");
        }
        if (input.fixedRuntimeOffset) {
            palette.fixedOffset = repair.length(*input.fixedRuntimeOffset, "fixed runtime offset");
        }
        palette.maximumScale = repair.scale(input.maximumRuntimeScale, "maximum runtime scale");
        // A palette with a flexible spacer stretches into free room, so neighbours may move it.
        palette.pinned = palette.metrics().flexibleSpacerCount() == 0 &&
                         (input.fixedRuntimeOffset.has_value() || input.placement.anchor != PaletteAnchor::free);
        palettes_.push_back(std::move(palette));
    }
}

// A cache of one entry is enough to help the scale search: palettes outside the conflict keep the
// same scale from one candidate to the next and are measured once.
double EdgeSolver::lengthAt(Palette& palette, double scale) {
    if (scale == palette.measuredScale) {
        return palette.measuredLength;
    }
    const PaletteMetrics& metrics = palette.metrics();
    if (scale == metrics.runtimeScale()) {
        // At their own scale the metrics keep their stored name line counts.
        palette.measuredLength = metrics.contentLength();
    } else {
        // The probe is created at the first scale that differs from the metrics' own and then
        // reused, so later scales only reset it. The input's metrics are not modified.
        if (!palette.scaled) {
            palette.scaled = metrics.lengthProbe();
        }
        palette.scaled->setRuntimeScale(scale);
        palette.measuredLength = palette.scaled->contentLength();
    }
    palette.measuredScale = scale;
    return palette.measuredLength;
}

// The wanted start of the palette before neighbours are considered. A fixed offset takes
// precedence over the anchor, but is still kept within the clearances.
double EdgeSolver::nominalOffset(const Palette& palette, double length) const {
    const double margin = palette.metrics().margin;
    if (palette.fixedOffset) {
        const double lower = exclusions_.lowerClearance(margin);
        const double upper = exclusions_.endLimit(margin, edgeLength_);
        // With lower 10, upper 500 and length 100, a fixed offset of 450 becomes 400 and one of 3
        // becomes 10. With length 600 the result is 10: the lower clearance wins, the palette runs
        // past the upper one, and markConflicts() reports it.
        return std::min(std::max(lower, upper - length), std::max(lower, *palette.fixedOffset));
    }
    // Passes margin and length instead of the metrics, because the length belongs to the scale
    // being tried and the metrics would be measured at their own scale.
    return resolveAnchoredOffset(palette.placement.anchor, palette.placement.reference, palette.placement.offset,
                                 edgeLength_, exclusions_, margin, length);
}

EdgeAttempt EdgeSolver::attempt(std::span<const double> requestedScales) {
    std::vector<EdgeAttemptItem> items;
    items.reserve(palettes_.size());
    for (std::size_t index = 0; index < palettes_.size(); ++index) {
        Palette& palette = palettes_[index];
        const double requested = index < requestedScales.size() ? requestedScales[index] : 1;
        const double length = lengthAt(palette, effectiveScale(palette, requested));
        const double nominal = nominalOffset(palette, length);
        // The offset starts out equal to the nominal one, so a pinned palette, which both sweeps
        // skip, ends exactly where it wanted to be.
        items.push_back({index, length, nominal, palette.pinned && !yielding_, nominal, false});
    }

    const auto margin = [this](const EdgeAttemptItem& item) { return palettes_[item.inputIndex].metrics().margin; };
    // Sorting by centre rather than by start decides who goes first. A palette of length 300 at 0
    // has centre 150 and one of length 60 at 50 has centre 80, so the shorter one comes first
    // although it starts later.
    std::stable_sort(items.begin(), items.end(), [this](const EdgeAttemptItem& a, const EdgeAttemptItem& b) {
        const double keyA = centreKey(a.nominal + a.length * 0.5);
        const double keyB = centreKey(b.nominal + b.length * 0.5);
        if (keyA != keyB) {
            return keyA < keyB;
        }
        const SolverInput& inputA = *palettes_[a.inputIndex].input;
        const SolverInput& inputB = *palettes_[b.inputIndex].input;
        const int precedenceA = anchorPrecedence(inputA.placement.anchor);
        const int precedenceB = anchorPrecedence(inputB.placement.anchor);
        if (precedenceA != precedenceB) {
            return precedenceA < precedenceB;
        }
        // Settles what is left of a tie. Without a distinct id the stable sort would fall back on
        // input order.
        return inputA.id < inputB.id;
    });

    // Push apart forwards: each palette starts after the ends (and margins) before it.
    double largestEnd = -std::numeric_limits<double>::infinity();
    // Two running maxima are kept because the gap between neighbours is the larger of their
    // margins, not the sum. If the earlier palette ends at 100 with margin 8 and the next has
    // margin 12, the next starts at max(100 + 12, 108) = 112. Starting from minus infinity leaves
    // the first palette where it wants to be.
    double largestEndWithMargin = -std::numeric_limits<double>::infinity();
    for (EdgeAttemptItem& item : items) {
        const double m = margin(item);
        if (!item.pinned) {
            item.offset = std::max(item.nominal, std::max(largestEnd + m, largestEndWithMargin));
        }
        const double end = item.offset + item.length;
        // Updated for pinned palettes too, so later ones move clear of them. The maximum matters
        // because a long palette may end beyond the one that follows it.
        largestEnd = std::max(largestEnd, end);
        largestEndWithMargin = std::max(largestEndWithMargin, end + m);
    }
    // Then backwards: each palette ends before the starts after it and within the edge.
    double smallestStart = std::numeric_limits<double>::infinity();
    // The mirror image of the forward sweep, with minima of starts. It also moves palettes that
    // come before a pinned one, which the forward sweep could not do.
    double smallestStartWithMargin = std::numeric_limits<double>::infinity();
    for (auto item = items.rbegin(); item != items.rend(); ++item) {
        const double m = margin(*item);
        if (!item->pinned) {
            const double lower = exclusions_.lowerClearance(m);
            const double endLimit = exclusions_.endLimit(m, edgeLength_);
            const double limit = std::min(smallestStartWithMargin, smallestStart - m);
            // Can only pull a palette back or lift it to the lower clearance, which is applied
            // last and so wins when room runs out. With a limit of 130, length 150 and lower 10,
            // the wanted start of -20 becomes 10. The palette then ends at 160, and the overlap is
            // left for markConflicts() to find.
            item->offset = std::max(std::min(std::min(endLimit, limit) - item->length, item->offset), lower);
        }
        smallestStart = std::min(smallestStart, item->offset);
        smallestStartWithMargin = std::min(smallestStartWithMargin, item->offset - m);
    }

    EdgeAttempt result;
    // Has to run before isValid is computed, since it sets the violated flags, and before the
    // items are moved into the result.
    result.conflictIndices = markConflicts(items);
    result.isValid =
        std::none_of(items.begin(), items.end(), [](const EdgeAttemptItem& item) { return item.violated; });
    result.items = std::move(items);
    return result;
}

// Judges the final offsets in three steps: bounds, pairwise overlaps, then clusters. The violated
// flag marks the palettes directly at fault, while the returned indices also include the
// neighbours that share their stretch of the edge.
std::vector<std::size_t> EdgeSolver::markConflicts(std::vector<EdgeAttemptItem>& items) const {
    const auto margin = [this](const EdgeAttemptItem& item) { return palettes_[item.inputIndex].metrics().margin; };
    for (EdgeAttemptItem& item : items) {
        const double m = margin(item);
        // Pinned palettes are checked as well. One that is clearly longer than the room between
        // the clearances fails at whatever offset it has.
        item.violated = item.offset < exclusions_.lowerClearance(m) - kTolerance ||
                        exclusions_.endLimit(m, edgeLength_) + kTolerance < item.offset + item.length;
    }
    // Holds positions in items, not input indices. A fresh sort is needed because items are
    // ordered by wanted centre, and pinned palettes can leave their final starts in a different
    // order.
    std::vector<std::size_t> byOffset(items.size());
    std::iota(byOffset.begin(), byOffset.end(), std::size_t{0});
    std::stable_sort(byOffset.begin(), byOffset.end(),
                     [&items](std::size_t a, std::size_t b) { return offsetLess(items[a].offset, items[b].offset); });
    // Every earlier palette counts, not only the one just before: a long palette may reach past
    // the next one into a later one.
    const auto reach = [&](const EdgeAttemptItem& previous, const EdgeAttemptItem& current) {
        // The smallest start that keeps current clear of previous. With an end at 100 and margins
        // 8 and 12 it is 112. The floor of 0 keeps a negative margin from permitting an overlap.
        return previous.offset + previous.length + std::max(0.0, std::max(margin(previous), margin(current)));
    };
    for (std::size_t position = 1; position < byOffset.size(); ++position) {
        EdgeAttemptItem& current = items[byOffset[position]];
        for (std::size_t earlier = 0; earlier < position; ++earlier) {
            EdgeAttemptItem& previous = items[byOffset[earlier]];
            if (reach(previous, current) - kTolerance > current.offset) {
                // Both sides are marked, because nothing here tells which of the two ought to move
                // or shrink.
                previous.violated = true;
                current.violated = true;
            }
        }
    }
    // Palettes touching within the tolerance form one cluster; a cluster with a violation conflicts.
    std::vector<bool> conflicting(palettes_.size(), false);
    std::size_t clusterStart = 0;
    // Runs one position past the last palette so that the final cluster is closed by the same
    // code. That position is tested first and not used as an index.
    for (std::size_t position = 0; position <= byOffset.size(); ++position) {
        bool startsCluster = position == byOffset.size();
        if (!startsCluster && position > 0) {
            const EdgeAttemptItem& current = items[byOffset[position]];
            // A palette opens a new cluster only when it is clear of all members so far. With an
            // end at 100 and margins of 10, one starting at 110 joins and one at 111 does not.
            // Touching neighbours belong together because shrinking them frees room for the
            // palette in violation.
            startsCluster =
                std::all_of(byOffset.begin() + static_cast<std::ptrdiff_t>(clusterStart),
                            byOffset.begin() + static_cast<std::ptrdiff_t>(position), [&](std::size_t earlier) {
                                return current.offset > reach(items[earlier], current) + kTolerance;
                            });
        }
        if (!startsCluster) {
            continue;
        }
        const auto begin = byOffset.begin() + static_cast<std::ptrdiff_t>(clusterStart);
        const auto end = byOffset.begin() + static_cast<std::ptrdiff_t>(position);
        if (std::any_of(begin, end, [&items](std::size_t index) { return items[index].violated; })) {
            for (auto index = begin; index != end; ++index) {
                // Going through a flag per input turns sorted positions back into input indices
                // and yields them in ascending order.
                conflicting[items[*index].inputIndex] = true;
            }
        }
        clusterStart = position;
    }
    std::vector<std::size_t> result;
    for (std::size_t index = 0; index < conflicting.size(); ++index) {
        if (conflicting[index]) {
            result.push_back(index);
        }
    }
    return result;
}

std::optional<double> EdgeSolver::conflictScale(std::span<const std::size_t> conflict) {
    std::vector<double> breakpoints;
    // One scale is applied to all of these palettes, so the breakpoints of each one matter to the
    // search. They are gathered unsorted and may contain duplicates.
    for (const std::size_t index : conflict) {
        const PaletteMetrics& metrics = palettes_[index].metrics();
        const std::vector<double> found = nameLineBreakpoints(metrics, metrics.minimumRuntimeScale());
        breakpoints.insert(breakpoints.end(), found.begin(), found.end());
    }
    // Palettes outside the conflict stay at 1, yet every candidate is tried on the whole edge, so
    // a scale also fails if it leaves one of them without room.
    std::vector<double> scales(palettes_.size(), 1.0);
    // A requested 0 puts every conflicting palette at its own minimum scale.
    return largestValidRuntimeScale(std::move(breakpoints), 0, [&](double scale) {
        for (const std::size_t index : conflict) {
            scales[index] = scale;
        }
        // Uses the current yielding state, so solveEdge() calls letPalettesYield() before the
        // search.
        return attempt(scales).isValid;
    });
}

// Answers come in the attempt's sorted order, not input order, so callers have to match them by
// id.
std::vector<ResolvedPalette> EdgeSolver::resolved(const EdgeAttempt& attempt, std::span<const double> requestedScales,
                                                  std::span<const std::size_t> overlapping) const {
    std::vector<ResolvedPalette> result;
    result.reserve(attempt.items.size());
    for (const EdgeAttemptItem& item : attempt.items) {
        const Palette& palette = palettes_[item.inputIndex];
        const SolverInput& input = *palette.input;
        const PaletteAnchor anchor = input.placement.anchor;
        // Depends on the exclusion at the palette's own corner alone. Being pushed along by a
        // neighbour does not count, and centre and free palettes are not marked.
        const bool bumped = (anchor == PaletteAnchor::cornerMin && exclusions_.min > kTolerance) ||
                            (anchor == PaletteAnchor::cornerMax && exclusions_.max > kTolerance);
        const bool overlap = std::find(overlapping.begin(), overlapping.end(), item.inputIndex) != overlapping.end();
        result.push_back({input.id, input.edge, anchor, item.offset,
                          effectiveScale(palette, requestedScales[item.inputIndex]), bumped, overlap, 0});
    }
    return result;
}

} // namespace

double effectiveRuntimeScale(const PaletteMetrics& metrics, double maximumRuntimeScale, double requestedScale) {
    GeometryInputRepair repair("effectiveRuntimeScale");
    maximumRuntimeScale = repair.scale(maximumRuntimeScale, "maximum runtime scale");
    requestedScale = repair.scale(requestedScale, "requested scale");
    // Only the icon size of the metrics counts, and the minimum scale clamps it into its range.
    const double minimum = metrics.minimumRuntimeScale();
    // The minimum is applied to both sides, so it beats a smaller maximum. With minimum 0.6,
    // maximum 0.5 and request 0.8 the result is min(0.6, 0.8) = 0.6. With minimum 0.4, maximum 0.9
    // and request 0.2 it is 0.4.
    return std::min(std::min(1.0, std::max(maximumRuntimeScale, minimum)), std::max(requestedScale, minimum));
}

// The pointers refer to the caller's storage and stay valid only as long as that storage does.
std::vector<const SolverInput*> inputPointers(std::span<const SolverInput> inputs) {
    std::vector<const SolverInput*> pointers;
    pointers.reserve(inputs.size());
    for (const SolverInput& input : inputs) {
        pointers.push_back(&input);
    }
    return pointers;
}

EdgeAttempt attemptEdgeLayout(std::span<const SolverInput> inputs, std::span<const double> requestedScales,
                              const EdgeCornerExclusions& exclusions, double edgeLength) {
    GeometryInputRepair repair("attemptEdgeLayout");
    // The temporary vector ends with this statement. That is fine because the solver keeps the
    // pointed-to inputs' addresses, not a view of the vector.
    EdgeSolver solver(inputPointers(inputs), exclusions, edgeLength, repair);
    std::vector<double> scales(requestedScales.begin(), requestedScales.end());
    for (double& scale : scales) {
        scale = repair.scale(scale, "requested scale");
    }
    // Palettes are not told to yield here, so pinned ones hold their place, as in the first
    // attempt of solveEdge().
    return solver.attempt(scales);
}

std::vector<ResolvedPalette> solveEdge(std::span<const SolverInput> inputs, const EdgeCornerExclusions& exclusions,
                                       double edgeLength) {
    return solveEdge(inputPointers(inputs), exclusions, edgeLength);
}

std::vector<ResolvedPalette> solveEdge(std::span<const SolverInput* const> inputs,
                                       const EdgeCornerExclusions& exclusions, double edgeLength) {
    if (inputs.empty()) {
        return {};
    }
    GeometryInputRepair repair("solveEdge");
    EdgeSolver solver(inputs, exclusions, edgeLength, repair);
    std::vector<double> scales(solver.size(), 1.0);
    // Kept until the end, because it is also the answer when no scale works.
    const EdgeAttempt first = solver.attempt(scales);
    if (first.isValid) {
        return solver.resolved(first, scales, {});
    }
    // Palettes held at their anchors or earlier offsets that run into each other move apart before
    // anything shrinks: shrinking alone never parts two that want one place, and shrinks palettes
    // while the edge has room for them.
    solver.letPalettesYield();
    const EdgeAttempt yielding = solver.attempt(scales);
    if (yielding.isValid) {
        return solver.resolved(yielding, scales, {});
    }
    // Takes the conflicts of the yielding attempt, not the first one: those that moving apart has
    // already settled need not shrink.
    const std::optional<double> scale = solver.conflictScale(yielding.conflictIndices);
    // The search used its own vector, so scales is still all 1 here and matches the first attempt.
    if (!scale) {
        // The edge cannot hold them even at their smallest: keep the first attempt and let its
        // conflicting palettes overlap.
        return solver.resolved(first, scales, first.conflictIndices);
    }
    for (const std::size_t index : yielding.conflictIndices) {
        scales[index] = *scale;
    }
    // The search returns a scale but no offsets, so the layout is computed once more. Palettes
    // still yield, as they did when the scale was found valid.
    return solver.resolved(solver.attempt(scales), scales, {});
}

} // namespace zelmar
