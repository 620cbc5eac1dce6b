/*
 * Computes where an empty palette's placeholder lies, when it shows, and the dash pattern of its
 * outline. The public geometry functions first repair non-finite input, then round through the
 * same two helpers, so their results land on one pixel grid.
 */
#include "layout/geometry/presentation/empty_placeholder_geometry.h"

#include <algorithm>
#include <cmath>

#include "layout/geometry/geometry_input_repair.h"

namespace zelmar {
namespace {

// The device pixels per point of a display scale: a scale below 1 counts as 1.
double pixelsPerPoint(double displayScale, GeometryInputRepair& repair) {
    // The lower bound of 1 also keeps roundedToPixels from dividing by zero.
    return std::max(1.0, repair.scale(displayScale, "display scale"));
}

double roundedToPixels(double value, double pixels) {
    return std::round(value * pixels) / pixels;
}

} // namespace

double roundToDevicePixels(double value, double displayScale) {
    GeometryInputRepair repair("roundToDevicePixels");
    const double finite = repair.length(value, "value");
    return roundedToPixels(finite, pixelsPerPoint(displayScale, repair));
}

// For an icon of 40 at display scale 2, n is 0.625: the dashes 3.75 and 2.5 become 4 and 2.5, the
// radius is 5 and the width 1.25 becomes 1.5.
DashedOutlineStyle dashedOutlineStyle(double scaledIconSize, double displayScale) {
    GeometryInputRepair repair("dashedOutlineStyle");
    const double n = repair.length(scaledIconSize, "scaled icon size") / 64;
    const double k = pixelsPerPoint(displayScale, repair);
    return {
        {roundedToPixels(6 * n, k), roundedToPixels(4 * n, k)}, roundedToPixels(8 * n, k), roundedToPixels(2 * n, k)};
}

bool showsEmptyPlaceholder(bool displayedItemsAreEmpty, const std::optional<PalettePresentationItemID>& hiddenItemID) {
    return displayedItemsAreEmpty && !hiddenItemID;
}

Rect placeholderFrame(const PaletteMetrics& metrics, double displayScale) {
    GeometryInputRepair repair("placeholderFrame");
    std::optional<PaletteMetrics> storage;
    const PaletteMetrics& usable = usableMetrics(metrics, storage, repair);
    const double k = pixelsPerPoint(displayScale, repair);
    const double s = usable.runtimeScale();
    const double icon = usable.iconSize * s;
    // The inset is the one value rounded to pixels here; the start and the sides follow from it
    // unrounded.
    const double inset = roundedToPixels(icon / 8, k);
    const double content = usable.contentLength();
    const double length = std::max(content - 2 * inset, 0.0);
    const double band = icon + 2 * usable.iconPadding * s;
    const double depth = std::max(band - 2 * inset, 0.0);
    // A third of the length caps the short side, so the 3 to 1 shape survives in a short palette.
    // With icon 64, padding 8, scale 1 and content 400, the inset is 8, the short side min(128,
    // 64) = 64 and the start 104.
    const double shortSide = std::min(length / 3, depth);
    const double start = (content - 3 * shortSide) / 2;
    if (usable.isHorizontal) {
        return {start, inset, 3 * shortSide, shortSide};
    }
    return {inset, start, shortSide, 3 * shortSide};
}

} // namespace zelmar
