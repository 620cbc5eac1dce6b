#pragma once

// The geometric answers of a palette window, as pure functions of its current geometry: the base
// and magnified interaction frames (background and clickable margin band), the resize band beyond
// the palette's inner side and its cursor, and where a concealed palette's content lies beyond the
// display. The window controller feeds them from its layout solution, the presented geometry and
// its panel.
//
// Window coordinates are relative to the panel's frame origin (y up); screen coordinates are
// AppKit's.

#include "palette/window/frame/palette_presented_window_geometry.h"

#include "layout/geometry/metrics/palette_metrics.h"
#include "layout/geometry/placement/palette_frame_solution.h"
#include "platform/input/pointer_input.h"

#include "foundation/geometry.h"

#include <optional>

namespace zelmar {

struct PaletteInteractionFrames {
    Rect background;
    Rect marginBand;

    bool operator==(const PaletteInteractionFrames&) const = default;
};

struct PaletteInteractionFrameInputs {
    PaletteEdge edge = PaletteEdge::bottom;
    // Of the presented geometry's metrics when there is one, else of the model's layout metrics.
    double margin = 0;
    double editMoveTabEndInset = 0;
    bool hasPresentedGeometry = false;
    std::optional<PaletteFrameSolution> solution;
    Rect presentedFrame;
    Rect panelFrame;
};

// Without magnification.
PaletteInteractionFrames baseInteractionFrames(const PaletteInteractionFrameInputs& inputs);
// Magnified where the presented geometry reports magnified frames.
PaletteInteractionFrames interactionFrames(const PaletteInteractionFrames& base,
                                           const std::optional<PalettePresentedWindowGeometry>& geometry,
                                           const Rect& panelFrame);
// Beyond the background's inner side, outside the 45-degree cones at its two ends.
bool isInResizeBand(Point point, const Rect& background, PaletteEdge edge);
// Growth only at 16 points or less, shrinking only at 256 or more.
platform::Cursor resizeCursor(PaletteEdge edge, double iconSize);
// How far `frame` moves to lie just beyond `displayFrame` along `edge`.
Size concealedOffset(PaletteEdge edge, const Rect& frame, const Rect& displayFrame);
// The largest rectangle of `contentSize`'s proportions centred in `area`; none for a size that is
// not finite and positive.
std::optional<Rect> fittedRect(const Rect& area, Size contentSize);
// Neither null nor empty: a frame something can be anchored at.
bool isUsableFrame(const Rect& frame);

} // namespace zelmar
