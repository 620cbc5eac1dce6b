#include "palette/root_view/background/palette_background_view.h"

#include "platform/qt/qt_color.h"

#include <QPainter>
#include <QPainterPath>

#include "palette/root_view/background/palette_background_corners.h"
#include "platform/qt/qt_image.h"

namespace zelmar {
namespace {

std::optional<ui::VisualEffectMaterial> visualEffectMaterial(PaletteMaterial material) {
    switch (material) {
    case PaletteMaterial::matchSystem:
        return ui::VisualEffectMaterial::hudWindow;
    case PaletteMaterial::light:
        return ui::VisualEffectMaterial::light;
    case PaletteMaterial::mediumLight:
        return ui::VisualEffectMaterial::mediumLight;
    case PaletteMaterial::dark:
        return ui::VisualEffectMaterial::dark;
    case PaletteMaterial::ultraDark:
        return ui::VisualEffectMaterial::ultraDark;
    default:
        return std::nullopt;
    }
}

TamberlinVersion versionOf(PaletteMaterial material, TamberlinVersion current) {
    switch (material) {
    case PaletteMaterial::dockMacOS27:
        return TamberlinVersion::macOS27;
    case PaletteMaterial::dockMacOS26:
        return TamberlinVersion::macOS26;
    case PaletteMaterial::dockMacOS15:
        return TamberlinVersion::macOS15;
    default:
        return current;
    }
}

} // namespace

TamberlinBackground tamberlinBackground(const PaletteBackgroundInputs& inputs, Size size) {
    const PaletteAppearance& appearance = inputs.appearance;
    const double radius = paletteBackgroundRadius(appearance, inputs.edge, size);
    const PaletteBackgroundCorners corners =
        paletteBackgroundCorners(appearance, inputs.edge, inputs.anchor, inputs.isBumpedFromCorner, radius);
    TamberlinBackground background;
    background.version = versionOf(appearance.material, inputs.currentVersion);
    background.orientation = inputs.edge == PaletteEdge::top || inputs.edge == PaletteEdge::bottom
                                 ? TamberlinOrientation::horizontal
                                 : TamberlinOrientation::vertical;
    if (background.version == TamberlinVersion::macOS27) {
        background.liquidGlassTintAmount =
            appearance.liquidGlassOverrideEnabled ? appearance.liquidGlassOverrideAmount : inputs.liquidGlassTintAmount;
    } else {
        background.liquidGlassTintAmount = 0.5;
    }
    background.cornerRadius = radius;
    background.cornerCurve = corners.style;
    const ui::CornerRadii& r = corners.radii;
    background.roundedCorners =
        static_cast<std::uint8_t>((r.topLeft > 0 ? minXMaxYCorner : 0) | (r.topRight > 0 ? maxXMaxYCorner : 0) |
                                  (r.bottomRight > 0 ? maxXMinYCorner : 0) | (r.bottomLeft > 0 ? minXMinYCorner : 0));
    return background;
}

std::optional<ui::MaterialBackdrop> PaletteBackgroundView::backdrop(const Rect& screenRect,
                                                                    WallpaperSampler* wallpaper) {
    if (!wallpaper) {
        return std::nullopt;
    }
    const std::optional<WallpaperSample> sample = wallpaper->sample(screenRect);
    if (!sample || !sample->image || sample->screenFrame.isEmpty()) {
        return std::nullopt;
    }
    if (capture_ != sample->image) {
        capture_ = sample->image;
        wallpaper_ = platform::qt::toQImage(*capture_).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        wallpaper_.setDevicePixelRatio(1);
    }
    const Rect& display = sample->screenFrame;
    const double sx = wallpaper_.width() / display.width();
    const double sy = wallpaper_.height() / display.height();
    return ui::MaterialBackdrop{wallpaper_, QRectF((screenRect.minX() - display.minX()) * sx,
                                                   (display.maxY() - screenRect.maxY()) * sy, screenRect.width() * sx,
                                                   screenRect.height() * sy)};
}

void PaletteBackgroundView::paint(QPainter& painter, const QRectF& rect, const std::optional<Rect>& screenRect,
                                  const PaletteBackgroundInputs& inputs, ui::MaterialContext context,
                                  WallpaperSampler* wallpaper) {
    if (rect.isEmpty()) {
        return;
    }
    if (screenRect) {
        context.backdrop = backdrop(*screenRect, wallpaper);
    }
    const PaletteAppearance& appearance = inputs.appearance;
    const PaletteMaterial material = appearance.material;
    if (isDockKind(material)) {
        tamberlin_.paint(painter, rect, tamberlinBackground(inputs, {rect.width(), rect.height()}), context);
        return;
    }
    const double radius = paletteBackgroundRadius(appearance, inputs.edge, {rect.width(), rect.height()});
    const PaletteBackgroundCorners corners =
        paletteBackgroundCorners(appearance, inputs.edge, inputs.anchor, inputs.isBumpedFromCorner, radius);
    const QPainterPath shape = ui::roundedRectanglePath(rect, corners.radii, corners.style);
    if (const std::optional<ui::VisualEffectMaterial> effect = visualEffectMaterial(material)) {
        materials_.drawMaterial(painter, shape, *effect, context);
        return;
    }
    switch (material) {
    case PaletteMaterial::glass:
        materials_.drawGlass(painter, shape, ui::GlassStyle::regular, std::nullopt, context);
        return;
    case PaletteMaterial::glassClear:
        materials_.drawGlass(painter, shape, ui::GlassStyle::clear, std::nullopt, context);
        return;
    case PaletteMaterial::glassTinted: {
        const Color tint = appearance.resolvedGlassTintColor(inputs.systemColors);
        painter.save();
        painter.setOpacity(painter.opacity() * tint.alpha);
        QColor opaque = platform::qt::toQColor(tint);
        opaque.setAlphaF(1);
        materials_.drawGlass(painter, shape, ui::GlassStyle::clear, opaque, context);
        painter.restore();
        return;
    }
    default:
        painter.fillPath(shape, QColor::fromRgbF(1, 1, 1, 0.001f));
        return;
    }
}

} // namespace zelmar
