/*
 * Places the icon, the name label and the indicator dot inside a cell, working from the palette's
 * metrics. The functions keep no state, and those that take a cell size pass it through
 * GeometryInputRepair before using it. The dot is placed from the rectangle that iconFrame
 * returns, so moving the icon moves the dot. Icon size and padding are multiplied by the runtime
 * scale here, while the text height is not.
 */
#include "layout/geometry/metrics/palette_cell_geometry.h"

#include <algorithm>
#include <cmath>

#include "layout/geometry/geometry_input_repair.h"

namespace zelmar {
namespace {

// The padding along the cell's height: the plain padding across a horizontal palette, the effective
// padding along a vertical one.
double verticalPadding(const PaletteMetrics& metrics) {
    return metrics.isHorizontal ? metrics.iconPadding : metrics.effectivePadding();
}

// PaletteMetrics::thickness makes room for the names with the same factor 1.3, so the two have to
// change together. Two lines at size 10 give 26.
double nameTextHeight(const PaletteMetrics& metrics) {
    return metrics.nameLineCount() * (metrics.nameTextSize * 1.3);
}

} // namespace

Size iconCellSize(const PaletteMetrics& metrics) {
    const double s = metrics.runtimeScale();
    const double along = (metrics.iconSize + metrics.effectivePadding()) * s;
    const double across = (metrics.iconSize + metrics.iconPadding) * s;
    return metrics.isHorizontal ? Size{along, across} : Size{across, along};
}

double nameLabelSpacing(const PaletteMetrics& metrics) {
    const double s = metrics.runtimeScale();
    return 2 * s - 0.5 * verticalPadding(metrics) * s;
}

Rect iconFrame(const PaletteMetrics& metrics, double cellWidth, double cellHeight) {
    GeometryInputRepair repair("iconFrame");
    const Size cell = repair.size({cellWidth, cellHeight}, "cell size");
    const double s = metrics.runtimeScale();
    const double icon = metrics.iconSize * s;
    const double box = verticalPadding(metrics) * s + metrics.iconSize * s;
    double lift = 0;
    if (metrics.isHorizontal) {
        const double nameBand = metrics.showNames ? nameTextHeight(metrics) + 2 * s : 0;
        // Centres the icon box and the name band as one block. Icon 48, padding 4, scale 1 and one
        // line of size 10 give box 52 and band 15; in a cell 71 high the lift is 2 and y is 71 -
        // 28 - 24 = 19.
        lift = (cell.height - (box + nameBand)) / 2;
    }
    return {(cell.width - icon) / 2, cell.height - (box / 2 + lift) - icon / 2, icon, icon};
}

std::optional<Rect> nameLabelFrame(const PaletteMetrics& metrics, double cellWidth, double cellHeight) {
    if (!metrics.showNames) {
        return std::nullopt;
    }
    GeometryInputRepair repair("nameLabelFrame");
    const Size cell = repair.size({cellWidth, cellHeight}, "cell size");
    const double s = metrics.runtimeScale();
    const double width = metrics.nameLabelWidth();
    const double x = (cell.width - width) / 2;
    if (metrics.isHorizontal) {
        return Rect(x, (metrics.iconSize + metrics.iconPadding) * s + 2 * s, width, nameTextHeight(metrics));
    }
    const double padding = metrics.effectivePadding();
    // The label starts 2 scaled points below the icon and stops half a padding before the cell's
    // end. A cell too short for that gets height 0, not a negative one.
    return Rect(x, (metrics.iconSize + 0.5 * padding) * s + 2 * s, width,
                std::max(0.0, cell.height - (metrics.iconSize + padding) * s - 2 * s));
}

RunningApplicationIndicatorGeometry runningApplicationIndicatorGeometry(const PaletteMetrics& metrics, PaletteEdge edge,
                                                                        double cellWidth, double cellHeight) {
    GeometryInputRepair repair("runningApplicationIndicatorGeometry");
    const Size cell = repair.size({cellWidth, cellHeight}, "cell size");
    const Rect icon = iconFrame(metrics, cell.width, cell.height);
    const double half = 0.5 * metrics.iconSize * metrics.runtimeScale();
    double toSide = 0;
    switch (edge) {
    case PaletteEdge::top:
        toSide = cell.height - icon.midY();
        break;
    case PaletteEdge::bottom:
        toSide = icon.midY();
        break;
    case PaletteEdge::left:
        toSide = icon.midX();
        break;
    case PaletteEdge::right:
        toSide = cell.width - icon.midX();
        break;
    }
    double diameter = 4;
    double distance = toSide - 6;
    // Holds when a dot of radius 2 centred 6 from the side would overlap the icon. With half = 24
    // and toSide = 26 the distance becomes 25 and the diameter 2.
    if (std::fabs(toSide - 6) < half + 2) {
        distance = (toSide + half) / 2;
        diameter = std::clamp(toSide - half, 1.0, 4.0);
    }
    switch (edge) {
    case PaletteEdge::top:
        return {diameter, {0, -distance}};
    case PaletteEdge::bottom:
        return {diameter, {0, distance}};
    case PaletteEdge::left:
        return {diameter, {-distance, 0}};
    case PaletteEdge::right:
        break;
    }
    return {diameter, {distance, 0}};
}

} // namespace zelmar
