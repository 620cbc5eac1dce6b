#include "palette/coordination/geometry/palette_window_geometry_reporter.h"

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
