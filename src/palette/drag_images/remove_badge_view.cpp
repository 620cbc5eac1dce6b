/*
 * Lays out a tooltip bubble, makes a transparent image of exactly that size and paints the bubble
 * into it. Layout and painting share one title, arrow edge and scale, so the measured size fits
 * what is drawn.
 */
#include "palette/drag_images/remove_badge_view.h"

#include "palette/window/views/tooltip_bubble_view.h"
#include "platform/qt/qt_image.h"

#include "foundation/text/localized_strings.h"

#include <QImage>
#include <QPainter>

#include <cmath>

namespace zelmar::views {

std::optional<Image> renderRemoveBadge(const platform::qt::QtTextMeasurement& measurement, ui::ColorScheme scheme,
                                       double scale) {
    TooltipBubble bubble;
    bubble.title = localizedString("Remove");
    bubble.arrowEdge = BubbleArrowEdge::bottom;
    bubble.arrowOffset = 0;
    bubble.surfaceStyle = TooltipBubbleSurfaceStyle::rasterizedColor;
    // A scale that is zero, negative or not finite becomes 1, so the divisions and pixel sizes
    // below stay meaningful.
    const double pixelScale = std::isfinite(scale) && scale > 0 ? scale : 1;
    const TooltipBubbleLayout layout =
        TooltipBubbleLayout::make(measurement, bubble.title, bubble.subtitle, bubble.arrowEdge, pixelScale);
    const QSize pixels(static_cast<int>(std::ceil(layout.size.width * pixelScale)),
                       static_cast<int>(std::ceil(layout.size.height * pixelScale)));
    // Sizes round up, so 61.3 points at scale 2 need 123 pixels; an empty layout gives no image.
    if (pixels.isEmpty()) {
        return std::nullopt;
    }
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelScale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    ui::VisualEffectBackground material{ui::VisualEffectMaterial::popover};
    TooltipBubbleView::paintBubble(painter, QRectF(0, 0, layout.size.width, layout.size.height), bubble, scheme,
                                   measurement, pixelScale, material);
    painter.end();
    return platform::qt::imageFromQImage(image);
}

} // namespace zelmar::views
