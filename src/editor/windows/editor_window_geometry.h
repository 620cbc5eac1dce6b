#pragma once

// The geometry of an editor window beside the palettes of its display, in AppKit screen space
// (y up). Pure functions; the windows controller feeds them the palette frames, the visible frame
// and the window's measurements.
//
// - `availableEditorFrame`: the free span of the window's column: the palette frames widened by
//   the gap that overlap the column, swept from the bottom of the visible frame up; the tallest
//   gap between them wins (at equal height the one whose centre is closer to the visible frame's,
//   then the lower). A span is never less than `minimumHeight` tall: when no gap holds that much,
//   the window stands over the palettes, in its column across the whole visible frame, rather
//   than in a span too short for its own title bar.
// - `wholePointSpan`: the span shrunk to whole points (bottom rounded up, top down).
// - `frameHeightLimits`: the heights the user may resize the window between: up to the ideal
//   height, down to the smallest of the current height, 350 and the ideal height, but never below
//   the usable minimum as far as the available height allows.
// - `usableMinimumFrameHeight`: the smaller of 350 and the ideal frame height, and never less than
//   the window's chrome (title bar and toolbar).
// - `fittedFrame`: a frame of the wanted height that keeps the current top edge, held inside the
//   available rectangle.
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
                          double gap, double minimumHeight);
Rect wholePointSpan(const Rect& span);
double usableMinimumFrameHeight(double chromeHeight, double idealFrameHeight);
FrameHeightLimits frameHeightLimits(double currentFrameHeight, double idealFrameHeight, double usableMinimum,
                                    double availableHeight);
Rect fittedFrame(const Rect& current, double wantedHeight, const Rect& available, double minimumHeight);
Rect placedFrame(const Rect& available, double frameHeight, double referenceFrameHeight);

} // namespace zelmar::editor
