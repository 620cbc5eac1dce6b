#include "ui/drawing/plate_backdrop.h"

#include <algorithm>
#include <cmath>

namespace zelmar::ui {
namespace {

constexpr double kLeastReach = 64;
// Beyond each side (and each end at rest), in pixels: room for the rounding of where the plate starts.
constexpr double kSideReach = 4;

} // namespace

Rect PlateBackdropArea::around(const Rect& plate, PlateAxis axis, double density, const std::optional<Rect>& within,
                               PlateBackdropReach reaching) {
    const bool horizontal = axis == PlateAxis::horizontal;
    const double side = kSideReach / density;
    const double reach = reaching == PlateBackdropReach::resting
                             ? side
                             : std::max(kLeastReach, (horizontal ? plate.width() : plate.height()) / 2);
    double minX = plate.minX() - (horizontal ? reach : side);
    double maxX = plate.maxX() + (horizontal ? reach : side);
    double minY = plate.minY() - (horizontal ? side : reach);
    double maxY = plate.maxY() + (horizontal ? side : reach);
    // Along the plate, what lies beyond the display is never behind it while it stays there.
    if (within && within->contains(plate)) {
        if (horizontal) {
            minX = std::max(minX, within->minX() - side);
            maxX = std::min(maxX, within->maxX() + side);
        } else {
            minY = std::max(minY, within->minY() - side);
            maxY = std::min(maxY, within->maxY() + side);
        }
    }
    // On the pixel grid, so that every pixel shows what it would in any other area.
    minX = std::floor(minX * density) / density;
    maxX = std::ceil(maxX * density) / density;
    minY = std::floor(minY * density) / density;
    maxY = std::ceil(maxY * density) / density;
    return {minX, minY, maxX - minX, maxY - minY};
}

std::optional<QPoint> PlateBackdropArea::offsetOf(const Rect& plate, QSize pixels) const {
    if (image_.isNull()) {
        return std::nullopt;
    }
    // The image's rows run down the screen from the area's top.
    const QPoint offset(static_cast<int>(std::lround((plate.minX() - area_.minX()) * density_)),
                        static_cast<int>(std::lround((area_.maxY() - plate.maxY()) * density_)));
    if (offset.x() < 0 || offset.y() < 0 || offset.x() + pixels.width() > image_.width() ||
        offset.y() + pixels.height() > image_.height()) {
        return std::nullopt;
    }
    return offset;
}

void PlateBackdropArea::reset(const Rect& area, double density) {
    area_ = area;
    density_ = density;
    image_ = QImage(static_cast<int>(std::lround(area.width() * density)),
                    static_cast<int>(std::lround(area.height() * density)), QImage::Format_ARGB32_Premultiplied);
    image_.setDevicePixelRatio(density);
    image_.fill(Qt::transparent);
}

} // namespace zelmar::ui
