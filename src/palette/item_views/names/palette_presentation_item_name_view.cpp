#include "palette/item_views/names/palette_presentation_item_name_view.h"

#include "platform/qt/qt_color.h"

#include <QPainter>

#include "foundation/text/utf.h"
#include "palette/item_views/names/palette_item_name_text_view.h"
#include "palette/root_view/contrast/automatic_name_contrast.h"

namespace zelmar {
namespace {} // namespace

QRectF PalettePresentationItemNameView::frame(const PaletteMetrics& metrics, QPointF centre) const {
    const double width = metrics.nameLabelWidth();
    const double height = metrics.nameHeight(title);
    return {centre.x() - width / 2, centre.y() - height / 2, width, height};
}

void PalettePresentationItemNameView::paint(QPainter& painter, const PaletteMetrics& metrics,
                                            const platform::qt::QtTextMeasurement& measurement, QPointF centre,
                                            const std::optional<Rect>& screenFrame, WallpaperSampler* wallpaper) const {
    const int lines = metrics.lineCountForName(title);
    const PaletteItemNameGlyphView glyphs{utf8ToUtf16(title).value_or(u"?"), size, weight, lines};
    QRectF rect = frame(metrics, centre);
    if (lines == 1) {
        const double textHeight = glyphs.layout(measurement, rect.width()).height();
        rect.setTop(rect.center().y() - textHeight / 2);
    }
    if (usesAutomaticContrast && contrastRenderingAvailable(wallpaper)) {
        const Color fill =
            screenFrame ? automaticNameContrastFill(wallpaper, *screenFrame, platform::qt::colorFromQColor(color))
                        : platform::qt::colorFromQColor(color);
        glyphs.paint(painter, measurement, rect, QColor::fromRgbF(fill.red, fill.green, fill.blue, fill.alpha));
        return;
    }
    PaletteItemNameTextView{pixelLength, glyphs, colorMode, color}.paint(painter, measurement, rect);
}

} // namespace zelmar
