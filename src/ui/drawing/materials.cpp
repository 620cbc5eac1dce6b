#include "ui/drawing/materials.h"

#include "ui/drawing/image_filters.h"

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

// The recipe's tint laid over every pixel, as source-over would lay it on the drawn backdrop.
void tint(QImage& image, const QColor& color) {
    QPainter painter(&image);
    painter.fillRect(image.rect(), color);
}

// The tint over mid grey: the material where there is no backdrop to show.
QColor flatColor(const MaterialRecipe& recipe) {
    QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
    pixel.fill(grey(kGreyBackdrop, 1));
    tint(pixel, recipe.tint);
    return pixel.pixelColor(0, 0);
}

constexpr std::size_t kKeptTreatments = 4;

// Which treatment of which wallpaper.
struct TreatmentKey {
    qint64 wallpaper = 0;
    QSize wallpaperSize;
    double step = 0;
    int radius = 0;
    double saturation = 1;
    QRgb tint = 0;

    bool operator==(const TreatmentKey&) const = default;
};

// A part of the treated wallpaper: the whole of it is never kept, since a palette reads only the
// strip behind it. `area` is where `image` lies in the whole treated image's pixels; every pixel of
// it is the very pixel the whole treatment would have.
struct Treatment {
    TreatmentKey key;
    QRect area;
    QImage image;
};

// Shared by every painter: palettes over one wallpaper with one recipe treat a part once between
// them. Most recently used first.
std::vector<Treatment>& keptTreatments() {
    static std::vector<Treatment> kept;
    return kept;
}

QSize treatedSize(const QImage& wallpaper, double step) {
    return {std::max(1, static_cast<int>(std::ceil(wallpaper.width() / step))),
            std::max(1, static_cast<int>(std::ceil(wallpaper.height() / step)))};
}

// The treatment of `wanted` (a part of the treated image): the wallpaper's pixels that the blur
// reaches from it are treated, and only `wanted`, which they fully determine, is kept.
Treatment treatPart(const QImage& wallpaper, const TreatmentKey& key, const QRect& wanted,
                    const MaterialRecipe& recipe) {
    const QSize size = treatedSize(wallpaper, key.step);
    // Each box pass reaches `radius` pixels further; a pixel that far inside a cut edge sees only
    // pixels of the wallpaper, as it does in the whole treatment.
    const int reach = key.radius * kBoxPasses;
    const QRect cut = wanted.adjusted(-reach, -reach, reach, reach).intersected(QRect(QPoint(0, 0), size));
    QImage image = size == wallpaper.size() ? wallpaper.copy(cut).convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                            : wallpaper.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                                  .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                                  .copy(cut);
    boxBlur(image, key.radius, kBoxPasses);
    if (recipe.saturation != 1) {
        saturate(image, recipe.saturation);
    }
    tint(image, recipe.tint);
    // Beyond the wallpaper's edges the part holds the edge's own pixels, so that what a draw reads
    // there is what lies at the edge, never (as a repeating texture would take) the opposite edge.
    QImage part(wanted.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < wanted.height(); ++y) {
        const int from = std::clamp(wanted.top() + y, cut.top(), cut.bottom()) - cut.top();
        const auto* source = reinterpret_cast<const QRgb*>(image.constScanLine(from));
        auto* row = reinterpret_cast<QRgb*>(part.scanLine(y));
        for (int x = 0; x < wanted.width(); ++x) {
            row[x] = source[std::clamp(wanted.left() + x, cut.left(), cut.right()) - cut.left()];
        }
    }
    return {key, wanted, std::move(part)};
}

const Treatment& treated(const QImage& wallpaper, const TreatmentKey& key, const QRect& wanted,
                         const MaterialRecipe& recipe) {
    std::vector<Treatment>& kept = keptTreatments();
    const auto found = std::find_if(kept.begin(), kept.end(), [&](const Treatment& treatment) {
        return treatment.key == key && treatment.area.contains(wanted);
    });
    if (found != kept.end()) {
        std::rotate(kept.begin(), found, found + 1);
        return kept.front();
    }
    kept.insert(kept.begin(), treatPart(wallpaper, key, wanted, recipe));
    if (kept.size() > kKeptTreatments) {
        kept.pop_back();
    }
    return kept.front();
}

