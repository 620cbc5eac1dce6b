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
    background.cornerCurve = corners.style == ui::CornerStyle::circular ? platform::CALayerCornerCurve::circular
                                                                        : platform::CALayerCornerCurve::continuous;
    const ui::CornerRadii& r = corners.radii;
    background.roundedCorners =
        static_cast<platform::CACornerMask>((r.topLeft > 0 ? platform::kCALayerMinXMaxYCorner : 0) |
                                            (r.topRight > 0 ? platform::kCALayerMaxXMaxYCorner : 0) |
                                            (r.bottomRight > 0 ? platform::kCALayerMaxXMinYCorner : 0) |
                                            (r.bottomLeft > 0 ? platform::kCALayerMinXMinYCorner : 0));
    return background;
}

namespace {

// One Qt image per wallpaper capture, over the capture's own pixels, for every palette that draws
// over it: the materials key what they keep by the Qt image, so palettes over one display share
// one treated wallpaper instead of holding one each. A capture no palette holds any more leaves at
// the next look-up.
QImage sharedWallpaperImage(const std::shared_ptr<const Image>& capture) {
    struct Shared {
        std::weak_ptr<const Image> capture;
        QImage image;
    };
    static std::vector<Shared> shared;
    std::erase_if(shared, [](const Shared& entry) { return entry.capture.expired(); });
    for (const Shared& entry : shared) {
        if (entry.capture.lock() == capture) {
            return entry.image;
        }
    }
    QImage image = platform::qt::toQImage(*capture);
    image.setDevicePixelRatio(1);
    shared.push_back({capture, image});
    return image;
}

} // namespace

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
        wallpaper_ = sharedWallpaperImage(capture_);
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
    if (isDockKind(inputs.appearance.material)) {
        visualEffect_.reset();
        paintDockMaterial(painter, rect, inputs, context);
        return;
    }
    tamberlin_.reset();
    paintPlate(painter, rect, inputs, context);
}

void PaletteBackgroundView::paintDockMaterial(QPainter& painter, const QRectF& rect,
                                              const PaletteBackgroundInputs& inputs,
                                              const ui::MaterialContext& context) {
    const TamberlinBackground wanted = tamberlinBackground(inputs, {rect.width(), rect.height()});
    const Appearance appearance =
        context.colorScheme == ui::ColorScheme::dark ? Appearance::darkAqua : Appearance::aqua;
    if (!tamberlin_) {
        tamberlin_ = wanted.makeView(coreAnimation_, appearance);
    } else {
        tamberlin_->setEffectiveAppearance(appearance);
        wanted.update(*tamberlin_);
    }
    tamberlin_->setSize({rect.width(), rect.height()});
    tamberlin_->paint(painter, rect, context.backdrop);
}

void PaletteBackgroundView::paintPlate(QPainter& painter, const QRectF& rect, const PaletteBackgroundInputs& inputs,
                                       const ui::MaterialContext& context) {
    const PaletteAppearance& appearance = inputs.appearance;
    const PaletteMaterial material = appearance.material;
    const double radius = paletteBackgroundRadius(appearance, inputs.edge, {rect.width(), rect.height()});
    const PaletteBackgroundCorners corners =
        paletteBackgroundCorners(appearance, inputs.edge, inputs.anchor, inputs.isBumpedFromCorner, radius);
    const std::optional<ui::VisualEffectMaterial> effect = visualEffectMaterial(material);
    if (effect) {
        if (!visualEffect_) {
            visualEffect_.emplace(*effect);
        } else {
            visualEffect_->setMaterial(*effect);
        }
    } else {
        visualEffect_.reset();
    }
    PlateKey key;
    key.material = material;
    key.colorScheme = context.colorScheme;
    key.reduceTransparency = context.reduceTransparency;
    key.radii = corners.radii;
    key.style = corners.style;
    if (material == PaletteMaterial::glassTinted) {
        key.tint = appearance.resolvedGlassTintColor(inputs.systemColors);
    }
    if (context.backdrop) {
        const QRectF& source = context.backdrop->source;
        key.wallpaper = context.backdrop->wallpaper.cacheKey();
        key.source = {source.x(), source.y(), source.width(), source.height()};
    }
    plate_.draw(painter, rect, key, [&](QPainter& drawing, const QRectF& bounds) {
        const QPainterPath shape = ui::roundedRectanglePath(bounds, corners.radii, corners.style);
        if (visualEffect_) {
            visualEffect_->paint(drawing, shape, context);
            return;
        }
        switch (material) {
        case PaletteMaterial::glass:
            materials_.drawGlass(drawing, shape, ui::GlassStyle::regular, std::nullopt, context);
            return;
        case PaletteMaterial::glassClear:
            materials_.drawGlass(drawing, shape, ui::GlassStyle::clear, std::nullopt, context);
            return;
        case PaletteMaterial::glassTinted: {
            drawing.setOpacity(key.tint.alpha);
            QColor opaque = platform::qt::toQColor(key.tint);
            opaque.setAlphaF(1);
            materials_.drawGlass(drawing, shape, ui::GlassStyle::clear, opaque, context);
            return;
        }
        default:
            drawing.fillPath(shape, QColor::fromRgbF(1, 1, 1, 0.001f));
            return;
        }
    });
}

} // namespace zelmar
