/*
 * Works out the geometry of a palette cell's drag image from the metrics the palette was drawn
 * with, and draws nothing itself. A spacer gets an outline frame, a divider only its icon frame,
 * and any other cell its icon frame plus, where the metrics give one, a name label placed relative
 * to the icon. The line shown for a dragged divider is computed separately.
 */
#include "dragdrop/images/palette_drag_image.h"

#include <algorithm>
#include <cmath>

#include "layout/geometry/metrics/palette_cell_geometry.h"
#include "layout/geometry/presentation/strip_cell_frames.h"

namespace zelmar {

PaletteDragImageLayout dragImageLayout(const PaletteMetrics& metrics, const PalettePresentationItem& cell,
                                       Size viewSize) {
    PaletteDragImageLayout layout;
    const double width = viewSize.width;
    const double height = viewSize.height;
    if (const std::optional<PaletteSpacerKind> spacer = spacerKindOf(cell)) {
        // A flexible spacer's cell may be long; its outline travels at a plain item's length.
        layout.spacer = spacer;
        // Along the strip the frame starts at 0 and is cut to the item length; across it, it takes
        // the icon's extent. A horizontal spacer 120 long with an item length of 50 travels as 50.
        if (metrics.isHorizontal) {
            const double w = std::min(width, metrics.itemCellLength());
            const Rect icon = iconFrame(metrics, w, height);
            layout.draggingFrame = {0, icon.minY(), w, icon.height()};
        } else {
            const double h = std::min(height, metrics.itemCellLength());
            const Rect icon = iconFrame(metrics, width, h);
            layout.draggingFrame = {icon.minX(), 0, icon.width(), h};
        }
        return layout;
    }
    const Rect icon = iconFrame(metrics, width, height);
    layout.draggingFrame = icon;
    if (isDividerItem(cell)) {
        return layout;
    }
    const std::optional<Rect> label = nameLabelFrame(metrics, width, height);
    if (!label) {
        return layout;
    }
    PaletteDragImageLayout::Label name;
    name.title = cell.displayTitle();
    name.lineCount = metrics.lineCountForName(name.title);
    name.rectFromTop = *label;
    // From the view's top-down space to the image's bottom-up one, whose origin is the icon's.
    name.frame = {label->minX() - icon.minX(), (height - label->maxY()) - icon.minY(), label->width(), label->height()};
    layout.label = std::move(name);
    return layout;
}

// Centres a line one point thick in the rectangle, running across the strip. With icon size 48 and
// padding 4 the thickness is 56, the inset 7 and the length 42; at a runtime scale of 1.5 that
// would be 63, which a rectangle 56 high cuts to 56.
Rect dividerDragLine(const PaletteMetrics& metrics, bool isHorizontal, const Rect& rect) {
    const double thickness = metrics.iconSize + 2 * metrics.iconPadding;
    const double inset = std::ceil(0.125 * thickness);
    // The inset is rounded up, so a thickness of 1 would leave -1; the floor of 0 keeps the length
    // from going negative.
    const double unscaled = std::max(0.0, thickness - 2 * inset);
    const double length = std::min(unscaled * metrics.runtimeScale(), isHorizontal ? rect.height() : rect.width());
    if (isHorizontal) {
        return {rect.midX() - 0.5, rect.midY() - length / 2, 1, length};
    }
    return {rect.midX() - length / 2, rect.midY() - 0.5, length, 1};
}

} // namespace zelmar
