/*
 * Stretches solved palettes into the free room along their edge in two passes over index-aligned
 * arrays. The first repairs the entries, records the unstretched span of those that have an input,
 * and ranks them all by offset. The second narrows a low and a high limit for each palette that
 * may stretch and derives its offset and spacer length from them. It reads `resolved` and `spans`
 * but writes only `result`, so the order in which palettes are handled does not change the
 * outcome.
 */
#include "layout/geometry/metrics/flexible_spacer_stretching.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

#include "layout/geometry/geometry_input_repair.h"

namespace zelmar {
namespace {

// One resolved palette as the pass sees it: its unstretched span and what it may do.
struct Span {
    // Stays false for an entry without a matching input, which is then neither stretched nor
    // treated as an obstacle.
    bool hasMetrics = false;
    double start = 0;
    double end = 0;
    double margin = 0;
    std::int64_t flexibleSpacers = 0;
    bool overlapAllowed = false;
    std::size_t order = 0;
};

// Returns the first input with this id, or null when there is none. The pointers are dereferenced
// unchecked, so `inputs` must hold no null.
const SolverInput* inputFor(const Uuid& id, std::span<const SolverInput* const> inputs) {
    const auto found =
        std::find_if(inputs.begin(), inputs.end(), [&id](const SolverInput* input) { return input->id == id; });
    return found == inputs.end() ? nullptr : *found;
}

} // namespace

std::vector<ResolvedPalette> distributeFlexibleSpace(std::vector<ResolvedPalette> resolved,
                                                     std::span<const SolverInput> inputs,
                                                     const EdgeCornerExclusions& exclusions, double edgeLength) {
    return distributeFlexibleSpace(std::move(resolved), inputPointers(inputs), exclusions, edgeLength);
}

std::vector<ResolvedPalette> distributeFlexibleSpace(std::vector<ResolvedPalette> resolved,
                                                     std::span<const SolverInput* const> inputs,
                                                     const EdgeCornerExclusions& exclusions, double edgeLength) {
    // With no inputs, or none with flexible spacers, the entries go back exactly as given, without
    // any repair.
    if (std::none_of(inputs.begin(), inputs.end(),
                     [](const SolverInput* input) { return input->metrics.flexibleSpacerCount() > 0; })) {
        return resolved;
    }
    GeometryInputRepair repair("distributeFlexibleSpace");
    edgeLength = repair.length(edgeLength, "edge length");
    std::vector<Span> spans(resolved.size());
    for (std::size_t index = 0; index < resolved.size(); ++index) {
        ResolvedPalette& palette = resolved[index];
        // Must come before the sort below: a NaN offset would break the strict ordering its
        // comparison has to provide.
        palette.resolvedOffset = repair.length(palette.resolvedOffset, "resolved offset");
        palette.runtimeScale = repair.scale(palette.runtimeScale, "runtime scale");
        const SolverInput* input = inputFor(palette.id, inputs);
        if (input == nullptr) {
            continue;
        }
        std::optional<PaletteMetrics> storage;
        const PaletteMetrics& metrics = usableMetrics(input->metrics, storage, repair);
        // Unstretched, at the scale the palette is drawn at.
        PaletteMetrics working = metrics.lengthProbe();
        // Length left over from an earlier stretch must not count in the span.
        working.flexibleSpacerExtraLength = 0;
        working.setRuntimeScale(palette.runtimeScale);
        spans[index] = {true,
                        palette.resolvedOffset,
                        palette.resolvedOffset + working.contentLength(),
                        working.margin,
                        working.flexibleSpacerCount(),
                        palette.overlapAllowed,
                        0};
    }
    std::vector<std::size_t> byOffset(resolved.size());
    std::iota(byOffset.begin(), byOffset.end(), std::size_t{0});
    std::stable_sort(byOffset.begin(), byOffset.end(), [&resolved](std::size_t a, std::size_t b) {
        return resolved[a].resolvedOffset < resolved[b].resolvedOffset;
    });
    for (std::size_t order = 0; order < byOffset.size(); ++order) {
        spans[byOffset[order]].order = order;
    }

    std::vector<ResolvedPalette> result = resolved;
    for (std::size_t index = 0; index < resolved.size(); ++index) {
        const Span& palette = spans[index];
        if (!palette.hasMetrics || palette.flexibleSpacers == 0 || palette.overlapAllowed) {
            continue;
        }
        double lower = exclusions.lowerClearance(palette.margin);
        double upper = exclusions.endLimit(palette.margin, edgeLength);
        bool overlaps = false;
        for (std::size_t other = 0; other < resolved.size() && !overlaps; ++other) {
            const Span& neighbour = spans[other];
            // Compared by id, so the palette skips itself and also any other entry with the same
            // id.
            if (resolved[other].id == resolved[index].id || !neighbour.hasMetrics) {
                continue;
            }
            const double gap = std::max(0.0, std::max(palette.margin, neighbour.margin));
            const bool adjacent = palette.order + 1 == neighbour.order || neighbour.order + 1 == palette.order;
            // Two stretching neighbours meet halfway between their spans.
            const bool sharesRoom = adjacent && neighbour.flexibleSpacers > 0 && !neighbour.overlapAllowed;
            // The index test decides for two empty spans at one point, say both 50 to 50: each
            // lies before and after the other, so the lower index counts as first, as in the
            // stable sort.
            if (palette.start >= neighbour.end && (palette.end > neighbour.start || other < index)) {
                // With spans 0 to 100 and 200 to 300 and a gap of 10, the right palette gets the
                // low limit (100 + 200 + 10) / 2 = 155 and the left one the high limit (200 + 100
                // - 10) / 2 = 145, so the gap stays open.
                lower = std::max(lower, sharesRoom ? (neighbour.end + palette.start + gap) * 0.5 : neighbour.end + gap);
            } else if (neighbour.start >= palette.end) {
                upper =
                    std::min(upper, sharesRoom ? (neighbour.start + palette.end - gap) * 0.5 : neighbour.start - gap);
            } else {
                overlaps = true;
            }
        }
        const double scale = resolved[index].runtimeScale;
        if (overlaps) {
            continue;
        }
        // Limits 10 and 290.7 with a span 100 long give 280 - 100 = 180 extra points; two spacers
        // at scale 0.5 then get 180 / 2 / 0.5 = 180 unscaled points each.
        const double extra = std::floor(upper - lower) - (palette.end - palette.start);
        result[index].resolvedOffset = lower;
        // Unscaled points per spacer; a scale that is not positive would stretch them without end,
        // so they get none.
        if (!(scale > 0)) {
            repair.note("runtime scale");
        }
        result[index].flexibleSpacerExtraLength =
            extra > 0 && scale > 0 ? extra / static_cast<double>(palette.flexibleSpacers) / scale : 0;
    }
    return result;
}

} // namespace zelmar
