/*
 * Turns a strip's items, state and cell geometry into icon and name records in two passes. The
 * first derives traits from items and state; the second joins them with rectangles, scales and
 * magnified frames. Traits, rectangles and magnified items are matched by index, so all must
 * follow the order of the items. The second pass settles counts and missing lists before its
 * loops, which lets the per-cell helpers index without checks of their own.
 */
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

// Arrival is looked up by the pinned item's id, not by the presentation id the other flags use, so
// cells without a pinned item never arrive.
bool arrives(const std::optional<ArtworkArrival>& arrival, const PalettePresentationItem& item) {
    const PaletteItem* pinned = arrival ? item.pinnedItem() : nullptr;
    return pinned && arrival->itemIDs.contains(pinned->id);
}

// The factor an arriving icon grows by.
double arrivalFactor(const ArtworkArrival& arrival) {
    // A scale that is not finite counts as 1, so the icon shows at full size. Others are held
    // between 0 and 1: -0.2 gives 0, 0.4 stays and 1.2 gives 1.
    const double scale = arrival.iconScale;
    if (!std::isfinite(scale)) {
        return 1;
    }
    return scale <= 0 ? 0 : std::min(scale, 1.0);
}

ArtworkItemTraits itemTraits(const ArtworkLayerInputs& in, const PalettePresentationItem& item) {
    ArtworkItemTraits traits;
    traits.isPlainCell = isDividerItem(item) || isSpacerItem(item);
    traits.arrives = arrives(in.arrival, item);
    IconLayerFlags& icon = traits.icon;
    icon.isHidden = matches(in.hiddenItemID, item.id);
    icon.isPressed = matches(in.pressedItemID, item.id);
    icon.isDropTarget = matches(in.targetedItemID, item.id);
    icon.isDarkened = !traits.isPlainCell && (icon.isPressed || matches(in.folderContentsItemID, item.id) ||
                                              (icon.isDropTarget && !in.isEditing));
    icon.isLaunching =
        in.appearance->animateOpeningApplications && contains(in.launchingItemIDs, item.id) && !icon.isHidden;
    icon.launchAnimationIsVisible = !icon.isHidden && in.isVisibleForTooltips;
    // A transitioning item loses its name for the time being, but its icon is still drawn unless
    // something else hides it; only its launch animation is marked not ready.
    const bool transitioning = contains(in.transitioningItemIDs, item.id);
    icon.launchAnimationIsReady = !transitioning;
    icon.isArtworkHidden = icon.isHidden || contains(in.hiddenMinimizedWindowArtwork, item.id);
    const auto* window = std::get_if<PalettePresentationItem::MinimizedWindow>(&item.content.value());
    traits.nameIsHidden = icon.isHidden || (window && !window->descriptor.isMinimized) || transitioning;
    return traits;
}

// Unit points with y down, so the bottom edge is y = 1. The right edge leaves the switch and
// returns below, which gives every path a result.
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

} // namespace

Size artworkStackSize(const PaletteMetrics& metrics) {
    const double s = metrics.runtimeScale();
    const double band = s * metrics.iconSize + 2 * s * metrics.iconPadding;
    if (!metrics.isHorizontal) {
        return {std::ceil(band), metrics.contentLength()};
    }
    // Only a horizontal palette adds thickness for names. With scale 1, icons of 48, padding 4 and
    // one line of 11-point text, the band is 56 and the names take 14.3 + 2 = 16.3, so 72.3 rounds
    // up to 73.
    const double names = metrics.showNames ? metrics.nameLineCount() * metrics.nameTextSize * 1.3 + 2 * s : 0;
    return {metrics.contentLength(), std::ceil(band + names)};
}

namespace {

// The icon frame and the running dot of a cell of one size. Cells of a strip mostly share a size,
// and magnification moves cells without growing them: one made for the cell before serves the next.
struct CellShape {
    // NaN equals nothing, so the first cell always differs from this size and the shape is
    // computed before its first use.
    Size size{std::nan(""), std::nan("")};
    Rect icon;
    RunningApplicationIndicatorGeometry dot;

