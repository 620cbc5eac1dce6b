#include "minimize/animation/zelmar_vek_minimization_proxy_geometry.h"

#include "ui/animation/timing_curve.h"

#include <algorithm>

namespace zelmar::ZelmarVekMinimizationProxyGeometry {

Rect neededFrame(const Rect& panel, const Rect& source, const Rect& destination, const Rect& flightDestination,
                 const Rect& drawingBounds) {
    const Point low{source.minX() + destination.minX() - flightDestination.minX(),
                    source.minY() + destination.minY() - flightDestination.minY()};
    const Point high{source.maxX() + destination.maxX() - flightDestination.maxX(),
                     source.maxY() + destination.maxY() - flightDestination.maxY()};
    const Rect shifted = Rect(low, Size{high.x - low.x, high.y - low.y}).standardized();
    return panel.unionWith(destination).unionWith(shifted).unionWith(drawingBounds);
}

bool isRemote(const Rect& display, const std::optional<Rect>& sourceDisplay) {
    return sourceDisplay && *sourceDisplay != display;
}

std::vector<Rect> visibleArea(const Rect& display, const Rect& source, const std::optional<Rect>& sourceDisplay,
                              Point coordinateOrigin) {
    std::vector<Rect> area{display.offsetBy(-coordinateOrigin.x, -coordinateOrigin.y)};
    if (!isRemote(display, sourceDisplay)) {
        area.push_back(source.offsetBy(-coordinateOrigin.x, -coordinateOrigin.y));
    }
    return area;
}

double travelOpacity(double start, double duration, double time) {
    static const ui::TimingCurve easing = ui::TimingCurve::easeInOut();
    const double left = start + duration - time;
    if (!(left > 0)) {
        return 0;
    }
    // The lift's animation begins now and lasts what is left; before the hold ends nothing is
    // clipped.
    const double hold = std::max(duration * kUnclippedShare + start - time, 0.0);
    if (hold > 0) {
        return 1;
    }
    const double elapsedShare =
        std::clamp((time - (start + duration * kUnclippedShare)) / (duration * (1 - kUnclippedShare)), 0.0, 1.0);
    return 1 - easing.value(elapsedShare);
}

} // namespace zelmar::ZelmarVekMinimizationProxyGeometry
