#include "ui/drawing/materials.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zelmar::ui {
namespace {

constexpr double kGreyBackdrop = 0.5;
// The blurred backdrop is worked on at one pixel per this fraction of the blur radius; the
// remaining blur is three box passes of about a third of the radius each.
constexpr double kDownscaleShare = 1.0 / 3.0;
constexpr int kBoxPasses = 3;

QColor grey(double level, double alpha) {
    return QColor::fromRgbF(static_cast<float>(level), static_cast<float>(level), static_cast<float>(level),
                            static_cast<float>(alpha));
}

// One horizontal or vertical box pass of radius `radius` over premultiplied pixels, edges clamped.
void boxPass(QImage& image, int radius, bool horizontal) {
    const int width = image.width();
    const int height = image.height();
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    std::vector<QRgb> line(static_cast<std::size_t>(length));
    const int span = 2 * radius + 1;
    for (int l = 0; l < lines; ++l) {
        auto pixel = [&](int i) -> QRgb& {
            const int x = horizontal ? i : l;
            const int y = horizontal ? l : i;
            return reinterpret_cast<QRgb*>(image.scanLine(y))[x];
        };
        for (int i = 0; i < length; ++i) {
            line[static_cast<std::size_t>(i)] = pixel(i);
        }
        auto at = [&](int i) { return line[static_cast<std::size_t>(std::clamp(i, 0, length - 1))]; };
        int sums[4] = {0, 0, 0, 0};
        for (int i = -radius; i <= radius; ++i) {
            const QRgb value = at(i);
            sums[0] += qRed(value);
            sums[1] += qGreen(value);
            sums[2] += qBlue(value);
            sums[3] += qAlpha(value);
        }
        for (int i = 0; i < length; ++i) {
            pixel(i) = qRgba((sums[0] + span / 2) / span, (sums[1] + span / 2) / span, (sums[2] + span / 2) / span,
                             (sums[3] + span / 2) / span);
            const QRgb leaving = at(i - radius);
            const QRgb entering = at(i + radius + 1);
            sums[0] += qRed(entering) - qRed(leaving);
            sums[1] += qGreen(entering) - qGreen(leaving);
            sums[2] += qBlue(entering) - qBlue(leaving);
            sums[3] += qAlpha(entering) - qAlpha(leaving);
        }
    }
}

void saturate(QImage& image, double saturation) {
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb value = row[x];
            const int alpha = qAlpha(value);
            const double luminance = 0.2126 * qRed(value) + 0.7152 * qGreen(value) + 0.0722 * qBlue(value);
            auto channel = [&](int c) {
                return static_cast<int>(
                    std::lround(std::clamp(luminance + (c - luminance) * saturation, 0.0, static_cast<double>(alpha))));
            };
            row[x] = qRgba(channel(qRed(value)), channel(qGreen(value)), channel(qBlue(value)), alpha);
        }
    }
}

// The backdrop behind `bounds`, blurred and saturated, at a reduced resolution.
QImage blurredBackdrop(const MaterialBackdrop& backdrop, const QRectF& bounds, const MaterialRecipe& recipe) {
    const double step = std::max(1.0, recipe.blurRadius * kDownscaleShare);
    const QSize size(std::max(1, static_cast<int>(std::ceil(bounds.width() / step))),
                     std::max(1, static_cast<int>(std::ceil(bounds.height() / step))));
    QImage small(size, QImage::Format_ARGB32_Premultiplied);
    small.fill(grey(kGreyBackdrop, 1));
    const QRect source = backdrop.source.toAlignedRect();
    if (!backdrop.wallpaper.isNull() && !source.isEmpty()) {
        const QImage region = backdrop.wallpaper.copy(source).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&small);
        painter.drawImage(QPoint(0, 0), region.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    const int radius = static_cast<int>(std::lround(recipe.blurRadius / step / kBoxPasses));
    if (radius > 0) {
        for (int pass = 0; pass < kBoxPasses; ++pass) {
            boxPass(small, radius, true);
            boxPass(small, radius, false);
        }
    }
    if (recipe.saturation != 1) {
        saturate(small, recipe.saturation);
    }
    return small;
}

void drawRecipe(QPainter& painter, const QPainterPath& shape, const MaterialRecipe& recipe,
                const MaterialContext& context) {
    if (shape.isEmpty()) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (context.reduceTransparency) {
        QColor opaque = recipe.tint;
        opaque.setAlphaF(1);
        painter.fillPath(shape, opaque);
        painter.restore();
        return;
    }
    const QRectF bounds = shape.boundingRect();
    if (context.backdrop) {
        painter.setClipPath(shape, Qt::IntersectClip);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(bounds, blurredBackdrop(*context.backdrop, bounds, recipe));
        painter.setClipping(false);
    } else {
        painter.fillPath(shape, grey(kGreyBackdrop, 1));
    }
    painter.fillPath(shape, recipe.tint);
    painter.restore();
}

} // namespace

MaterialRecipe materialRecipe(VisualEffectMaterial material, ColorScheme scheme) {
    const bool dark = scheme == ColorScheme::dark;
    switch (material) {
    case VisualEffectMaterial::light:
        return {30, 1.8, grey(0.97, 0.70)};
    case VisualEffectMaterial::dark:
        return {30, 1.8, grey(0.12, 0.72)};
    case VisualEffectMaterial::popover:
        return {30, 1.8, dark ? grey(0.17, 0.78) : grey(0.96, 0.78)};
    case VisualEffectMaterial::mediumLight:
        return {30, 1.8, grey(0.84, 0.72)};
    case VisualEffectMaterial::ultraDark:
        return {30, 1.6, grey(0.06, 0.86)};
    case VisualEffectMaterial::hudWindow:
        break;
    }
    return {30, 1.8, dark ? grey(0.10, 0.76) : grey(0.93, 0.76)};
}

MaterialRecipe glassRecipe(GlassStyle style, ColorScheme scheme) {
    const bool dark = scheme == ColorScheme::dark;
    if (style == GlassStyle::regular) {
        return {10, 1.4, dark ? grey(0, 0.22) : grey(1, 0.18)};
    }
    return {4, 1.1, dark ? grey(0, 0.08) : grey(1, 0.05)};
}

void drawMaterial(QPainter& painter, const QPainterPath& shape, VisualEffectMaterial material,
                  const MaterialContext& context) {
    drawRecipe(painter, shape, materialRecipe(material, context.colorScheme), context);
}

void drawGlass(QPainter& painter, const QPainterPath& shape, GlassStyle style, const std::optional<QColor>& tint,
               const MaterialContext& context) {
    drawRecipe(painter, shape, glassRecipe(style, context.colorScheme), context);
    if (shape.isEmpty()) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (tint) {
        QColor layer = *tint;
        layer.setAlphaF(0.5);
        painter.fillPath(shape, layer);
    }
    const QRectF bounds = shape.boundingRect();
    QLinearGradient rim(bounds.topLeft(), bounds.bottomLeft());
    rim.setColorAt(0, grey(1, 0.55));
    rim.setColorAt(1, grey(1, 0.15));
    // Twice the rim's width, clipped to the shape: only the inner half shows.
    painter.setClipPath(shape, Qt::IntersectClip);
    painter.setPen(QPen(QBrush(rim), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    painter.restore();
}

} // namespace zelmar::ui
