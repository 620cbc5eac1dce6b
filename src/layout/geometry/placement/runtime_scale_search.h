#pragma once

// The search for the largest runtime scale that makes a layout work, shared by the resize of one
// palette (the content fits its room) and the edge solver (the palettes of a crowded edge fit
// together).
//
// Names on a vertical palette wrap into more lines as the icons shrink, so a palette's length is not
// a continuous function of its scale: it jumps up wherever a name gains a line. The search first
// finds those scales (the breakpoints) and then bisects between neighbouring ones, where every name
// keeps its line count and the length grows with the scale. Every loop runs a fixed number of steps:
// 32 halvings per breakpoint and per final bisection, whatever the inputs.

#include <functional>
#include <optional>
#include <vector>

#include "layout/geometry/metrics/palette_metrics.h"

namespace zelmar {

// For each distinct name of `metrics` (its item names and the names of its named cells), every
// smallest tried scale at which the name still needs only as many lines as at a larger scale, found
// by 32 halvings of [minimumScale, 1]. Only vertical palettes showing names of two lines or more
// have breakpoints.
std::vector<double> nameLineBreakpoints(const PaletteMetrics& metrics, double minimumScale);

// The largest scale in [lowest, 1] for which `isValid` holds, searched from 1 downwards through
// the breakpoints that lie strictly between `lowest` and 1 and then `lowest` itself; within the
// first span that has a valid end, 32 halvings. Nothing when even `lowest` is not valid.
std::optional<double> largestValidRuntimeScale(std::vector<double> breakpoints, double lowest,
                                               const std::function<bool(double)>& isValid);

} // namespace zelmar
