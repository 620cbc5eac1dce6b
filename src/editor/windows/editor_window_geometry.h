#pragma once

// The geometry of an editor window beside the palettes of its display, in AppKit screen space
// (y up). Pure functions; the windows controller feeds them the palette frames, the visible frame
// and the window's measurements.
//
// - `availableEditorFrame`: the free span of the window's column: the palette frames widened by
//   the gap that overlap the column, swept from the bottom of the visible frame up; the tallest
//   gap between them wins, however short (at equal height the one whose centre is closer to the
//   visible frame's, then the lower). Without a gap: height 0 at the bottom of the visible frame.
// - `wholePointSpan`: the span shrunk to whole points (bottom rounded up, top down).
// - `spanHoldingChrome`: a span too short for the window's chrome (title bar and toolbar), which no
//   window can be shorter than, grown down to the chrome's height (up from the visible frame's
//   bottom), so the window's title bar and tabs stand in the gap.
// - `frameHeightLimits`: the heights the user may resize the window between: up to the ideal
//   height, down to the smallest of the current height, 350 and the ideal height.
// - `fittedFrame`: a frame of the wanted height that keeps the current top edge, held inside the
//   available rectangle (moved up when it does not fit below its top edge).
// - `frameHangingFromTopEdge`: a frame that keeps the current top edge (lowered only under a
//   palette that now covers it) and gives up height rather than move, as long as the smaller of its
//   wanted height and 350 fits below that edge; otherwise the fitted frame.
// - `placedFrame`: the frame of a new window: its column's width, hanging from the top edge at
//   which a window of the reference height would be centred.

#include "foundation/geometry.h"

#include <vector>

namespace zelmar::editor {

inline constexpr double kLowestFrameHeightLimit = 350;

struct FrameHeightLimits {
    double lower = 0;
    double upper = 0;
    bool operator==(const FrameHeightLimits&) const = default;
};

Rect availableEditorFrame(const std::vector<Rect>& paletteFrames, const Rect& visibleFrame, const Rect& proposed,
                          double gap);
Rect wholePointSpan(const Rect& span);
Rect spanHoldingChrome(const Rect& span, const Rect& visibleFrame, double chromeHeight);
FrameHeightLimits frameHeightLimits(double currentFrameHeight, double idealFrameHeight);
Rect fittedFrame(const Rect& current, double wantedHeight, const Rect& available, double minimumHeight);
Rect frameHangingFromTopEdge(const Rect& current, double wantedHeight, const Rect& available, double minimumHeight);
Rect placedFrame(const Rect& available, double frameHeight, double referenceFrameHeight);

} // namespace zelmar::editor
