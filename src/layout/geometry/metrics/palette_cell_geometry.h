#pragma once

// Where things sit inside one cell of a palette: the icon box, the icon itself, the name label and
// the running-application indicator. Pure functions of the metrics and the cell's size; the item
// views, the magnification layout and the drag image all place icons and names with them.
//
// Coordinates: `iconFrame` counts y from the cell's bottom edge upwards; `nameLabelFrame` counts y
// from the cell's top edge downwards; the indicator's offset is from the icon's centre, y down.
// A cell size that is not finite counts as 0 (logged).

#include <optional>

#include "foundation/geometry.h"
#include "layout/geometry/metrics/palette_metrics.h"

namespace zelmar {

struct RunningApplicationIndicatorGeometry {
    double diameter = 0;
    Size offset;

    bool operator==(const RunningApplicationIndicatorGeometry&) const = default;
};

Size iconCellSize(const PaletteMetrics& metrics);
// The gap between the icon's bottom and the name label.
double nameLabelSpacing(const PaletteMetrics& metrics);
Rect iconFrame(const PaletteMetrics& metrics, double cellWidth, double cellHeight);
// Absent when names are hidden.
std::optional<Rect> nameLabelFrame(const PaletteMetrics& metrics, double cellWidth, double cellHeight);
// The dot sits 6 points inside the cell side facing `edge`, or midway between the icon and that
// side when the icon comes too close to it.
RunningApplicationIndicatorGeometry runningApplicationIndicatorGeometry(const PaletteMetrics& metrics, PaletteEdge edge,
                                                                        double cellWidth, double cellHeight);

} // namespace zelmar
