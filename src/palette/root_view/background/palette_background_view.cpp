/*
 * Paints a palette's background plate, either through the dock material view in `tamberlin_` or as
 * a plate of visual effect, glass or a nearly clear fill. `paint` looks up the wallpaper behind
 * the plate, picks one of these two ways and drops the view of the other. Both ways can draw the
 * plate in one go or compose it from a kept backdrop, supplied by `behind`, and a face drawn over
 * it. `backdrop` stores the wallpaper and its display in `wallpaper_` and `display_`; the later
 * steps read them when they are handed a screen rectangle, which `paint` passes on only after that
 * lookup succeeded.
 */
#include "palette/root_view/background/palette_background_view.h"

#include "platform/qt/qt_color.h"
#include "platform/qt/qt_image.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "palette/root_view/background/palette_background_corners.h"

namespace zelmar {
namespace {

// Answers nullopt for a material with no visual effect, which makes `paintPlate` drop its effect
// view and leaves the drawing to the switch in `drawPlate`.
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

ui::PlateAxis plateAxis(PaletteEdge edge) {
    return edge == PaletteEdge::top || edge == PaletteEdge::bottom ? ui::PlateAxis::horizontal
                                                                   : ui::PlateAxis::vertical;
}

// A material named for a version pins that version; with the others the plate follows `current`.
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
    // The tint inputs count for macOS27 alone. With an override of 0.8 and an input of 0.3, the
    // amount is 0.8 while the override is enabled and 0.3 otherwise; other versions get 0.5
    // whatever the inputs say.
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
    // The background has one radius for the whole plate, so square corners are expressed by
    // leaving them out of the mask. A plate at the top edge held at `cornerMin` with radius 12
    // keeps just its bottom right bit, MaxXMinY; a square style gives an empty mask even if the
    // radius is not 0. MaxY is the top here.
    background.roundedCorners =
        static_cast<platform::CACornerMask>((r.topLeft > 0 ? platform::kCALayerMinXMaxYCorner : 0) |
                                            (r.topRight > 0 ? platform::kCALayerMaxXMaxYCorner : 0) |
                                            (r.bottomRight > 0 ? platform::kCALayerMaxXMinYCorner : 0) |
                                            (r.bottomLeft > 0 ? platform::kCALayerMinXMinYCorner : 0));
    return background;
}

SharedWallpaperImages& SharedWallpaperImages::forPalettes() {
    static SharedWallpaperImages images;
    return images;
}

// The list holds weak references, so an image lives as long as some caller keeps the returned
// pointer, and expired entries are swept out at the next call. Captures are matched by pointer,
// not by pixels; a held entry keeps its capture alive, so that address cannot come to mean another
// image. `capture` must not be null.
std::shared_ptr<const SharedWallpaperImages::Shared>
SharedWallpaperImages::imageOf(const std::shared_ptr<const Image>& capture) {
    std::erase_if(held_, [](const std::weak_ptr<const Shared>& entry) { return entry.expired(); });
    for (const std::weak_ptr<const Shared>& entry : held_) {
        if (std::shared_ptr<const Shared> shared = entry.lock(); shared && shared->capture == capture) {
            return shared;
        }
    }
    QImage image = platform::qt::toQImage(*capture);
    // `backdropOver` gives its source rectangle in pixels, so the image must not carry a scale of
    // its own.
    image.setDevicePixelRatio(1);
    auto shared = std::make_shared<const Shared>(Shared{capture, std::move(image)});
    held_.push_back(shared);
    return shared;
}

std::size_t SharedWallpaperImages::heldCount() const {
    // Expired entries stay in the list until the next `imageOf`, so its size would count too many.
    return static_cast<std::size_t>(std::count_if(
        held_.begin(), held_.end(), [](const std::weak_ptr<const Shared>& entry) { return !entry.expired(); }));
}

// Cuts the unseen ends off a long plate, so that the work follows what is shown rather than the
// plate's full length. The part is then drawn as a plate of its own, whose new ends must fall
// outside the shown area. Wherever that area cannot be worked out, the plate is answered whole.
PaletteBackgroundView::PlatePart PaletteBackgroundView::shownPart(const QPainter& painter, const QRectF& rect,
                                                                  const std::optional<Rect>& screenRect,
                                                                  ui::PlateAxis axis, double endLength) const {
    // An image's sides are in device pixels, as the painter's device transform maps to.
    const QPaintDevice* device = painter.device();
    if (device == nullptr || device->devType() != QInternal::Image) {
        return {rect, screenRect};
    }
    const double density = device->devicePixelRatioF();
    // Where the painter can draw, in its own coordinates: its device, the area the device repaints,
    // its clip.
    QRectF shown(0, 0, device->width(), device->height());
    // The system clip is in device pixels, so it is applied before `shown` is mapped to the
    // painter's coordinates.
    if (const QPaintEngine* engine = painter.paintEngine(); engine && !engine->systemClip().isEmpty()) {
        shown &= QRectF(engine->systemClip().boundingRect());
    }
    bool invertible = false;
    const QTransform toPainter = painter.deviceTransform().inverted(&invertible);
    if (!invertible) {
        return {rect, screenRect};
    }
    shown = toPainter.mapRect(shown);
    // This clip is already in the painter's coordinates, so it is applied after the mapping.
    if (painter.hasClipping()) {
        shown &= painter.clipBoundingRect();
    }
    // For a plate drawn at x 10 that stands at screen x 100 on a display starting at 0, the
    // display's left side falls at 10 + 0 - 100 = -90.
    if (screenRect) {
        // The display it stands on, placed as the plate is (screen points are y up).
        shown &= QRectF(rect.left() + display_.minX() - screenRect->minX(),
                        rect.top() + screenRect->maxY() - display_.maxY(), display_.width(), display_.height());
    }
    const bool horizontal = axis == ui::PlateAxis::horizontal;
    const double start = horizontal ? rect.left() : rect.top();
    const double end = horizontal ? rect.right() : rect.bottom();
    const double from = horizontal ? shown.left() : shown.top();
    const double to = horizontal ? shown.right() : shown.bottom();
    if (shown.isEmpty() || to <= from) {
        return {rect, screenRect};
    }
    // Beyond the ends' reach (`endLength`), the face's short middle, and smoothing, in device pixels.
    const double reach = std::ceil(endLength * density) + 16;
    // Cuts are whole device pixels, so the part keeps the plate's pixel alignment, and rounding
    // down cuts too little rather than too much. At density 2 an `endLength` of 20 gives a reach
    // of 56 pixels; if the shown area starts 100 points into the plate, 200 - 56 = 144 pixels, or
    // 72 points, are cut. An end in view gives a negative number and so no cut.
    const double cutStart = std::max(0.0, std::floor((from - start) * density - reach)) / density;
    const double cutEnd = std::max(0.0, std::floor((end - to) * density - reach)) / density;
    if (cutStart == 0 && cutEnd == 0) {
        return {rect, screenRect};
    }
    PlatePart part{rect, screenRect};
    if (horizontal) {
        part.rect.setLeft(rect.left() + cutStart);
        part.rect.setRight(rect.right() - cutEnd);
        if (screenRect) {
            part.screenRect =
                Rect(screenRect->minX() + cutStart, screenRect->minY(), part.rect.width(), screenRect->height());
        }
    } else {
        part.rect.setTop(rect.top() + cutStart);
        part.rect.setBottom(rect.bottom() - cutEnd);
        // Screen points are y up, so the plate's bottom is its `minY`: the cut at the end raises
        // `minY`, while the cut at the start shows only in the smaller height.
        if (screenRect) {
            part.screenRect =
                Rect(screenRect->minX(), screenRect->minY() + cutEnd, screenRect->width(), part.rect.height());
        }
    }
    return part;
}

std::optional<ui::MaterialBackdrop> PaletteBackgroundView::backdrop(const Rect& screenRect,
                                                                    WallpaperSampler* wallpaper) {
    if (!wallpaper) {
        return std::nullopt;
    }
    const std::optional<WallpaperSample> sample = wallpaper->sample(screenRect);
    // An empty display frame is refused because `backdropOver` divides by its sides. On any
    // refusal `wallpaper_` and `display_` keep their earlier values, which must then not be used.
    if (!sample || !sample->image || sample->screenFrame.isEmpty()) {
        return std::nullopt;
    }
    // Converted again only when the capture is another object. Otherwise `wallpaper_` keeps its
    // cache key, by which `behind` recognizes a backdrop it can reuse.
    if (!capture_ || capture_->capture != sample->image) {
        capture_ = SharedWallpaperImages::forPalettes().imageOf(sample->image);
        wallpaper_ = capture_->image;
    }
    display_ = sample->screenFrame;
    return backdropOver(screenRect);
}

std::optional<ui::MaterialBackdrop> PaletteBackgroundView::backdropOver(const Rect& area) const {
    // Turns screen points, y up, into image pixels, y down. With a 3000 by 2000 image on a 1500 by
    // 1000 display at the origin, a 600 by 80 area at (100, 0) becomes x 200, y (1000 - 80) * 2 =
    // 1840, 1200 by 160.
    const double sx = wallpaper_.width() / display_.width();
    const double sy = wallpaper_.height() / display_.height();
    return ui::MaterialBackdrop{wallpaper_,
                                QRectF((area.minX() - display_.minX()) * sx, (display_.maxY() - area.maxY()) * sy,
                                       area.width() * sx, area.height() * sy)};
}

void PaletteBackgroundView::paint(QPainter& painter, const QRectF& rect, const std::optional<Rect>& screenRect,
                                  const PaletteBackgroundInputs& inputs, ui::MaterialContext context,
                                  WallpaperSampler* wallpaper) {
    if (rect.isEmpty()) {
        return;
    }
    // With a screen rectangle the caller's backdrop is replaced, by none if there is no sample;
    // without one it stays as given.
    if (screenRect) {
        context.backdrop = backdrop(*screenRect, wallpaper);
    }
    if (isDockKind(inputs.appearance.material)) {
        visualEffect_.reset();
        paintDockMaterial(painter, rect, context.backdrop ? screenRect : std::nullopt, inputs, context);
        return;
    }
    tamberlin_.reset();
    paintPlate(painter, rect, context.backdrop ? screenRect : std::nullopt, inputs, context);
}

void PaletteBackgroundView::paintDockMaterial(QPainter& painter, const QRectF& rect,
                                              const std::optional<Rect>& screenRect,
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
    // Size and layout come after the view's update and before `isComposable` and the painting, so
    // that these work on the view as it is for this frame. A view that cannot be composed is
    // painted whole, even when composing is chosen.
    tamberlin_->setSize({rect.width(), rect.height()});
    tamberlin_->layoutIfNeeded();
    if (drawing_ == PlateDrawing::composed && tamberlin_->isComposable()) {
        composeDockMaterial(painter, rect, screenRect, plateAxis(inputs.edge));
        return;
    }
    tamberlin_->paint(painter, rect, context.backdrop);
}

void PaletteBackgroundView::paintPlate(QPainter& painter, const QRectF& rect, const std::optional<Rect>& screenRect,
                                       const PaletteBackgroundInputs& inputs, const ui::MaterialContext& context) {
    const PaletteAppearance& appearance = inputs.appearance;
    const PaletteMaterial material = appearance.material;
    const double radius = paletteBackgroundRadius(appearance, inputs.edge, {rect.width(), rect.height()});
    const PaletteBackgroundCorners corners =
        paletteBackgroundCorners(appearance, inputs.edge, inputs.anchor, inputs.isBumpedFromCorner, radius);
    const std::optional<ui::VisualEffectMaterial> effect = visualEffectMaterial(material);
    // Must be settled before any drawing: `drawPlate` and `composePlate` go by whether
    // `visualEffect_` is set, so one left from an earlier material would be drawn in place of
    // glass.
    if (effect) {
        if (!visualEffect_) {
            visualEffect_.emplace(*effect);
        } else {
            visualEffect_->setMaterial(*effect);
        }
    } else {
        visualEffect_.reset();
    }
    PlateLook look;
    look.material = material;
    look.colorScheme = context.colorScheme;
    look.reduceTransparency = context.reduceTransparency;
    look.radii = corners.radii;
    look.style = corners.style;
    if (material == PaletteMaterial::glassTinted) {
        look.tint = appearance.resolvedGlassTintColor(inputs.systemColors);
    }
    if (drawing_ == PlateDrawing::composed) {
        composePlate(painter, rect, screenRect, inputs, look, context);
        return;
    }
    const QPaintDevice* device = painter.device();
    // The plate is drawn into an image through another painter, so the opacity that `drawPlate`
    // sets for tinted glass does not reach the caller's painter.
    painter.drawImage(rect.topLeft(), ui::drawnImage(rect.size(), device ? device->devicePixelRatioF() : 1.0,
                                                     [&](QPainter& drawing, const QRectF& bounds) {
                                                         drawPlate(drawing, bounds, look, context);
                                                     }));
}

void PaletteBackgroundView::drawPlate(QPainter& painter, const QRectF& bounds, const PlateLook& look,
                                      const ui::MaterialContext& context) {
    const QPainterPath shape = ui::roundedRectanglePath(bounds, look.radii, look.style);
    if (visualEffect_) {
        visualEffect_->paint(painter, shape, context);
        return;
    }
    switch (look.material) {
    case PaletteMaterial::glass:
        materials_.drawGlass(painter, shape, ui::GlassStyle::regular, std::nullopt, context);
        return;
    case PaletteMaterial::glassClear:
        materials_.drawGlass(painter, shape, ui::GlassStyle::clear, std::nullopt, context);
        return;
    case PaletteMaterial::glassTinted: {
        // The tint's alpha becomes the opacity of the whole drawing and the color itself is made
        // opaque, so the alpha is applied once: a tint of alpha 0.4 is drawn as opaque glass at
        // 0.4.
        painter.setOpacity(look.tint.alpha);
        QColor opaque = platform::qt::toQColor(look.tint);
        opaque.setAlphaF(1);
        materials_.drawGlass(painter, shape, ui::GlassStyle::clear, opaque, context);
        return;
    }
    default:
        painter.fillPath(shape, QColor::fromRgbF(1, 1, 1, 0.001f));
        return;
    }
}

ui::PlateBackdrop PaletteBackgroundView::behind(QPainter& painter, const QRectF& rect,
                                                const std::optional<Rect>& screenRect, ui::PlateAxis axis,
                                                BackdropKey key, const BackdropRender& render) {
    const QPaintDevice* device = painter.device();
    const double density = device ? device->devicePixelRatioF() : 1.0;
    if (screenRect) {
        // The key holds what the kept pixels depend on besides the area. The display's frame
        // belongs to it because the same image laid over another frame puts other pixels behind
        // the plate. `key` is a copy, so the caller's stays without these values.
        key.wallpaper = wallpaper_.cacheKey();
        key.placement = {static_cast<double>(wallpaper_.width()),
                         static_cast<double>(wallpaper_.height()),
                         display_.minX(),
                         display_.minY(),
                         display_.width(),
                         display_.height()};
    }
    // Without a place on screen the plate stands over nothing: its backdrop is what the material
    // shows without one, wherever the plate lies.
    const Rect onScreen = screenRect.value_or(Rect(0, 0, rect.width(), rect.height()));
    // Rounded up with one pixel to spare: 300.2 points at density 2 are 600.4 pixels, which gives
    // 601 + 1 = 602.
    const QSize pixels(static_cast<int>(std::ceil(rect.width() * density)) + 1,
                       static_cast<int>(std::ceil(rect.height() * density)) + 1);
    const std::optional<Rect> within = screenRect ? std::optional<Rect>(display_) : std::nullopt;
    const auto ensure = [&](const ui::KeptPlateBackdrop<BackdropKey>::Render& draw) {
        return plateBackdrop_.ensure(key, onScreen, pixels, density, axis, within, draw,
                                     atRest_ ? ui::PlateBackdropReach::resting : ui::PlateBackdropReach::growing);
    };
    // Each drawing captures at most two references, so that it needs no room of its own on every
    // frame it is handed over.
    if (std::holds_alternative<std::monostate>(key.treatment)) {
        // With no treatment there is nothing to draw behind the face. `render` must not be called
        // then: the one from `composePlate` reads a recipe out of the key, and `std::get` would
        // throw.
        return ensure([](QPainter&, const QRectF&, const Rect&) {});
    }
    if (screenRect) {
        // The wallpaper is looked up for the area this drawing is asked to fill, which need not be
        // the plate's own rectangle.
        return ensure([this, &render](QPainter& drawing, const QRectF& bounds, const Rect& area) {
            render(drawing, bounds, backdropOver(area));
        });
    }
    return ensure(
        [&render](QPainter& drawing, const QRectF& bounds, const Rect&) { render(drawing, bounds, std::nullopt); });
}

void PaletteBackgroundView::composePlate(QPainter& painter, const QRectF& rect, const std::optional<Rect>& screenRect,
                                         const PaletteBackgroundInputs& inputs, const PlateLook& look,
                                         const ui::MaterialContext& context) {
    BackdropKey key;
    // A material with neither an effect nor glass leaves the treatment at monostate, which
    // `behind` takes as nothing to draw.
    if (visualEffect_) {
        key.treatment = ui::materialRecipe(visualEffect_->material(), context.colorScheme);
    } else if (isGlass(look.material)) {
        key.treatment =
            ui::glassRecipe(look.material == PaletteMaterial::glass ? ui::GlassStyle::regular : ui::GlassStyle::clear,
                            context.colorScheme);
    }
    key.reduceTransparency = context.reduceTransparency;
    const ui::PlateAxis axis = plateAxis(inputs.edge);
    double largest = 0;
    for (const double corner :
         {look.radii.topLeft, look.radii.topRight, look.radii.bottomRight, look.radii.bottomLeft}) {
        // The largest corner sets the length of both ends: radii of 0, 0, 12 and 0 give 12.
        largest = std::max(largest, corner);
    }
    // A continuous corner starts its curve beyond its radius; the glass rim lies a point inside.
    const double endLength = largest * (1 + ui::kContinuousCornerSmoothing) + 2;
    // A plate on a left or right edge is drawn whole: the rim's gradient there spans its length.
    const PlatePart part = axis == ui::PlateAxis::horizontal ? shownPart(painter, rect, screenRect, axis, endLength)
                                                             : PlatePart{rect, screenRect};
    // The treatment fills a plain rectangle, and the radii are not in the key, so a change of
    // corners alone does not make the kept backdrop stale. The drawing reads this function's own
    // `key`, which is why it is passed as a copy and not moved.
    const ui::PlateBackdrop backdrop =
        behind(painter, part.rect, part.screenRect, axis, key,
               [&](QPainter& drawing, const QRectF& bounds, const std::optional<ui::MaterialBackdrop>& over) {
                   ui::MaterialContext treated = context;
                   treated.backdrop = over;
                   QPainterPath whole;
                   whole.addRect(bounds);
                   materials_.drawRecipe(drawing, whole, std::get<ui::MaterialRecipe>(key.treatment), treated);
               });
    plate_.draw(painter, part.rect, axis, endLength, look, backdrop,
                [&](QPainter& drawing, const QRectF& bounds, const QColor& standIn, double along) {
                    ui::MaterialContext faced = context;
                    // The face is drawn over the one color `standIn` instead of the wallpaper,
                    // which the backdrop already brings in.
                    faced.backdrop.reset();
                    // The rim's gradient runs down the screen: along a plate on a left or right edge.
                    faced.standIn = ui::MaterialStandIn{
                        standIn, axis == ui::PlateAxis::vertical ? std::optional<double>(along) : std::nullopt};
                    drawPlate(drawing, bounds, look, faced);
                });
}

void PaletteBackgroundView::composeDockMaterial(QPainter& painter, const QRectF& rect,
                                                const std::optional<Rect>& screenRect, ui::PlateAxis axis) {
    // Needs a view that is made, updated and laid out, as `paintDockMaterial` leaves it before
    // calling.
    TamberlinView& material = *tamberlin_;
    BackdropKey key;
    // Without a backdrop layer or active parameters the treatment stays empty, and `behind` then
    // does not call `paintBackdrop`.
    if (material.backdropLayer() && material.activeParameters()) {
        key.treatment = *material.activeParameters();
    }
    // The key can be moved here because the drawing below does not read it.
    const ui::PlateBackdrop backdrop =
        behind(painter, rect, screenRect, axis, std::move(key),
               [&](QPainter& drawing, const QRectF& bounds, const std::optional<ui::MaterialBackdrop>& over) {
                   material.paintBackdrop(drawing, bounds, over);
               });
    dockPlate_.draw(painter, rect, axis, material.endLength(), material.look(), backdrop,
                    [&](QPainter& drawing, const QRectF& bounds, const QColor& standIn, double) {
                        material.paintFace(drawing, bounds, standIn);
                    });
}

} // namespace zelmar
