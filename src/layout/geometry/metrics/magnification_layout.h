#pragma once

// The magnification of a palette under the pointer: icons near the pointer grow along a raised
// cosine whose radius is four scaled icon sizes, every cell spreads apart by the integral of that
// growth so that nothing overlaps, and the spread palette is shifted to stay within the visible part
// of its screen edge. Built from the unmagnified cell frames on every pointer move; one pass over
// the cells, no text measured.
//
// All rectangles and the pointer are in the palette view's coordinates (y down). The main axis is x
// on the top and bottom edges and y on the side edges. Icons grow away from the screen edge; names
// follow their icons; spacers and dividers move with their neighbours but never grow.
//
// Inputs: a non-finite magnification amount counts as about half way (0.49); a non-finite progress
// as 0; a pointer that is absent or not finite along the main axis leaves the layout unmagnified.
// Other non-finite lengths and coordinates count as 0 (logged).

#include <optional>
#include <span>
#include <vector>

#include "foundation/geometry.h"
#include "layout/geometry/metrics/palette_layout_item_kind.h"
#include "layout/geometry/metrics/palette_metrics.h"
#include "model/palettes/palette_appearance.h"

namespace zelmar {

struct PaletteMagnifiedItem {
    // The cell moved along the main axis (not grown).
    Rect labelCell;
    // What takes clicks: the grown cell with the grown icon and, while grown, the name.
    Rect hitCell;
    Rect iconFrame;
    // Absent for spacers and dividers and when names are hidden.
    std::optional<Rect> nameFrame;

    bool operator==(const PaletteMagnifiedItem&) const = default;
};

struct PaletteMagnificationLayout {
    Rect backgroundFrame;
    // One per cell frame, in order.
    std::vector<PaletteMagnifiedItem> items;

    // `kinds` beyond the list count as `item`; `progress` is the animation fraction (0 off, 1 full);
    // `visibleRange` is the main-axis span the spread palette may occupy, when the caller knows it.
    static PaletteMagnificationLayout build(std::span<const Rect> cellFrames,
                                            std::span<const PaletteLayoutItemKind> kinds, const PaletteMetrics& metrics,
                                            PaletteEdge edge, std::optional<Point> pointer, const Rect& backgroundFrame,
                                            double magnificationAmount, double magnificationProgress,
                                            std::optional<ClosedRange> visibleRange);
    // The same, written over `layout`: a layout made again on every pointer move keeps its room.
    static void buildInto(PaletteMagnificationLayout& layout, std::span<const Rect> cellFrames,
                          std::span<const PaletteLayoutItemKind> kinds, const PaletteMetrics& metrics, PaletteEdge edge,
                          std::optional<Point> pointer, const Rect& backgroundFrame, double magnificationAmount,
                          double magnificationProgress, std::optional<ClosedRange> visibleRange);

    bool operator==(const PaletteMagnificationLayout&) const = default;
};

// The side of the icon under the pointer at full magnification: from one point larger (amount 0.01
// or less) up to twice the icon or 128 points, whichever is larger (amount 1 or more).
double magnifiedIconSize(double iconSize, double magnificationAmount);
// Where main-axis coordinate `x` moves with extra scale `extraScale` and `radius` around `pointer`.
double magnifiedPosition(double x, double extraScale, double radius, double pointer);

} // namespace zelmar
