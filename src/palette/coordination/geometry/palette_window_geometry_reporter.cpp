#include "palette/coordination/geometry/palette_window_geometry_reporter.h"

#include "layout/geometry/geometry_input_repair.h"

#include "foundation/logging/loggers.h"

#include <cmath>

namespace zelmar {

namespace {

class Repair {
public:
    void number(double& value) {
        if (!std::isfinite(value)) {
            value = 0;
            repaired = true;
        }
    }
    void point(Point& point) {
        number(point.x);
        number(point.y);
    }
    void rect(Rect& rect) {
        point(rect.origin);
        number(rect.size.width);
        number(rect.size.height);
    }
    void rect(std::optional<Rect>& rect) {
        if (rect) {
            this->rect(*rect);
        }
    }
    template <typename Map> void rects(Map& map) {
        for (auto& entry : map) {
            rect(entry.second);
        }
    }
    // Metrics follow the geometry module's own rules (a scale becomes 1, an icon size its default),
    // and the module logs what it replaced.
    static void metrics(std::optional<PaletteMetrics>& metrics) {
        if (metrics && !metrics->hasUsableInputs()) {
            GeometryInputRepair inputs("presented window metrics");
            metrics = metrics->repaired(inputs);
        }
    }

    bool repaired = false;
};

} // namespace

PalettePresentedWindowGeometry finitePresentedGeometry(PalettePresentedWindowGeometry geometry, bool& repaired) {
    Repair repair;
    repair.rect(geometry.frame);
    repair.point(geometry.contentOriginInScreen);
    repair.rect(geometry.interactionFrame);
    repair.rect(geometry.magnifiedBackgroundFrame);
    repair.rect(geometry.magnifiedMarginFrame);
    repair.rect(geometry.magnifiedEditFrame);
    repair.rects(geometry.itemFrames);
    repair.rects(geometry.artworkFrames);
    if (geometry.targetGeometry) {
        repair.rect(geometry.targetGeometry->frame);
        repair.rect(geometry.targetGeometry->layoutFrame);
        repair.rects(geometry.targetGeometry->artworkFrames);
    }
    Repair::metrics(geometry.metrics);
    for (PaletteTooltipHitRegion& region : geometry.tooltipHitRegions) {
        repair.rect(region.cellFrame);
        repair.rect(region.marginFrame);
    }
    repaired = repair.repaired;
    return geometry;
}

void PaletteWindowGeometryReporter::update() const {
    if (!presentation || !revision) {
        return;
    }
    bool repaired = false;
    const PalettePresentedWindowGeometry finite = finitePresentedGeometry(geometry, repaired);
    if (repaired) {
        Loggers::windows.error("Palette window geometry of revision %{public}llu had values that are not finite; "
                               "reporting them as 0",
                               static_cast<unsigned long long>(*revision));
    }
    presentation->reportPresentedGeometry(finite, *revision);
}

} // namespace zelmar
