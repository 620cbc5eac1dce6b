#include "palette/coordination/geometry/palette_window_geometry_reporter.h"

#include "layout/geometry/geometry_input_repair.h"

namespace zelmar {

namespace {

void repairRect(GeometryInputRepair& repair, std::optional<Rect>& rect, std::string_view name) {
    if (rect) {
        rect = repair.rect(*rect, name);
    }
}

template <typename Map> void repairRects(GeometryInputRepair& repair, Map& map, std::string_view name) {
    for (auto& entry : map) {
        entry.second = repair.rect(entry.second, name);
    }
}

} // namespace

void repairPresentedGeometry(PalettePresentedWindowGeometry& geometry, GeometryInputRepair& repair) {
    geometry.frame = repair.rect(geometry.frame, "frame");
    geometry.contentOriginInScreen = repair.point(geometry.contentOriginInScreen, "contentOriginInScreen");
    repairRect(repair, geometry.interactionFrame, "interactionFrame");
    repairRect(repair, geometry.magnifiedBackgroundFrame, "magnifiedBackgroundFrame");
    repairRect(repair, geometry.magnifiedMarginFrame, "magnifiedMarginFrame");
    repairRect(repair, geometry.magnifiedEditFrame, "magnifiedEditFrame");
    repairRects(repair, geometry.itemFrames, "itemFrames");
    repairRects(repair, geometry.artworkFrames, "artworkFrames");
    if (geometry.targetGeometry) {
        geometry.targetGeometry->frame = repair.rect(geometry.targetGeometry->frame, "targetGeometry.frame");
        geometry.targetGeometry->layoutFrame =
            repair.rect(geometry.targetGeometry->layoutFrame, "targetGeometry.layoutFrame");
        repairRects(repair, geometry.targetGeometry->artworkFrames, "targetGeometry.artworkFrames");
    }
    // Metrics follow the geometry module's own rules: a scale becomes 1, an icon size its default.
    if (geometry.metrics && !geometry.metrics->hasUsableInputs()) {
        geometry.metrics = geometry.metrics->repaired(repair);
    }
    for (PaletteTooltipHitRegion& region : geometry.tooltipHitRegions) {
        region.cellFrame = repair.rect(region.cellFrame, "tooltipHitRegions.cellFrame");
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
    if (!presentation || !revision) {
        return;
    }
    GeometryInputRepair repair("reported window geometry");
    repairPresentedGeometry(geometry, repair);
    presentation->exchangePresentedGeometry(geometry, *revision);
}

void PaletteWindowGeometryReporter::update() const& {
    PaletteWindowGeometryReporter{*this}.update();
}

void PaletteWindowGeometryReporter::update() && {
    reportPresentedGeometry(presentation.get(), revision, geometry);
}

} // namespace zelmar
