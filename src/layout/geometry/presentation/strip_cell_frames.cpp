/*
 * Turns a strip's items into cell rectangles by way of layout kinds, which are all that the
 * metrics get to see of an item. Each frame function first obtains usable metrics, derives the
 * kinds from them, and then takes one of two paths. With neither a gap nor a hidden item the
 * scaled transition layout answers. Otherwise the hidden item is taken out of the kinds, item
 * indexes are mapped to slots among the remaining cells, and slots from the gap on are shifted.
 * The functions share no state between calls.
 */
#include "layout/geometry/presentation/strip_cell_frames.h"

#include <cmath>

#include "foundation/coding/raw_value.h"
#include "layout/geometry/geometry_input_repair.h"
#include "layout/geometry/metrics/transition_cell_layout.h"

namespace zelmar {
namespace {

// The position of the first item that is the hidden one; `items.size()` when none is.
std::int64_t hiddenPosition(std::span<const PalettePresentationItem> items,
                            const std::optional<PalettePresentationItemID>& hiddenItem) {
    if (hiddenItem) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i].id == *hiddenItem) {
                return static_cast<std::int64_t>(i);
            }
        }
    }
    // Past every valid index, so `withoutIndex` removes nothing and no item of the list has its
    // slot shifted.
    return static_cast<std::int64_t>(items.size());
}

// Each cell of the gap brings its own spacing, and the scale shrinks both together: two cells of
// length 40 with spacing 4 at scale 0.5 give 0.5 * 44 * 2 = 44.
double gapLength(const std::optional<GapState>& gap, const PaletteMetrics& metrics, double gapScale) {
    if (!gap) {
        return 0;
    }
    const double s = clampedCellScale(gapScale);
    return s * (metrics.cellLength(gap->layoutItemKind) + metrics.scaledSpacing()) *
           static_cast<double>(gap->cellCount);
}

Rect movedAlongMainAxis(const Rect& frame, const PaletteMetrics& metrics, double distance) {
    return metrics.isHorizontal ? frame.offsetBy(distance, 0) : frame.offsetBy(0, distance);
}

// Works on its own copy, so the caller's kinds keep one entry per item; an index outside the list
// leaves the copy whole.
std::vector<PaletteLayoutItemKind> withoutIndex(std::vector<PaletteLayoutItemKind> kinds, std::int64_t index) {
    if (index >= 0 && index < static_cast<std::int64_t>(kinds.size())) {
        kinds.erase(kinds.begin() + index);
    }
    return kinds;
}

} // namespace

std::optional<PaletteSpacerKind> spacerKindOf(const PalettePresentationItem& item) {
    const PaletteItem* pinned = item.pinnedItem();
    return pinned ? fromRawValue<PaletteSpacerKind>(pinned->kind.rawValue) : std::nullopt;
}

bool isSpacerItem(const PalettePresentationItem& item) {
    return spacerKindOf(item).has_value();
}

bool isDividerItem(const PalettePresentationItem& item) {
    const PaletteItem* pinned = item.pinnedItem();
    return pinned && pinned->kind == PaletteItemKind::divider;
}

PaletteLayoutItemKind stripLayoutItemKind(const PalettePresentationItem& item, const PaletteMetrics& metrics) {
    if (const std::optional<PaletteSpacerKind> spacer = spacerKindOf(item)) {
        return PaletteLayoutItemKind::spacer(*spacer);
    }
    if (isDividerItem(item)) {
        return PaletteLayoutItemKind::divider();
    }
    // The only case in which the title enters the kind; elsewhere, items that are neither spacers
    // nor dividers all get the same kind.
    if (!metrics.isHorizontal && metrics.showNames && metrics.nameLineLimit > 1) {
        return PaletteLayoutItemKind::namedItem(item.displayTitle());
    }
    return PaletteLayoutItemKind::item();
}

