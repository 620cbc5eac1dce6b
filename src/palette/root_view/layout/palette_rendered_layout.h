#pragma once

// PaletteRenderedLayout: the geometry of one drawn frame of a palette window, from the interpolated
// animation values: the metrics drawn with (runtime scale fitted to the space the window may take,
// gap cells and flexible spacer shares included), the presentation's size, the body, margin band
// and item area in the window, where the item content starts in the window and on screen, one
// frame per displayed item and the magnification layout under the pointer. Every layer of a palette
// window, and the geometry reported to the window, is placed from this one value. Pure.
//
// Coordinates: the values' centre, the envelope, the pointer and the screen frame are screen
// coordinates (y up); the result's frames are window coordinates (origin at the top left of the
// presentation, y down) unless said otherwise.

#include <optional>
#include <span>
#include <vector>

#include "foundation/geometry.h"
#include "layout/geometry/metrics/magnification_layout.h"
#include "layout/geometry/metrics/palette_metrics.h"
#include "layout/geometry/placement/palette_frame_solution.h"
#include "layout/geometry/presentation/gapped_layout.h"
#include "layout/geometry/presentation/palette_animation_values.h"
#include "model/palettes/cells/palette_presentation_item.h"
#include "model/placement/palette_enumerations.h"

namespace zelmar {

// What the root view holds besides the frame's values.
struct PaletteRenderedLayoutContext {
    PaletteEdge edge = PaletteEdge::bottom;
    double magnificationAmount = 0.5;
    double contentLengthAlignment = 0.5;
    bool hasItemTransition = false;
    std::optional<GapState> gap;
    std::optional<PalettePresentationItemID> hiddenItemID;
    // Whether the window has a frame presentation (else nothing is placed on screen), and the frame
    // of the screen it draws on.
    bool hasWindowPresentation = false;
    std::optional<Rect> drawingScreenFrame;

    bool operator==(const PaletteRenderedLayoutContext&) const = default;
};

struct PaletteRenderedLayout {
    PaletteMetrics metrics;
    Size windowSize;
    PaletteRenderedContentGeometry contentGeometry;
    Rect bodyFrame;
    Rect bandFrame;
    // Relative to the body, after the empty-fraction shift.
    Rect itemContentFrame;
    Point logicalContentOrigin;
    // From the top left of the envelope frame.
    Point contentOrigin;
    // Screen coordinates (y up).
    std::optional<Point> contentOriginInScreen;
    // Item content coordinates.
    std::vector<Rect> cells;
    PaletteMagnificationLayout magnification;
    // The gapped layout's kinds and scales (the presented cells and the gap's).
    GappedLayout gappedLayout;

    // Each item's cell in screen coordinates; empty without a screen origin.
    std::vector<Rect> itemFramesInScreen() const;
    // A rectangle of item content coordinates in screen coordinates.
    Rect toScreen(const Rect& rect) const;
};

struct FittedPresentation {
    PaletteMetrics metrics;
    Size size;
    GappedLayout layout;
};

// The layout kind of a displayed cell in a rendered frame (the strip's rule).
GappedLayout renderedGappedLayout(const PaletteAnimationValues& values, const PaletteMetrics& metrics,
                                  std::span<const PalettePresentationItem> items,
                                  const PaletteRenderedLayoutContext& context);

FittedPresentation fittedPresentationMetrics(const PaletteAnimationValues& values, const PaletteMetrics& baseMetrics,
                                             std::span<const PalettePresentationItem> items, const Rect& envelope,
                                             const PaletteRenderedLayoutContext& context);

// The layout of a frame without its magnification: everything but what follows the pointer.
PaletteRenderedLayout unmagnifiedLayout(const PaletteAnimationValues& values, const PaletteMetrics& baseMetrics,
                                        std::span<const PalettePresentationItem> items, const Rect& envelope,
                                        const PaletteRenderedLayoutContext& context);
// Lays out the magnification of `layout` under `pointer`; `kinds` are the strip's layout kinds of
// the items `layout` was made for, with its metrics.
void magnifyLayout(PaletteRenderedLayout& layout, std::span<const PaletteLayoutItemKind> kinds,
                   std::optional<Point> pointer, double magnificationProgress,
                   const PaletteRenderedLayoutContext& context);

PaletteRenderedLayout renderedLayout(const PaletteAnimationValues& values, const PaletteMetrics& baseMetrics,
                                     std::span<const PalettePresentationItem> items, std::optional<Point> pointer,
                                     const Rect& envelope, double magnificationProgress,
                                     const PaletteRenderedLayoutContext& context);

} // namespace zelmar
