/*
 * Places cells that each carry their own scale, and measures the palette length they add up to.
 * The layout's constructor walks the scales once and stores running sums of the scaled slots, so
 * `frame` can place a cell without visiting the ones before it. `transitionCellFrames` builds one
 * layout and queries it for each scale, whereas `transitionCellFrame` builds a whole layout for
 * one answer. `scaledContentLength` forms the same slot sums without a layout.
 * `contentAlignmentOffset` uses no scales and turns spare length into a shift.
 */
#include "layout/geometry/metrics/transition_cell_layout.h"

#include <algorithm>
#include <cmath>

#include "layout/geometry/geometry_input_repair.h"

namespace zelmar {
namespace {

double clampedScale(double scale) {
    return std::isfinite(scale) ? std::clamp(scale, 0.0, 1.0) : 1.0;
}

// The static object lets `kindAt` and its callers hold a reference to the fallback kind instead of
// a temporary.
const PaletteLayoutItemKind& plainItem() {
    static const PaletteLayoutItemKind item = PaletteLayoutItemKind::item();
    return item;
}

} // namespace

// Scales and kinds are copied, but the metrics stay a reference that `frame` reads again. Changing
// the metrics in place afterwards would mix old prefix sums with new cell lengths, so build a new
// layout instead.
PaletteTransitionCellLayout::PaletteTransitionCellLayout(const PaletteMetrics& metrics, std::span<const double> scales,
                                                         std::optional<std::span<const PaletteLayoutItemKind>> kinds)
    : metrics_(metrics) {
    scales_.reserve(scales.size());
    for (const double scale : scales) {
        scales_.push_back(clampedScale(scale));
    }
    // Needed even when `kinds` is given, because the slack below is measured against the palette's
    // own first cell.
    const std::vector<PaletteLayoutItemKind> own = metrics.effectiveLayoutItemKinds();
    if (kinds) {
        kinds_.assign(kinds->begin(), kinds->end());
    } else {
        for (std::size_t index = 0; index < scales_.size(); ++index) {
            kinds_.push_back(index < own.size() ? own[index] : plainItem());
        }
    }
    const double spacing = metrics.scaledSpacing();
    prefixLengths_.reserve(scales_.size() + 1);
    // Entry i is where slot i starts and the last entry is the total. With cells of 80, spacing 10
    // and scales 1 and 0.5, the entries are 0, 90 and 135.
    prefixLengths_.push_back(0);
    for (std::size_t index = 0; index < scales_.size(); ++index) {
        prefixLengths_.push_back(prefixLengths_.back() +
                                 scales_[index] * (metrics.cellLength(kindAt(index)) + spacing));
    }
    // A run of shrunken cells stays centred in the length of one full cell.
    const double fullPitch = own.empty() ? metrics.itemPitch() : metrics.cellLength(own.front()) + spacing;
    // One cell with a pitch of 90 at scale 0.5 fills 45, leaving 22.5 on each side. Once the slots
    // reach a full pitch the slack is 0.
    leadingSlack_ = std::max(0.0, fullPitch - prefixLengths_.back()) / 2;
}

const PaletteLayoutItemKind& PaletteTransitionCellLayout::kindAt(std::size_t index) const {
    return index < kinds_.size() ? kinds_[index] : plainItem();
}

Rect PaletteTransitionCellLayout::frame(std::int64_t index) const {
    const auto count = static_cast<std::int64_t>(scales_.size());
    // An index past the end takes the total, so that cell follows all the scaled ones; a negative
    // index takes 0.
    const double prefix = prefixLengths_[static_cast<std::size_t>(std::clamp<std::int64_t>(index, 0, count))];
    const bool scaled = index >= 0 && index < count;
    const double scale = scaled ? scales_[static_cast<std::size_t>(index)] : 1;
    // Tested against the kinds rather than the scales, since a given list may be longer than the
    // scales.
    const bool hasKind = index >= 0 && static_cast<std::size_t>(index) < kinds_.size();
    const PaletteLayoutItemKind& kind = hasKind ? kinds_[static_cast<std::size_t>(index)] : plainItem();
    const double full = metrics_.cellLength(kind);
    const double length = full * scale;
    // At scale 1, half the slot minus half the cell is `spacing / 2`, which cancels the `spacing /
    // 2` subtracted at the front, so a full cell starts exactly at end padding plus slack plus
    // prefix.
    const double spacing = metrics_.scaledSpacing();
    // The scaled cell sits in the middle of its scaled slot.
    const double origin =
        metrics_.endPadding() - spacing / 2 + leadingSlack_ + prefix + scale * (full + spacing) / 2 - length / 2;
    if (metrics_.isHorizontal) {
        return {origin, 0, length, metrics_.thickness()};
    }
    const double s = metrics_.runtimeScale();
    return {0, origin, std::ceil(metrics_.iconSize * s + 2 * metrics_.iconPadding * s), length};
}

std::vector<Rect> transitionCellFrames(const PaletteMetrics& metrics, std::span<const double> scales,
                                       std::optional<std::span<const PaletteLayoutItemKind>> kinds) {
    const PaletteTransitionCellLayout layout(metrics, scales, kinds);
    std::vector<Rect> frames;
    frames.reserve(scales.size());
    for (std::size_t index = 0; index < scales.size(); ++index) {
        frames.push_back(layout.frame(static_cast<std::int64_t>(index)));
    }
    return frames;
}

Rect transitionCellFrame(const PaletteMetrics& metrics, std::int64_t index, std::span<const double> scales,
                         std::optional<std::span<const PaletteLayoutItemKind>> kinds) {
    return PaletteTransitionCellLayout(metrics, scales, kinds).frame(index);
}

double scaledContentLength(const PaletteMetrics& metrics, std::span<const double> scales,
                           std::optional<std::span<const PaletteLayoutItemKind>> kinds) {
    const std::vector<PaletteLayoutItemKind> own = metrics.effectiveLayoutItemKinds();
    const auto kindAt = [&](std::size_t index) -> const PaletteLayoutItemKind& {
        if (kinds) {
            return index < kinds->size() ? (*kinds)[index] : plainItem();
        }
        return index < own.size() ? own[index] : plainItem();
    };
    const double spacing = metrics.scaledSpacing();
    double scaled = 0;
    for (std::size_t index = 0; index < scales.size(); ++index) {
        scaled += clampedScale(scales[index]) * (metrics.cellLength(kindAt(index)) + spacing);
    }
    // The unscaled sum covers the palette's own cells, even when `kinds` describes others.
    double full = 0;
    for (const PaletteLayoutItemKind& kind : own) {
        full += metrics.cellLength(kind) + spacing;
    }
    const PaletteLayoutItemKind& first = !own.empty()               ? own.front()
                                         : kinds && !kinds->empty() ? kinds->front()
                                                                    : plainItem();
    const double minimum = metrics.cellLength(first) + spacing;
    const double ends = 2 * metrics.endPadding();
    // Replaces the unrounded full length inside `contentLength()` with the scaled one, so any
    // rounding in it is carried over. One spacing is removed because the last cell has no gap
    // after it. Two cells of 80 with spacing 10 sum to 180; scales 1 and 0.5 give 135, so the
    // result is 45 shorter.
    return metrics.contentLength() - (ends + std::max(minimum, full) - spacing) +
           (ends + std::max(minimum, scaled) - spacing);
}

Size contentAlignmentOffset(PaletteEdge edge, double available, double content, double alignment) {
    const double share = std::isfinite(alignment) ? std::clamp(alignment, 0.0, 1.0) : 0.5;
    // A non-finite length takes the other one (never below 0); when neither is finite there is
    // nothing to take, both count as 0 and nothing moves.
    if (!std::isfinite(available) && !std::isfinite(content)) {
        GeometryInputRepair repair("contentAlignmentOffset");
        available = repair.length(available, "available length");
        content = repair.length(content, "content length");
    }
    const bool contentIsFinite = std::isfinite(content);
    const double contentLength = contentIsFinite ? std::max(0.0, content) : 0.0;
    const double availableLength = std::isfinite(available) ? std::max(0.0, available) : contentLength;
    // Zero when either length was not finite. Negative when the content is longer: 100 available
    // and 140 of content give -40, and a centred share shifts by -20.
    const double free = availableLength - (contentIsFinite ? contentLength : availableLength);
    if (isHorizontal(edge)) {
        return {free * share, 0};
    }
    // The vertical offset shrinks as the alignment grows: with 40 free, alignment 0 gives 40 and
    // alignment 1 gives 0.
    return {0, free * (1 - share)};
}

} // namespace zelmar
