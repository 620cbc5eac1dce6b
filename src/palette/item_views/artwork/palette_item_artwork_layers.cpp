#include "palette/item_views/artwork/palette_item_artwork_layers.h"

#include <algorithm>
#include <cmath>

#include "layout/geometry/presentation/strip_cell_frames.h"

namespace zelmar {
namespace {

bool contains(const PresentationItemIDs* ids, const PalettePresentationItemID& id) {
    return ids && ids->contains(id);
}

bool matches(const std::optional<PalettePresentationItemID>& id, const PalettePresentationItemID& other) {
    return id && *id == other;
}

// The arrival factor of an item, and whether it arrives at all.
std::pair<double, bool> arrivalFactor(const std::optional<ArtworkArrival>& arrival,
                                      const PalettePresentationItem& item) {
    const PaletteItem* pinned = item.pinnedItem();
    if (!arrival || !pinned || !arrival->itemIDs.contains(pinned->id)) {
        return {1, false};
    }
    const double scale = arrival->iconScale;
    if (!std::isfinite(scale)) {
        return {1, true};
    }
    return {scale <= 0 ? 0 : std::min(scale, 1.0), true};
}

Point edgeFacingAnchor(PaletteEdge edge) {
    switch (edge) {
    case PaletteEdge::top:
        return {0.5, 0};
    case PaletteEdge::bottom:
        return {0.5, 1};
    case PaletteEdge::left:
        return {0, 0.5};
    case PaletteEdge::right:
        break;
    }
    return {1, 0.5};
}

Size stackSize(const PaletteMetrics& metrics) {
    const double s = metrics.runtimeScale();
    const double band = s * metrics.iconSize + 2 * s * metrics.iconPadding;
    if (!metrics.isHorizontal) {
        return {std::ceil(band), metrics.contentLength()};
    }
    const double names = metrics.showNames ? metrics.nameLineCount() * metrics.nameTextSize * 1.3 + 2 * s : 0;
    return {metrics.contentLength(), std::ceil(band + names)};
}

IconLayerRecord iconRecord(const ArtworkLayerInputs& in, std::size_t i) {
    const PaletteMetrics& metrics = *in.metrics;
    const PalettePresentationItem& item = in.items[i];
    const double s = metrics.runtimeScale();
    const PaletteMagnifiedItem* magnified = in.magnifiedItems ? &(*in.magnifiedItems)[i] : nullptr;
    const Rect cell = magnified ? magnified->labelCell : in.cellRects[i];
    const bool plainCell = isDividerItem(item) || isSpacerItem(item);

    Point base;
    if (!metrics.isHorizontal && plainCell) {
        base = {cell.midX(), cell.midY()};
    } else {
        const Rect icon = iconFrame(metrics, cell.width(), cell.height());
        base = {cell.minX() + icon.midX(), cell.maxY() - icon.midY()};
    }

    IconLayerRecord record;
    record.index = i;
    record.center = magnified ? Point{magnified->iconFrame.midX(), magnified->iconFrame.midY()} : base;
    record.size = magnified ? magnified->iconFrame.width() : metrics.iconSize * s;
    const auto [factor, arrives] = arrivalFactor(in.arrival, item);
    record.scale = factor * (i < in.layoutScales.size() ? in.layoutScales[i] : 1.0);
    record.scaleAnchor = arrives ? edgeFacingAnchor(in.edge) : Point{0.5, 0.5};

    record.isHidden = matches(in.hiddenItemID, item.id);
    record.isPressed = matches(in.pressedItemID, item.id);
    record.isDropTarget = matches(in.targetedItemID, item.id);
    record.isDarkened = !plainCell && (record.isPressed || matches(in.folderContentsItemID, item.id) ||
                                       (record.isDropTarget && !in.isEditing));
    record.isLaunching =
        in.appearance->animateOpeningApplications && contains(in.launchingItemIDs, item.id) && !record.isHidden;
    record.launchAnimationIsVisible = !record.isHidden && in.isVisibleForTooltips;
    record.launchAnimationIsReady = !contains(in.transitioningItemIDs, item.id);
    record.isArtworkHidden = record.isHidden || contains(in.hiddenMinimizedWindowArtwork, item.id);

    const double band = metrics.iconSize + 2 * metrics.iconPadding;
    record.dividerLineLength = s * std::max(0.0, band - 2 * std::ceil(band / 8));
    const RunningApplicationIndicatorGeometry dot =
        runningApplicationIndicatorGeometry(metrics, in.edge, cell.width(), cell.height());
    record.indicator = {
        dot.diameter, {dot.offset.width - (record.center.x - base.x), dot.offset.height - (record.center.y - base.y)}};

    if (in.contentOriginInScreen) {
        const Point origin = *in.contentOriginInScreen;
        const double z = record.size;
        const double k = record.scale;
        const Point a = record.scaleAnchor;
        record.iconFrameInScreen = Rect(origin.x + record.center.x - z / 2 + z * a.x * (1 - k),
                                        origin.y - record.center.y + z / 2 - z * a.y * (1 - k) - z * k, z * k, z * k);
    }
    return record;
}

std::optional<NameLayerRecord> nameRecord(const ArtworkLayerInputs& in, std::size_t i) {
    const PaletteMetrics& metrics = *in.metrics;
    const PalettePresentationItem& item = in.items[i];
    if (isDividerItem(item) || isSpacerItem(item)) {
        return std::nullopt;
    }
    std::optional<Rect> label;
    if (in.magnifiedItems) {
        label = (*in.magnifiedItems)[i].nameFrame;
    }
    if (!label) {
        const Rect cell = in.magnifiedItems ? (*in.magnifiedItems)[i].labelCell : in.cellRects[i];
        if (const std::optional<Rect> frame = nameLabelFrame(metrics, cell.width(), cell.height())) {
            label = frame->offsetBy(cell.minX(), cell.minY());
        }
    }
    if (!label) {
        return std::nullopt;
    }
    NameLayerRecord record;
    record.index = i;
    record.labelFrame = *label;
    record.color = nameColorChoice(in.appearance->nameTextColorMode, in.nameTextShade);
    const auto* window = std::get_if<PalettePresentationItem::MinimizedWindow>(&item.content.value());
    record.isHidden = matches(in.hiddenItemID, item.id) || (window && !window->descriptor.isMinimized) ||
                      contains(in.transitioningItemIDs, item.id);
    return record;
}

} // namespace

NameColorChoice nameColorChoice(NameTextColorMode mode, NameTextShade shade) {
    switch (mode) {
    case NameTextColorMode::automatic:
        return shade == NameTextShade::dark ? NameColorChoice{NameTextColorMode::dark, false}
                                            : NameColorChoice{NameTextColorMode::light, true};
    case NameTextColorMode::dark:
    case NameTextColorMode::stencilDark:
        return {mode, false};
    case NameTextColorMode::light:
    case NameTextColorMode::stencilLight:
        return {mode, true};
    case NameTextColorMode::custom:
        break;
    }
    return {NameTextColorMode::custom, true};
}

ArtworkLayerRecords makeArtworkLayerRecords(const ArtworkLayerInputs& inputs) {
    ArtworkLayerRecords records;
    records.stackSize = stackSize(*inputs.metrics);
    const std::size_t count = std::min(inputs.items.size(), inputs.cellRects.size());
    const bool magnified = inputs.magnifiedItems && inputs.magnifiedItems->size() >= count;
    ArtworkLayerInputs checked = inputs;
    if (!magnified) {
        checked.magnifiedItems = nullptr;
    }
    records.icons.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        records.icons.push_back(iconRecord(checked, i));
    }
    if (inputs.metrics->showNames) {
        for (std::size_t i = 0; i < count; ++i) {
            if (std::optional<NameLayerRecord> name = nameRecord(checked, i)) {
                records.names.push_back(std::move(*name));
            }
        }
    }
    return records;
}

} // namespace zelmar