// Keeps the order and yields one kind per item, so an item's index is also its kind's index until
// the hidden one is removed.
std::vector<PaletteLayoutItemKind> stripLayoutItemKinds(std::span<const PalettePresentationItem> items,
                                                        const PaletteMetrics& metrics) {
    std::vector<PaletteLayoutItemKind> kinds;
    kinds.reserve(items.size());
    for (const PalettePresentationItem& item : items) {
        kinds.push_back(stripLayoutItemKind(item, metrics));
    }
    return kinds;
}

std::vector<Rect> computeStripItemFrames(std::span<const PalettePresentationItem> items, std::span<const double> scales,
                                         const std::optional<GapState>& gap,
                                         const std::optional<PalettePresentationItemID>& hiddenItem,
                                         const PaletteMetrics& givenMetrics, double gapScale) {
    GeometryInputRepair repair("computeStripItemFrames");
    // Declared ahead of `metrics` because that reference may point into it, and so must not
    // outlive it.
    std::optional<PaletteMetrics> storage;
    const PaletteMetrics& metrics = usableMetrics(givenMetrics, storage, repair);
    const std::vector<PaletteLayoutItemKind> kinds = stripLayoutItemKinds(items, metrics);
    if (!gap && !hiddenItem) {
        return transitionCellFrames(metrics, scales, kinds);
    }
    if (items.empty()) {
        return {};
    }
    const std::int64_t hidden = hiddenPosition(items, hiddenItem);
    const std::vector<PaletteLayoutItemKind> visible = withoutIndex(kinds, hidden);
    // Laid out once for all visible cells; the loop below only looks frames up.
    const std::vector<Rect> base = metrics.cellFrames(visible);
    const double length = gapLength(gap, metrics, gapScale);
    std::vector<Rect> frames;
    frames.reserve(items.size());
    for (std::int64_t i = 0; i < static_cast<std::int64_t>(items.size()); ++i) {
        // With four items and the second hidden (`hidden` 1), items 0, 1, 2, 3 take slots 0, 1, 1,
        // 2. If the last is hidden instead, its slot is 3 while `base` holds three frames, so
        // `cellFrame` has to supply that one.
        const std::int64_t slot = hidden < i ? i - 1 : i;
        Rect frame = slot >= 0 && slot < static_cast<std::int64_t>(base.size()) ? base[static_cast<std::size_t>(slot)]
                                                                                : metrics.cellFrame(slot, visible);
        // The gap's index is compared with slots, not item indexes: with item 1 hidden and the gap
        // at 1, items 1 and 2 both move.
        if (gap && slot >= gap->index) {
            frame = movedAlongMainAxis(frame, metrics, length);
        }
        frames.push_back(frame);
    }
    return frames;
}

Rect computeStripItemFrame(std::int64_t index, std::span<const PalettePresentationItem> items,
                           std::span<const double> scales, const std::optional<GapState>& gap,
                           const std::optional<PalettePresentationItemID>& hiddenItem,
                           const PaletteMetrics& givenMetrics, double gapScale) {
    GeometryInputRepair repair("computeStripItemFrame");
    std::optional<PaletteMetrics> storage;
    const PaletteMetrics& metrics = usableMetrics(givenMetrics, storage, repair);
    const std::vector<PaletteLayoutItemKind> kinds = stripLayoutItemKinds(items, metrics);
    if (!gap && !hiddenItem) {
        return transitionCellFrame(metrics, index, scales, kinds);
    }
    // The slot mapping and the gap test must stay in step with the loop in
    // `computeStripItemFrames`, or a cell asked for alone would land elsewhere than in the full
    // list.
    const std::int64_t hidden = hiddenPosition(items, hiddenItem);
    const std::int64_t slot = hidden < index ? index - 1 : index;
    Rect frame = metrics.cellFrame(slot, withoutIndex(kinds, hidden));
    if (gap && slot >= gap->index) {
        frame = movedAlongMainAxis(frame, metrics, gapLength(gap, metrics, gapScale));
    }
    return frame;
}

bool presentationItemIDMatches(const PalettePresentationItemID& id,
                               const std::optional<PalettePresentationItemID>& other) {
    // An absent `other` matches no identifier.
    return other && id == *other;
}

} // namespace zelmar
