#pragma once

// The image of a cell dragged out of a palette, in the parts the drag sources build their image
// components from: the icon (or a spacer's outline) and the name label. `dragImageLayout` says where
// each part lies for a cell view of a given size, from the same metrics that draw the cell: the icon
// at the cell's icon frame (a spacer's outline no longer than a plain item cell), the label where the
// cell shows its name. `dividerDragLine` is the line a divider's drag image draws. Pure.

#include <optional>
#include <string>

#include "foundation/geometry.h"
#include "foundation/image/image.h"
#include "layout/geometry/metrics/palette_metrics.h"
#include "model/items/palette_spacer_kind.h"
#include "model/palettes/cells/palette_presentation_item.h"

namespace zelmar {

// A rendered name label and its frame in the drag image (origin at the dragging frame's bottom
// left, y up).
struct PaletteDragNameImage {
    Image image;
    Rect frame;
};

struct PaletteDragImage {
    // The icon or outline, drawn at the dragging frame's size.
    Image image = Image::empty({});
    // Where the image lies: in the cell view (y up from its bottom) as made; the drag starter moves
    // it to the screen.
    Rect draggingFrame;
    std::optional<PaletteDragNameImage> name;
    // The backing scale it was rendered at: the view's window's, 2 without a window.
    double scale = 2;
};

struct PaletteDragImageLayout {
    // In the cell view, y up from its bottom.
    Rect draggingFrame;
    // The outline drawn instead of an icon.
    std::optional<PaletteSpacerKind> spacer;
    struct Label {
        std::string title;
        int lineCount = 1;
        // In the cell view measured from its top (y down), where the label is drawn.
        Rect rectFromTop;
        // In the drag image's space.
        Rect frame;
    };
    std::optional<Label> label;
};

PaletteDragImageLayout dragImageLayout(const PaletteMetrics& metrics, const PalettePresentationItem& cell,
                                       Size viewSize);

// The divider's line within `rect` (the image's full rectangle, y down): one point wide, as long as
// the cell's thickness less an eighth at each end, never longer than the image is across the line.
Rect dividerDragLine(const PaletteMetrics& metrics, bool isHorizontal, const Rect& rect);

} // namespace zelmar
