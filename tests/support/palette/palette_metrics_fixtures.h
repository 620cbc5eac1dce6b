#pragma once

// Palette metrics and displays with round numbers for geometry tests.
//
// `metricsOfLength(L)`: two 64-point icons without padding, spaced so that the body is exactly L
// points long (L ≥ 128) and 64 thick. Every length scales with the runtime scale (L × s, rounded up)
// and the minimum runtime scale is 0.25.

#include <cstdint>

#include "display/display_identity.h"
#include "layout/geometry/metrics/palette_metrics.h"
#include "layout/geometry/placement/edge_layout_solver.h"
#include "support/uuids.h"

namespace zelmar::test_support {

// Which way a test palette's items run.
enum class Run { horizontal, vertical };

inline PaletteMetrics metricsOfLength(double length, double margin = 8, Run run = Run::horizontal) {
    PaletteMetricsInputs inputs;
    inputs.itemCount = 2;
    inputs.iconSize = 64;
    inputs.iconPadding = 0;
    inputs.iconSpacing = length - 128;
    inputs.margin = margin;
    inputs.endPaddingPercent = 0;
    inputs.isHorizontal = run == Run::horizontal;
    return PaletteMetrics(inputs);
}

// A display with a 25-point menu bar above and nothing else taken.
inline DisplaySnapshot displayOfSize(double width, double height, std::uint32_t displayID = 1) {
    DisplaySnapshot display;
    display.identity.id = "sid:1:2:" + std::to_string(displayID);
    display.identity.name = "Test Display";
    display.directDisplayID = displayID;
    display.frame = Rect(0, 0, width, height);
    display.visibleFrame = Rect(0, 0, width, height - 25);
    display.scale = 2;
    display.pointsPerCentimeter = 50;
    return display;
}

// A palette of `metrics` on `edge` held at `anchor` (a free one at `offset`).
inline SolverInput solverInput(std::uint8_t number, PaletteEdge edge, PaletteAnchor anchor, PaletteMetrics metrics,
                               double offset = 0) {
    SolverInput input;
    input.id = uuidNumber(number);
    input.edge = edge;
    input.placement = {anchor, offset, std::nullopt};
    input.metrics = std::move(metrics);
    return input;
}

// A palette pinned at a fixed offset.
inline SolverInput fixedInput(std::uint8_t number, PaletteEdge edge, PaletteAnchor anchor, PaletteMetrics metrics,
                              double fixedOffset) {
    SolverInput input = solverInput(number, edge, anchor, std::move(metrics));
    input.fixedRuntimeOffset = fixedOffset;
    return input;
}

} // namespace zelmar::test_support
