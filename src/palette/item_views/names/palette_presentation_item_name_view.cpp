#include "palette/item_views/names/palette_presentation_item_name_view.h"

#include "platform/qt/qt_color.h"

#include <QPainter>

#include "palette/root_view/contrast/automatic_name_contrast.h"

namespace zelmar {
QRectF PalettePresentationItemNameView::frame(const PaletteMetrics& metrics, QPointF centre) const {
    const double width = metrics.nameLabelWidth();
    const double height = metrics.nameHeight(title);
    return {centre.x() - width / 2, centre.y() - height / 2, width, height};
}

NameLabelLook PalettePresentationItemNameView::look(const PaletteMetrics& metrics,
                                                    const std::optional<Rect>& screenFrame,
                                                    WallpaperSampler* wallpaper) const {
    NameLabelLook look{title, metrics.lineCountForName(title), size, weight, colorMode, color, pixelLength};
    if (usesAutomaticContrast && contrastRenderingAvailable(wallpaper)) {
        const Color fill =
            screenFrame ? automaticNameContrastFill(wallpaper, *screenFrame, platform::qt::colorFromQColor(color))
                        : platform::qt::colorFromQColor(color);
        // A contrast fill is plain text in that colour.
        look.colorMode = NameTextColorMode::automatic;
        look.color = QColor::fromRgbF(fill.red, fill.green, fill.blue, fill.alpha);
    }
    return look;
}

void PalettePresentationItemNameView::paint(QPainter& painter, const PaletteMetrics& metrics,
                                            const platform::qt::QtTextMeasurement& measurement, QPointF centre,
                                            const std::optional<Rect>& screenFrame, WallpaperSampler* wallpaper,
                                            NameLabelImages* images) const {
    const NameLabelLook label = look(metrics, screenFrame, wallpaper);
    const QRectF rect = frame(metrics, centre);
    if (images) {
        images->draw(painter, measurement, label, rect);
    } else {
        paintNameLabel(painter, measurement, label, rect);
    }
}

} // namespace zelmar
