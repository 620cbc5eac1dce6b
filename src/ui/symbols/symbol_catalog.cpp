/*
 * Turns a symbol name and configuration into an image by rendering two groups of an SVG
 * separately, tinting each, and compositing the primary over the secondary. draw() works out size
 * and scale from the painter and goes through image(), which answers from the remembered images or
 * calls render() and keeps the result. That memory is mutable state behind const methods.
 */
#include "ui/symbols/symbol_catalog.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRectF>
#include <QSvgRenderer>
#include <QTransform>

#include <cmath>

namespace zelmar::ui {
namespace {

const QString kPrefix = QStringLiteral(":/symbols/");

QString pathOf(const QString& name) {
    return kPrefix + name + QStringLiteral(".svg");
}

// One group of the drawing, alone, in `color`, on a transparent image of `size` pixels.
QImage group(QSvgRenderer& renderer, const QString& id, QSize size, const QColor& color) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // A drawing without this group yields a transparent layer, which leaves the other layer
    // unchanged when composited, with Xor as well.
    if (!renderer.elementExists(id)) {
        return image;
    }
    const QRectF viewBox = renderer.viewBoxF();
    const double sx = size.width() / viewBox.width();
    const double sy = size.height() / viewBox.height();
    // Element bounds come in the drawing's own coordinates; place them where they sit in the square.
    const QRectF bounds = renderer.transformForElement(id).mapRect(renderer.boundsOnElement(id));
    // With a 24-unit view box and 48 pixels, sx is 2, so bounds at x 6 and 12 wide land at pixel
    // 12, 24 wide.
    const QRectF target((bounds.x() - viewBox.x()) * sx, (bounds.y() - viewBox.y()) * sy, bounds.width() * sx,
                        bounds.height() * sy);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, id, target);
    // SourceIn keeps the alpha already drawn and takes the colour from the fill, so the SVG's own
    // colours drop out and antialiased edges survive.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}

QColor withOpacity(QColor color, double factor) {
    color.setAlphaF(static_cast<float>(color.alphaF() * factor));
    return color;
}

} // namespace

bool SymbolCatalog::contains(const QString& name) const {
    return QFile::exists(pathOf(name));
}

QStringList SymbolCatalog::names() const {
    QStringList names;
    for (const QString& file : QDir(kPrefix).entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name)) {
        names.append(file.chopped(4));
    }
    return names;
}

QImage SymbolCatalog::image(const QString& name, const SymbolConfiguration& configuration, double scale) const {
    const double points = configuration.pointSize;
    // Written as negated comparisons so that NaN is refused too.
    if (!(points > 0) || !std::isfinite(points) || !(scale > 0) || !std::isfinite(scale)) {
        return {};
    }
    // 13 points at scale 1.5 are 19.5 pixels, rounded to 20; a tiny size still gets one pixel.
    const int pixels = std::max(1, static_cast<int>(std::lround(points * scale)));
    // A setting that changes the pixels has to be part of this key, or an image drawn for another
    // setting would be returned. The weight is absent because rendering ignores it.
    Drawn drawn{
        name, pixels, scale, configuration.rendering, configuration.primary.rgba64(), configuration.secondary.rgba64()};
    if (const auto known = drawn_.find(drawn); known != drawn_.end()) {
        return known->second;
    }
    QImage result = render(name, configuration, pixels, scale);
    if (drawn_.size() >= kRememberedImages) {
        drawn_.clear();
    }
    drawn_.emplace(std::move(drawn), result);
    return result;
}

QImage SymbolCatalog::render(const QString& name, const SymbolConfiguration& configuration, int pixels,
                             double scale) const {
    const QSize size(pixels, pixels);
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    result.setDevicePixelRatio(scale);
    QSvgRenderer renderer(pathOf(name));
    if (!renderer.isValid()) {
        return result;
    }
    const QColor primary = configuration.primary;
    QColor secondary = primary;
    if (configuration.rendering == SymbolRendering::hierarchical) {
        secondary = withOpacity(primary, 0.5);
    } else if (configuration.rendering == SymbolRendering::palette) {
        secondary = configuration.secondary;
    }
    QPainter painter(&result);
    // The image's device pixel ratio makes the painter work in points; this undoes it, so the
    // layers, already in pixels, are copied one to one.
    painter.scale(1 / scale, 1 / scale);
    painter.drawImage(QPoint(0, 0), group(renderer, QStringLiteral("secondary"), size, secondary));
    if (configuration.rendering == SymbolRendering::monochrome) {
        // Xor clears pixels where both layers are opaque and keeps each layer where the other is
        // transparent.
        painter.setCompositionMode(QPainter::CompositionMode_Xor);
    }
    painter.drawImage(QPoint(0, 0), group(renderer, QStringLiteral("primary"), size, primary));
    return result;
}

void SymbolCatalog::draw(QPainter& painter, const QRectF& rect, const QString& name,
                         const SymbolConfiguration& configuration) const {
    if (rect.isEmpty()) {
        return;
    }
    SymbolConfiguration sized = configuration;
    sized.pointSize = std::min(rect.width(), rect.height());
    // The device transform holds the device pixel ratio too, also where a widget renders into an
    // image of another ratio than its screen's.
    const QTransform toDevice = painter.deviceTransform();
    // The length of the transformed x unit vector is the scale even under rotation: a quarter turn
    // at ratio 2 has m11 0 and m12 2, giving 2.
    const QImage symbol = image(name, sized, std::hypot(toDevice.m11(), toDevice.m12()));
    painter.drawImage(QRectF(rect.center().x() - sized.pointSize / 2, rect.center().y() - sized.pointSize / 2,
                             sized.pointSize, sized.pointSize),
                      symbol);
}

} // namespace zelmar::ui
