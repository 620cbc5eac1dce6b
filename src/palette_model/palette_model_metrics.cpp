/*
 * Gathers the layout inputs of one palette and constructs a PaletteMetrics from them. Appearance
 * values are copied across, with only the margin rounded, and the edge is reduced to horizontal or
 * vertical. Names, indicators and layout kinds are then derived from separate cell lists, so their
 * counts need not agree. The helpers keep no state, and the inputs are only read.
 */
#include "palette_model/palette_model_metrics.h"

#include <algorithm>
#include <cmath>

#include "model/items/palette_spacer_kind.h"

namespace zelmar {

namespace {

using Cell = PalettePresentationItem;

bool isUnnamed(const Cell& cell) {
    if (cell.isDivider()) {
        return true;
    }
    const auto* spacer = std::get_if<Cell::Spacer>(&cell.content.value());
    return spacer && spacerKind(spacer->item->kind);
}

// The spacer test comes first and the divider test second; a pinned item that is neither, or a
// cell with no pinned item, falls through to the last line. The title is read only when namesItems
// is set.
PaletteLayoutItemKind layoutKind(const Cell& cell, bool namesItems) {
    if (const PaletteItem* item = cell.pinnedItem()) {
        if (const auto spacer = spacerKind(item->kind)) {
            return PaletteLayoutItemKind::spacer(*spacer);
        }
        if (item->kind == PaletteItemKind::divider) {
            return PaletteLayoutItemKind::divider();
        }
    }
    return namesItems ? PaletteLayoutItemKind::namedItem(cell.displayTitle()) : PaletteLayoutItemKind::item();
}

std::vector<PaletteLayoutItemKind> cellKinds(const PaletteModelMetricsInputs& inputs, bool namesItems) {
    std::vector<PaletteLayoutItemKind> kinds;
    const auto& transition = inputs.itemTransitionPresentation;
    const std::vector<Cell>& cells = transition ? transition->items : inputs.presentationItems;
    for (const Cell& cell : cells) {
        if (transition) {
            const auto scale = transition->itemScales.find(cell.id);
            // A cell with no recorded scale is kept. The negated test drops zero, negative and NaN
            // scales alike, while a cell at 0.01 still counts as one whole entry.
            if (scale != transition->itemScales.end() && !(scale->second > 0)) {
                continue;
            }
        }
        kinds.push_back(layoutKind(cell, namesItems));
    }
    // The added entries are plain items even when namesItems is set, since no cell exists yet to
    // supply a title.
    if (inputs.transientCellDelta > 0) {
        kinds.insert(kinds.end(), static_cast<std::size_t>(inputs.transientCellDelta), PaletteLayoutItemKind::item());
    } else if (inputs.transientCellDelta < 0) {
        // Negated one step in, so that the smallest delta does not overflow.
        const auto magnitude = static_cast<std::size_t>(-(inputs.transientCellDelta + 1)) + 1;
        // Clamped so the erase cannot start before the beginning: a delta of -5 on 3 kinds gives
        // magnitude 5, removes 3 and leaves an empty list.
        const auto removed = std::min(magnitude, kinds.size());
        kinds.erase(kinds.end() - static_cast<std::ptrdiff_t>(removed), kinds.end());
    }
    return kinds;
}

} // namespace

PaletteMetrics computePaletteModelMetrics(const PaletteModelMetricsInputs& inputs) {
    const PaletteAppearance& appearance = inputs.appearance;
    const bool isHorizontal =
        inputs.configuration.edge == PaletteEdge::top || inputs.configuration.edge == PaletteEdge::bottom;
    PaletteMetricsInputs metrics;
    metrics.iconSize = appearance.iconSize;
    metrics.iconPadding = appearance.iconPadding;
    metrics.iconSpacing = appearance.iconSpacing;
    metrics.endPaddingPercent = appearance.endPaddingPercent;
    metrics.showNames = appearance.showNames;
    metrics.allowNamesToOverlap = appearance.allowNamesToOverlap;
    metrics.nameTextSize = appearance.nameTextSize;
    metrics.nameLineLimit = appearance.nameLineLimit;
    metrics.nameTextWeight = appearance.nameTextWeight;
    // Halves round away from zero.
    metrics.margin = std::round(appearance.margin);
    metrics.isHorizontal = isHorizontal;
    std::vector<std::string> names;
    for (const Cell& cell : inputs.displayedPresentationItems) {
        if (!isUnnamed(cell)) {
            names.push_back(cell.displayTitle());
        }
    }
    metrics.itemNames = std::move(names);
    // The published cells are searched here, not the displayed or transitioning ones.
    if (inputs.configuration.showsRunningApplicationIndicators &&
        std::ranges::any_of(inputs.presentationItems, [](const Cell& cell) { return cell.isRunningApplication(); })) {
        metrics.runningApplicationIndicatorEdge = inputs.configuration.edge;
    }
    std::vector<PaletteLayoutItemKind> kinds;
    // An empty list still counts as set and gives an item count of 0. In this branch the
    // transition and the cell delta have no effect.
    if (inputs.transientLayoutItemKinds) {
        kinds = *inputs.transientLayoutItemKinds;
    } else {
        const bool namesItems = !isHorizontal && appearance.showNames && appearance.nameLineLimit >= 2;
        kinds = cellKinds(inputs, namesItems);
    }
    // The count has to be read before the next line moves the vector away.
    metrics.itemCount = static_cast<std::int64_t>(kinds.size());
    metrics.layoutItemKinds = std::move(kinds);
    return PaletteMetrics(std::move(metrics), 1, inputs.nameLineBreaker);
}

} // namespace zelmar
