/*
 * Replaces unusable numbers in a palette's presented geometry and then exchanges that geometry
 * with the window's frame presentation. Both update() overloads end in reportPresentedGeometry(),
 * which repairs before it exchanges, so the presentation receives repaired values. One
 * GeometryInputRepair is passed through the whole walk over the geometry and collects what was
 * mended for that report.
 */
#include "palette/coordination/geometry/palette_window_geometry_reporter.h"

#include "layout/geometry/geometry_input_repair.h"

#include <cmath>

namespace zelmar {

namespace {

// Reports come every frame with a rectangle per item, nearly always finite: those stay as they are
// without a call.
void repairRect(GeometryInputRepair& repair, Rect& rect, std::string_view name) {
    // One NaN or infinity among the four numbers sends the whole rectangle to the repair, under
    // the name of the field it came from.
    if (!(std::isfinite(rect.origin.x) && std::isfinite(rect.origin.y) && std::isfinite(rect.size.width) &&
          std::isfinite(rect.size.height))) {
        rect = repair.rect(rect, name);
    }
}

// An absent rectangle stays absent; it is not turned into a zero one.
void repairRect(GeometryInputRepair& repair, std::optional<Rect>& rect, std::string_view name) {
    if (rect) {
        repairRect(repair, *rect, name);
    }
}

// Entries are taken by reference, so the map's own values are mended and its keys stay as they
// are.
template <typename Map> void repairRects(GeometryInputRepair& repair, Map& map, std::string_view name) {
    for (auto& entry : map) {
        repairRect(repair, entry.second, name);
    }
}

} // namespace

void repairPresentedGeometry(PalettePresentedWindowGeometry& geometry, GeometryInputRepair& repair) {
    repairRect(repair, geometry.frame, "frame");
    geometry.contentOriginInScreen = repair.point(geometry.contentOriginInScreen, "contentOriginInScreen");
    repairRect(repair, geometry.interactionFrame, "interactionFrame");
    repairRect(repair, geometry.magnifiedBackgroundFrame, "magnifiedBackgroundFrame");
    repairRect(repair, geometry.magnifiedMarginFrame, "magnifiedMarginFrame");
    repairRect(repair, geometry.magnifiedEditFrame, "magnifiedEditFrame");
    repairRects(repair, geometry.itemFrames, "itemFrames");
    repairRects(repair, geometry.artworkFrames, "artworkFrames");
    if (geometry.targetGeometry) {
        repairRect(repair, geometry.targetGeometry->frame, "targetGeometry.frame");
        repairRect(repair, geometry.targetGeometry->layoutFrame, "targetGeometry.layoutFrame");
        repairRects(repair, geometry.targetGeometry->artworkFrames, "targetGeometry.artworkFrames");
    }
    // Metrics follow the geometry module's own rules: a scale becomes 1, an icon size its default.
    if (geometry.metrics && !geometry.metrics->hasUsableInputs()) {
        // Replaced as a whole, and only if the metrics call their inputs unusable.
        geometry.metrics = geometry.metrics->repaired(repair);
    }
    for (PaletteTooltipHitRegion& region : geometry.tooltipHitRegions) {
        repairRect(repair, region.cellFrame, "tooltipHitRegions.cellFrame");
        repairRect(repair, region.marginFrame, "tooltipHitRegions.marginFrame");
    }
}

PalettePresentedWindowGeometry finitePresentedGeometry(PalettePresentedWindowGeometry geometry,
                                                       GeometryInputRepair& repair) {
    repairPresentedGeometry(geometry, repair);
    return geometry;
}

void reportPresentedGeometry(PaletteWindowFramePresentation* presentation, std::optional<std::uint64_t> revision,
                             PalettePresentedWindowGeometry& geometry) {
    // Returns before the repair, so a geometry that cannot be reported is left exactly as it was
    // handed in.
    if (!presentation || !revision) {
        return;
    }
    GeometryInputRepair repair("reported window geometry");
    repairPresentedGeometry(geometry, repair);
    // After the exchange the caller must not count on `geometry` still holding what it reported;
    // it has to be filled anew for the next report.
    presentation->exchangePresentedGeometry(geometry, *revision);
}

// The braces make a temporary copy, which selects the rvalue overload below. Calling update() on
// the object itself would come back here without end.
void PaletteWindowGeometryReporter::update() const& {
    PaletteWindowGeometryReporter{*this}.update();
}

// Works on the reporter's own geometry, so the reporter is used up by the call.
void PaletteWindowGeometryReporter::update() && {
    reportPresentedGeometry(presentation.get(), revision, geometry);
}

} // namespace zelmar
