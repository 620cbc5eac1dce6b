#pragma once

// PaletteDragImageRenderer: draws the parts of a dragged cell's image (palette_drag_image.h) with the
// pieces that draw the cell itself: its icon from the icon cache, or a spacer's dashed outline in the
// palette's name colour, and its name label with the palette's name settings, in the colour the
// palette shows its names in (a stencil or fixed mode keeps its own shade, an automatic one takes
// the palette's current shade, a custom one the appearance's colour).
//
// - A spacer outline that cannot be drawn is logged and leaves an empty image of the frame's size;
//   a label that cannot be drawn leaves the drag without one.
// - A divider's drag image is its line, black at 60 % opacity, in an image of the cell's size.
// Main thread only (the icon cache and the text measurement are).

#include <optional>

#include "dragdrop/images/palette_drag_image.h"
#include "icons/cache/item_icon_cache.h"
#include "platform/qt/qt_text_measurement.h"

namespace zelmar {
class PaletteModel;
}

namespace zelmar::views {

class PaletteDragImageRenderer {
public:
    // Both are borrowed and outlive the renderer; without an icon cache the icon is empty.
    PaletteDragImageRenderer(const platform::qt::QtTextMeasurement& measurement, ItemIconCache* icons)
        : measurement_(measurement), icons_(icons) {}

    // `windowScale`: the backing scale of the view's window, none when it has no window.
    PaletteDragImage makeDragImage(const PalettePresentationItem& cell, const PaletteModel& palette, Size viewSize,
                                   std::optional<double> windowScale, ItemCustomizationAppearance appearance) const;

    static Image drawDividerDragImage(const PaletteMetrics& metrics, PaletteEdge edge, Size size, double scale);

private:
    const platform::qt::QtTextMeasurement& measurement_;
    ItemIconCache* icons_;
};

} // namespace zelmar::views
