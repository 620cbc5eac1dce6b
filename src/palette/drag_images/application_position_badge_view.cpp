/*
 * Paints the position number into a transparent image just large enough for the disc and its
 * shadow, and returns it converted to the program's own image type. The size follows from the icon
 * width alone, not from the number of digits.
 */
#include "palette/drag_images/application_position_badge_view.h"

#include "palette/item_views/cells/palette_cell_decoration_view.h"
#include "platform/qt/qt_image.h"

#include <QImage>
#include <QPainter>

#include <cmath>

namespace zelmar::views {

namespace {

// The badge's shadow reaches a point beyond its disc, and one more below it.
constexpr double kShadowRoom = 2;

} // namespace

std::optional<Image> renderApplicationPositionBadge(const platform::qt::QtTextMeasurement& measurement,
                                                    std::int64_t position, double iconWidth, double scale) {
    const double pixelScale = std::isfinite(scale) && scale > 0 ? scale : 1;
    if (!std::isfinite(iconWidth) || iconWidth <= 0) {
        return std::nullopt;
    }
    const double side = positionBadgeDiameter(iconWidth) + 2 * kShadowRoom;
    // Rounding up keeps the last partial pixel: a side of 19 points at scale 1.5 is 28.5 pixels,
    // so the image gets 29.
    const int pixels = static_cast<int>(std::ceil(side * pixelScale));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelScale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintPositionBadge(painter, measurement, QPointF(side / 2, side / 2), position, iconWidth);
    painter.end();
    return platform::qt::imageFromQImage(image);
}

} // namespace zelmar::views
