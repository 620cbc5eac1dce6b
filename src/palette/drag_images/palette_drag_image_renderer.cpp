/*
 * Builds the images a drag shows in place of a cell. A spacer gives one outline and returns early,
 * while other cells take an icon from the cache and may add a separately drawn name. Each drawing
 * goes through a canvas that may refuse its size or scale, then through a conversion that may also
 * give nothing, so every path has a fallback: an empty image for outlines and divider lines, no
 * name for labels.
 */
#include "palette/drag_images/palette_drag_image_renderer.h"

#include "foundation/logging/loggers.h"
#include "foundation/text/utf.h"
#include "palette/item_views/artwork/palette_item_artwork_layers.h"
#include "palette/item_views/cells/palette_cell_decoration_view.h"
#include "palette/item_views/names/palette_item_name_text_view.h"
#include "palette_model/palette_model.h"
#include "platform/qt/qt_color.h"
#include "platform/qt/qt_image.h"

#include <QImage>
#include <QPainter>

#include <cmath>

namespace zelmar::views {
namespace {

// A transparent image of `size` points at `scale`, and a painter on it in points (y down).
std::optional<QImage> canvas(Size size, double scale) {
    const QSize pixels(static_cast<int>(std::ceil(size.width * scale)),
                       static_cast<int>(std::ceil(size.height * scale)));
    // An image without pixels cannot be painted on, so callers get nothing and must check before
    // making a painter. Sizes round up: 10.5 by 20 points at scale 1.5 become 16 by 30 pixels.
    if (!std::isfinite(scale) || scale <= 0 || pixels.isEmpty()) {
        return std::nullopt;
    }
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    return image;
}

QColor nameColor(const PaletteModel& palette) {
    const PaletteAppearance& appearance = palette.configuration().appearance;
    // The choice has already turned an automatic mode into dark or light, so only a custom mode
    // needs the appearance's own colour here.
    const NameColorChoice choice =
        nameColorChoice(appearance.nameTextColorMode, palette.dockConflict().nameTextShade());
    return choice.usesCustomColor() ? platform::qt::toQColor(appearance.resolvedNameTextCustomColor())
                                    : nameLabelColor(choice.lightText);
}

} // namespace

PaletteDragImage PaletteDragImageRenderer::makeDragImage(const PalettePresentationItem& cell,
                                                         const PaletteModel& palette, Size viewSize,
                                                         std::optional<double> windowScale,
                                                         ItemCustomizationAppearance appearance) const {
    const PaletteMetrics metrics = palette.layoutMetrics();
    const PaletteAppearance& look = palette.configuration().appearance;
    const PaletteDragImageLayout layout = dragImageLayout(metrics, cell, viewSize);
    PaletteDragImage image;
    // A view without a window has no backing scale; 2 is used then for the outline and the name.
    image.scale = windowScale.value_or(2);
    image.draggingFrame = layout.draggingFrame;
    const QColor color = nameColor(palette);
    if (layout.spacer) {
        std::optional<Image> outline;
        if (std::optional<QImage> drawn = canvas(layout.draggingFrame.size, image.scale)) {
            QPainter painter(&*drawn);
            paintSpacerOutline(painter, measurement_,
                               QRectF(0, 0, layout.draggingFrame.width(), layout.draggingFrame.height()),
                               *layout.spacer, metrics.iconSize * metrics.runtimeScale(), color, image.scale);
            painter.end();
            outline = platform::qt::imageFromQImage(*drawn);
        }
        // Both failures end here, a refused canvas and a failed conversion, because either leaves
        // the outline unset.
        if (!outline) {
            Loggers::items.error("Could not render the drag image for %{public}s", std::string(title(*layout.spacer)));
        }
        image.image = outline.value_or(Image::empty(layout.draggingFrame.size));
        return image;
    }
    if (icons_) {
        image.image = icons_->resolveIcon(cell, layout.draggingFrame.width(), std::nullopt, appearance, false, false);
    }
    if (!layout.label) {
        return image;
    }
    const PaletteDragImageLayout::Label& label = *layout.label;
    std::optional<QImage> drawn = canvas(label.rectFromTop.size, image.scale);
    if (!drawn) {
        return image;
    }
    // A title that cannot be converted to UTF-16 is drawn as a question mark, so the label still
    // appears.
    const PaletteItemNameGlyphView glyphs{
        utf8ToUtf16(label.title).value_or(u"?"), metrics.nameTextSize,
        look.nameTextWeight == NameTextWeight::bold ? NameTextWeight::bold : NameTextWeight::regular, label.lineCount};
    QRectF rect(0, 0, label.rectFromTop.width(), label.rectFromTop.height());
    // Two or more lines hang from the top of the label; one line sits in its middle.
    if (label.lineCount < 2) {
        // The height is measured at the label's width. In a label 30 high with text 16 high, the
        // centre is 15 and the top moves to 15 - 8 = 7; only the top edge moves, the bottom stays
        // at 30.
        const double textHeight = glyphs.layout(measurement_, rect.width()).height();
        rect.setTop(rect.center().y() - textHeight / 2);
    }
    QPainter painter(&*drawn);
    // 1 / scale is the length of one pixel in points. The division is sound because the canvas
    // above was made only for a finite scale above zero.
    PaletteItemNameTextView{1 / image.scale, glyphs, look.nameTextColorMode, color}.paint(painter, measurement_, rect);
    painter.end();
    if (std::optional<Image> rendered = platform::qt::imageFromQImage(*drawn)) {
        // The name is drawn from the origin of its own image; the frame kept beside it carries its
        // place in the drag.
        image.name = PaletteDragNameImage{*std::move(rendered), label.frame};
    }
    return image;
}

Image PaletteDragImageRenderer::drawDividerDragImage(const PaletteMetrics& metrics, PaletteEdge edge, Size size,
                                                     double scale) {
    std::optional<QImage> drawn = canvas(size, scale);
    if (!drawn) {
        return Image::empty(size);
    }
    const bool horizontal = edge == PaletteEdge::top || edge == PaletteEdge::bottom;
    // The line is worked out in a rectangle at the origin, since the image covers just the cell.
    // Palettes at the top and bottom edges count as horizontal.
    const Rect line = dividerDragLine(metrics, horizontal, Rect{0, 0, size.width, size.height});
    QPainter painter(&*drawn);
    painter.fillRect(QRectF(line.minX(), line.minY(), line.width(), line.height()), QColor::fromRgbF(0, 0, 0, 0.6));
    painter.end();
    return platform::qt::imageFromQImage(*drawn).value_or(Image::empty(size));
}

} // namespace zelmar::views