    // Returns the object itself, so the next call with another cell size overwrites what the
    // reference shows. The metrics and edge are not compared: one shape cache must serve a single
    // set of inputs.
    const CellShape& of(const ArtworkLayerInputs& in, const Rect& cell) {
        if (cell.size != size) {
            size = cell.size;
            icon = iconFrame(*in.metrics, cell.width(), cell.height());
            dot = runningApplicationIndicatorGeometry(*in.metrics, in.edge, cell.width(), cell.height());
        }
        return *this;
    }
};

// The length of a divider's line: the same for every cell of a frame.
double dividerLineLength(const PaletteMetrics& metrics) {
    // Each end is cut by an eighth of the band, rounded up. A band of 56 loses 7 at both ends and
    // leaves 42, then multiplied by the runtime scale; the maximum keeps the length from going
    // negative.
    const double band = metrics.iconSize + 2 * metrics.iconPadding;
    return metrics.runtimeScale() * std::max(0.0, band - 2 * std::ceil(band / 8));
}

IconLayerRecord iconRecord(const ArtworkLayerInputs& in, const ArtworkItemTraits& traits, CellShape& shapes,
                           double dividerLength, std::size_t i) {
    const PaletteMetrics& metrics = *in.metrics;
    const double s = metrics.runtimeScale();
    const PaletteMagnifiedItem* magnified = in.magnifiedItems ? &(*in.magnifiedItems)[i] : nullptr;
    const Rect cell = magnified ? magnified->labelCell : in.cellRects[i];
    const CellShape& shape = shapes.of(in, cell);

    Point base;
    if (!metrics.isHorizontal && traits.isPlainCell) {
        base = {cell.midX(), cell.midY()};
    } else {
        // The icon frame is measured upwards from the cell's bottom, while the strip's y runs
        // down, hence the subtraction. In a cell from y 0 to 70, an icon centred 42 above the
        // bottom has its centre at y 28.
        base = {cell.minX() + shape.icon.midX(), cell.maxY() - shape.icon.midY()};
    }

    IconLayerRecord record;
    record.index = i;
    record.center = magnified ? Point{magnified->iconFrame.midX(), magnified->iconFrame.midY()} : base;
    record.size = magnified ? magnified->iconFrame.width() : metrics.iconSize * s;
    const bool arriving = traits.arrives && in.arrival;
    const double factor = arriving ? arrivalFactor(*in.arrival) : 1;
    // Cells beyond the end of the layout scales count as 1. A layout scale of 0.5 with an arrival
    // factor of 0.8 gives 0.4.
    record.scale = factor * (i < in.layoutScales.size() ? in.layoutScales[i] : 1.0);
    record.scaleAnchor = arriving ? edgeFacingAnchor(in.edge) : Point{0.5, 0.5};

    // Assigning through the base copies the flags alone and leaves the geometry already set in the
    // record untouched.
    static_cast<IconLayerFlags&>(record) = traits.icon;

    record.dividerLineLength = dividerLength;
    const RunningApplicationIndicatorGeometry& dot = shape.dot;
    // The dot's offset is taken from the icon's centre, so the centre's shift is subtracted to
    // hold the dot still. If magnification lifts the centre from y 28 to 18, the offset grows by
    // 10.
    record.indicator = {
        dot.diameter, {dot.offset.width - (record.center.x - base.x), dot.offset.height - (record.center.y - base.y)}};

    if (in.contentOriginInScreen) {
        const Point origin = *in.contentOriginInScreen;
        const double z = record.size;
        const double k = record.scale;
        const Point a = record.scaleAnchor;
        // The anchor must stay put while the square shrinks, and y turns upwards here. With side
        // 48, scale 0.5 and anchor (0.5, 1), the left edge is 12 left of the centre and the lower
        // edge stays 24 below it.
        record.iconFrameInScreen = Rect(origin.x + record.center.x - z / 2 + z * a.x * (1 - k),
                                        origin.y - record.center.y + z / 2 - z * a.y * (1 - k) - z * k, z * k, z * k);
    }
    return record;
}

std::optional<NameLayerRecord> nameRecord(const ArtworkLayerInputs& in, const ArtworkItemTraits& traits,
                                          NameColorChoice color, std::size_t i) {
    const PaletteMetrics& metrics = *in.metrics;
    if (traits.isPlainCell) {
        return std::nullopt;
    }
    std::optional<Rect> label;
    if (in.magnifiedItems) {
        label = (*in.magnifiedItems)[i].nameFrame;
    }
    // A magnified item may come without a name frame; its label cell then serves like an ordinary
    // cell. That frame is local to the cell and has to be moved into strip coordinates.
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
    record.color = color;
    record.isHidden = traits.nameIsHidden;
    return record;
}

} // namespace

// The result never holds the automatic mode: a dark shade becomes dark with lightText false, any
// other becomes light. Painting code can therefore rely on a settled mode.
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

std::vector<ArtworkItemTraits> makeArtworkItemTraits(const ArtworkLayerInputs& inputs) {
    std::vector<ArtworkItemTraits> traits;
    traits.reserve(inputs.items.size());
    for (const PalettePresentationItem& item : inputs.items) {
        traits.push_back(itemTraits(inputs, item));
    }
    return traits;
}

ArtworkLayerRecords makeArtworkLayerRecords(const ArtworkLayerInputs& inputs,
                                            std::span<const ArtworkItemTraits> traits) {
    ArtworkLayerRecords records;
    makeArtworkLayerRecords(records, inputs, traits);
    return records;
}

void makeArtworkLayerRecords(ArtworkLayerRecords& records, const ArtworkLayerInputs& inputs,
                             std::span<const ArtworkItemTraits> traits) {
    // Declared outside the branch because the span points into it until the loops end. Only counts
    // are compared, so a caller that keeps traits must remake them when items or state change.
    std::vector<ArtworkItemTraits> made;
    if (traits.size() != inputs.items.size()) {
        made = makeArtworkItemTraits(inputs);
        traits = made;
    }
    records.stackSize = inputs.stackSize ? *inputs.stackSize : artworkStackSize(*inputs.metrics);
    records.icons.clear();
    records.names.clear();
    // Items without a rectangle get no record: five items with four rectangles give four icons.
    const std::size_t count = std::min(inputs.items.size(), inputs.cellRects.size());
    const bool magnified = inputs.magnifiedItems && inputs.magnifiedItems->size() >= count;
    // A magnified list shorter than the count is dropped as a whole, on a copy of the inputs. The
    // helpers then use plain cells for every item instead of reading past its end.
    ArtworkLayerInputs checked = inputs;
    if (!magnified) {
        checked.magnifiedItems = nullptr;
    }
    records.icons.reserve(count);
    CellShape shapes;
    const double dividerLength = dividerLineLength(*inputs.metrics);
    for (std::size_t i = 0; i < count; ++i) {
        records.icons.push_back(iconRecord(checked, traits[i], shapes, dividerLength, i));
    }
    if (inputs.metrics->showNames) {
        const NameColorChoice color = nameColorChoice(inputs.appearance->nameTextColorMode, inputs.nameTextShade);
        records.names.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            // Plain cells and cells without room for a label add nothing, so names can be fewer
            // than icons. Match them by the record's index, not by position.
            if (std::optional<NameLayerRecord> name = nameRecord(checked, traits[i], color, i)) {
                records.names.push_back(std::move(*name));
            }
        }
    }
}

} // namespace zelmar