// The part of the treated image that drawing `shown` (wallpaper pixels) at `scale` device pixels per
// treated pixel reads: smooth sampling reads a pixel beyond, antialiased edges half a device pixel
// beyond. It may reach beyond the image's edges.
QRect readPart(const QRectF& shown, double step, double scale) {
    const int margin = 2 + static_cast<int>(std::ceil(1 / std::max(scale, 1.0 / 64)));
    return QRect(QPoint(static_cast<int>(std::floor(shown.left() / step)) - margin,
                        static_cast<int>(std::floor(shown.top() / step)) - margin),
                 QPoint(static_cast<int>(std::ceil(shown.right() / step)) + margin - 1,
                        static_cast<int>(std::ceil(shown.bottom() / step)) + margin - 1));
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

void MaterialPainter::drawRecipe(QPainter& painter, const QPainterPath& shape, const MaterialRecipe& recipe,
                                 const MaterialContext& context) {
    if (shape.isEmpty()) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (context.standIn) {
        painter.fillPath(shape, context.standIn->backdrop);
        painter.restore();
        return;
    }
    if (context.reduceTransparency) {
        QColor opaque = recipe.tint;
        opaque.setAlphaF(1);
        painter.fillPath(shape, opaque);
        painter.restore();
        return;
    }
    const QRectF bounds = shape.boundingRect();
    const MaterialBackdrop* backdrop =
        context.backdrop && !context.backdrop->wallpaper.isNull() && !bounds.isEmpty() ? &*context.backdrop : nullptr;
    const QRectF shown = backdrop ? backdrop->source.intersected(QRectF(backdrop->wallpaper.rect())) : QRectF();
    if (!backdrop || shown != backdrop->source || shown.isEmpty()) {
        painter.fillPath(shape, flatColor(recipe));
    }
    if (backdrop && !shown.isEmpty()) {
        const QRectF& source = backdrop->source;
        const double sx = bounds.width() / source.width();
        const double sy = bounds.height() / source.height();
        // The blur is measured in points; the wallpaper has its own pixels per point.
        const double pixelsPerPoint = std::max(1 / sx, 1 / sy);
        const double step = std::max(1.0, recipe.blurRadius * kDownscaleShare * pixelsPerPoint);
        const int radius = static_cast<int>(std::lround(recipe.blurRadius * pixelsPerPoint / step / kBoxPasses));
        const TreatmentKey key{backdrop->wallpaper.cacheKey(),
                               backdrop->wallpaper.size(),
                               step,
                               radius,
                               recipe.saturation,
                               recipe.tint.rgba()};
        const QTransform device = painter.deviceTransform();
        const double deviceScale =
            std::min(std::hypot(device.m11(), device.m12()), std::hypot(device.m21(), device.m22()));
        const QRect read = readPart(shown, step, step * std::min(sx, sy) * deviceScale);
        const Treatment& treatment = treated(backdrop->wallpaper, key, read, recipe);
        const QPointF offset = treatment.area.topLeft();
        if (shown == source) {
            // One filled outline textured with the treated wallpaper: cheaper than clipping to the
            // outline and drawing the image into it.
            const double dx = bounds.x() - source.x() * sx;
            const double dy = bounds.y() - source.y() * sy;
            QBrush texture(treatment.image);
            texture.setTransform(
                QTransform(step * sx, 0, 0, step * sy, dx + offset.x() * step * sx, dy + offset.y() * step * sy));
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.fillPath(shape, texture);
        } else {
            const QRectF from(shown.x() / step - offset.x(), shown.y() / step - offset.y(), shown.width() / step,
                              shown.height() / step);
            const QRectF to(bounds.x() + (shown.x() - source.x()) * sx, bounds.y() + (shown.y() - source.y()) * sy,
                            shown.width() * sx, shown.height() * sy);
            painter.setClipPath(shape, Qt::IntersectClip);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(to, treatment.image, from);
        }
    }
    painter.restore();
}

void MaterialPainter::drawMaterial(QPainter& painter, const QPainterPath& shape, VisualEffectMaterial material,
                                   const MaterialContext& context) {
    drawRecipe(painter, shape, materialRecipe(material, context.colorScheme), context);
}

void MaterialPainter::drawGlass(QPainter& painter, const QPainterPath& shape, GlassStyle style,
                                const std::optional<QColor>& tint, const MaterialContext& context) {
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
    constexpr double kRimTop = 0.55;
    constexpr double kRimBottom = 0.15;
    QBrush rim;
    if (context.standIn && context.standIn->rimAt) {
        rim = QBrush(grey(1, kRimTop + (kRimBottom - kRimTop) * *context.standIn->rimAt));
    } else {
        QLinearGradient gradient(bounds.topLeft(), bounds.bottomLeft());
        gradient.setColorAt(0, grey(1, kRimTop));
        gradient.setColorAt(1, grey(1, kRimBottom));
        rim = QBrush(gradient);
    }
    // Twice the rim's width, clipped to the shape: only the inner half shows.
    painter.setClipPath(shape, Qt::IntersectClip);
    painter.setPen(QPen(rim, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    painter.restore();
}

void drawMaterial(QPainter& painter, const QPainterPath& shape, VisualEffectMaterial material,
                  const MaterialContext& context) {
    MaterialPainter().drawMaterial(painter, shape, material, context);
}

void drawGlass(QPainter& painter, const QPainterPath& shape, GlassStyle style, const std::optional<QColor>& tint,
               const MaterialContext& context) {
    MaterialPainter().drawGlass(painter, shape, style, tint, context);
}

} // namespace zelmar::ui
