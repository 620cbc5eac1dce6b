/*
 * Paints a tree of layers, whose frames count y upwards, through a QPainter that counts it
 * downwards. An entry point scales the painter to the target and works out the pixel density, then
 * one recursive painter walks the tree: each layer either draws straight onto the painter it is
 * given or into an offscreen image that is clipped, masked and blended back. Contents go down in a
 * fixed order, from backdrop through fills and sublayers to border. Each layer's place in the root
 * travels beside the painter's translation, since an offscreen painter starts again at zero while
 * a backdrop must still find what lies behind it. A second entry point draws one backdrop layer
 * without a tree.
 */
#include "ui/drawing/layers/layer_renderer.h"

#include "ui/drawing/layers/backdrop_rendering.h"

#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zelmar::ui {
namespace {

using platform::CALayer;

// Only alpha is clamped; the colour components pass through as given.
QColor qColor(const Color& color) {
    return QColor::fromRgbF(static_cast<float>(color.red), static_cast<float>(color.green),
                            static_cast<float>(color.blue), static_cast<float>(std::clamp(color.alpha, 0.0, 1.0)));
}

// These layers are never painted, nor is anything below them: renderBackdrop reads their frames
// and radii as the shapes that glass refracts in.
bool isFieldLayer(const CALayer& layer) {
    return layer.className() == "CASDFLayer" || layer.className() == "CASDFElementLayer";
}

// Where a sublayer's bounds start in its superlayer's y-down drawing.
QPointF drawnOrigin(const CALayer& layer, double superlayerHeight) {
    // In a superlayer 100 high, a frame at minY 10 and 30 high starts at 100 - 10 - 30 = 60 from
    // the top.
    const Rect& frame = layer.frame();
    return {frame.minX(), superlayerHeight - frame.minY() - frame.height()};
}

// The path starts at (0, 0), so the painter must already stand at the layer's origin.
QPainterPath shapeOf(const CALayer& layer) {
    const Size& size = layer.frame().size;
    return roundedRectanglePath(QRectF(0, 0, size.width, size.height), drawnCornerRadii(layer),
                                drawnCornerStyle(layer));
}

void fillGradient(QPainter& painter, const platform::CAGradientLayer& layer, const QPainterPath& shape) {
    const std::vector<Color>& colors = layer.colors();
    if (colors.empty()) {
        return;
    }
    // Gradient ends are fractions of the bounds with y upwards: (0, 0) becomes the bottom left,
    // (0, height).
    const Size& size = layer.frame().size;
    const auto point = [&](Point unit) { return QPointF(unit.x * size.width, (1 - unit.y) * size.height); };
    QLinearGradient gradient(point(layer.startPoint()), point(layer.endPoint()));
    const std::optional<std::vector<double>>& locations = layer.locations();
    // Locations count only when there is one for each colour; otherwise the colours are spread
    // evenly, three of them at 0, 0.5 and 1.
    const bool located = locations && locations->size() == colors.size();
    QGradientStops stops;
    double previous = 0;
    for (std::size_t i = 0; i < colors.size(); ++i) {
        double at = colors.size() == 1 ? 0 : static_cast<double>(i) / static_cast<double>(colors.size() - 1);
        if (located) {
            // A clamp would let NaN through, so a location that is not finite takes the stop
            // before it.
            at = std::isfinite((*locations)[i]) ? std::clamp((*locations)[i], 0.0, 1.0) : previous;
        }
        // Stops must not run backwards: locations 0.6 and 0.3 become 0.6 and 0.6.
        at = std::max(at, previous);
        previous = at;
        stops.append({at, qColor(colors[i])});
    }
    gradient.setStops(stops);
    painter.fillPath(shape, gradient);
}

// The backdrop layer's treated backdrop for its bounds at `rectInRoot`, drawn at its bounds.
void drawBackdrop(QPainter& painter, const CALayer& layer, const QRectF& rectInRoot, QSizeF rootSize, double density,
                  const std::optional<MaterialBackdrop>& backdrop) {
    // The layer may ask for a coarser backdrop but not a finer one: 0.25 at density 2 gives 0.5
    // pixels a point, while 3 counts as 1. A value that is missing, not a number, not finite or
    // not positive leaves 1.
    double scale = 1;
    if (const std::optional<platform::CAValue> value = layer.value("scale")) {
        if (const double* number = std::get_if<double>(&*value); number && *number > 0 && std::isfinite(*number)) {
            scale = std::min(*number, 1.0);
        }
    }
    // The lower bound keeps the density above zero, as renderBackdrop divides by it.
    const BackdropPlacement placement{rectInRoot, rootSize, std::max(scale * density, 1.0 / 16)};
    const QImage treated = renderBackdrop(layer, placement, backdrop);
    const QSizeF size = rectInRoot.size();
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The image's size was rounded up, so only the exact part is taken: 10.5 points at density 1
    // come as 11 pixels, of which 10.5 are drawn. Taking all 11 would squeeze the picture
    // slightly.
    painter.drawImage(QRectF(QPointF(0, 0), size), treated,
                      QRectF(0, 0, size.width() * placement.density, size.height() * placement.density));
    painter.restore();
}

class TreePainter {
public:
    TreePainter(const std::optional<MaterialBackdrop>& backdrop, const std::optional<QColor>& standIn, QSizeF rootSize,
                double density)
        : backdrop_(backdrop), standIn_(standIn), rootSize_(rootSize), density_(density) {}

    // Draws `layer` with its bounds at the painter's origin; `origin`: where they lie in the root.
    void paintLayer(QPainter& painter, const CALayer& layer, QPointF origin) {
        if (layer.isHidden() || isFieldLayer(layer)) {
            return;
        }
        // An additive layer is composed by itself first, so that its own parts cover one another
        // normally and only the result is added to what lies below.
        const bool additive = layer.compositingFilter() == std::string("plusL");
        if (!layer.mask() && !additive && !layer.masksToBounds()) {
            paintContents(painter, layer, origin);
            return;
        }
        const Size& size = layer.frame().size;
        // Bounds that come to no pixels give a null image, and the layer is then skipped together
        // with its sublayers.
        QImage group = offscreen(size);
        if (group.isNull()) {
            return;
        }
        {
            // This painter must finish before the group is drawn, hence the inner scope.
            QPainter drawing(&group);
            drawing.setRenderHint(QPainter::Antialiasing);
            paintContents(drawing, layer, origin);
            // From here on drawing only removes: what is in the group is multiplied by the alpha
            // of each image laid over it. Clip and mask therefore combine, 0.5 and 0.5 leaving
            // 0.25, and their colours do not matter.
            drawing.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            if (layer.masksToBounds()) {
                // An image of the shape, so that everything outside it, partial pixels included,
                // loses what was drawn there.
                QImage clip = offscreen(size);
                QPainter clipping(&clip);
                clipping.setRenderHint(QPainter::Antialiasing);
                clipping.fillPath(shapeOf(layer), Qt::black);
                clipping.end();
                drawing.drawImage(QPointF(0, 0), clip);
            }
            // The mask is painted as a layer of its own, placed by its frame within this one, so
            // it may have sublayers or a mask too. A hidden mask leaves `alpha` transparent, which
            // erases the whole group.
            if (const std::shared_ptr<CALayer>& mask = layer.mask()) {
                QImage alpha = offscreen(size);
                if (!alpha.isNull()) {
                    QPainter masking(&alpha);
                    masking.setRenderHint(QPainter::Antialiasing);
                    const QPointF at = drawnOrigin(*mask, size.height);
                    masking.translate(at);
                    paintLayer(masking, *mask, origin + at);
                    masking.end();
                    drawing.drawImage(QPointF(0, 0), alpha);
                }
            }
        }
        painter.save();
        painter.setCompositionMode(additive ? QPainter::CompositionMode_Plus : QPainter::CompositionMode_SourceOver);
        painter.drawImage(QPointF(0, 0), group);
        painter.restore();
    }

private:
    // Rounded up so that a partial last pixel has room: 10.3 points at density 2 take 21 pixels.
    // The device pixel ratio lets callers go on drawing in points.
    QImage offscreen(const Size& size) const {
        const int width = static_cast<int>(std::ceil(size.width * density_));
        const int height = static_cast<int>(std::ceil(size.height * density_));
        if (width <= 0 || height <= 0) {
            return {};
        }
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(density_);
        // A new QImage holds undefined pixels, so it has to be cleared before anything blends onto
        // it.
        image.fill(Qt::transparent);
        return image;
    }

    void paintContents(QPainter& painter, const CALayer& layer, QPointF origin) {
        const Size& size = layer.frame().size;
        const QPainterPath shape = shapeOf(layer);
        if (layer.className() == "CABackdropLayer" && size.width > 0 && size.height > 0) {
            paintBackdrop(painter, layer, origin);
        }
        if (const std::optional<Color>& background = layer.backgroundColor()) {
            painter.fillPath(shape, qColor(*background));
        }
        if (const auto* gradient = dynamic_cast<const platform::CAGradientLayer*>(&layer)) {
            fillGradient(painter, *gradient, shape);
        }
        // Sorting pointers leaves the layer's own list alone. The sort must be stable, as equal
        // zPosition keeps list order: 0, 1, 0 paints first, third, second.
        std::vector<const CALayer*> sublayers;
        for (const std::shared_ptr<CALayer>& sublayer : layer.sublayers()) {
            sublayers.push_back(sublayer.get());
        }
        std::stable_sort(sublayers.begin(), sublayers.end(),
                         [](const CALayer* a, const CALayer* b) { return a->zPosition() < b->zPosition(); });
        for (const CALayer* sublayer : sublayers) {
            const QPointF at = drawnOrigin(*sublayer, size.height);
            painter.save();
            // The translation and `origin + at` must change together, or backdrops below would
            // show the wrong part of the image.
            painter.translate(at);
            paintLayer(painter, *sublayer, origin + at);
            painter.restore();
        }
        const double width = layer.borderWidth();
        if (width > 0 && layer.borderColor().alpha > 0) {
            // The border lies wholly inside the bounds and over the sublayers. Odd-even filling
            // leaves out the inner path; when the border is too wide for one, as 6 on a height of
            // 10, the whole shape is filled.
            const QRectF inner = QRectF(0, 0, size.width, size.height).adjusted(width, width, -width, -width);
            QPainterPath ring = shape;
            if (inner.width() > 0 && inner.height() > 0) {
                ring.addPath(
                    roundedRectanglePath(inner, drawnCornerRadii(layer).insetBy(width), drawnCornerStyle(layer)));
            }
            ring.setFillRule(Qt::OddEvenFill);
            painter.fillPath(ring, qColor(layer.borderColor()));
        }
    }

    void paintBackdrop(QPainter& painter, const CALayer& layer, QPointF origin) {
        const Size& size = layer.frame().size;
        if (standIn_) {
            painter.fillRect(QRectF(0, 0, size.width, size.height), *standIn_);
            return;
        }
        drawBackdrop(painter, layer, QRectF(origin, QSizeF(size.width, size.height)), rootSize_, density_, backdrop_);
    }

    // References, so both optionals must outlive the painter; renderLayerTree keeps it within one
    // call.
    const std::optional<MaterialBackdrop>& backdrop_;
    const std::optional<QColor>& standIn_;
    QSizeF rootSize_;
    double density_;
};

} // namespace

CornerRadii drawnCornerRadii(const CALayer& layer) {
    // minXMaxY, maxXMaxY, maxXMinY, minXMinY: top left, top right, bottom right, bottom left.
    std::array<double, 4> radii;
    radii.fill(layer.cornerRadius());
    // Separate radii are read only when the single radius is zero, and stay zero if they cannot be
    // decoded.
    if (layer.cornerRadius() == 0) {
        if (const std::optional<platform::CAValue> value = layer.value("cornerRadii")) {
            if (const auto* boxed = std::get_if<platform::EncodedValue>(&*value)) {
                radii = platform::decodeCornerRadii(*boxed).value_or(radii);
            }
        }
    }
    constexpr std::array<platform::CACornerMask, 4> corners = {
        platform::kCALayerMinXMaxYCorner, platform::kCALayerMaxXMaxYCorner, platform::kCALayerMaxXMinYCorner,
        platform::kCALayerMinXMinYCorner};
    // With radius 8 and only the two MaxY corners in the mask, the result is 8, 8, 0, 0: y runs
    // upwards, so MaxY is the top.
    for (std::size_t corner = 0; corner < corners.size(); ++corner) {
        if ((layer.maskedCorners() & corners[corner]) == 0) {
            radii[corner] = 0;
        }
    }
    return {radii[0], radii[1], radii[2], radii[3]};
}

CornerStyle drawnCornerStyle(const CALayer& layer) {
    return layer.cornerCurve() == platform::CALayerCornerCurve::circular ? CornerStyle::circular
                                                                         : CornerStyle::continuous;
}

void renderLayerTree(QPainter& painter, const CALayer& root, const QRectF& target,
                     const std::optional<MaterialBackdrop>& backdrop, const std::optional<QColor>& backdropStandIn) {
    const Size& size = root.frame().size;
    // Written as `!(… > 0)` so that a NaN size is turned away too.
    if (target.isEmpty() || !(size.width > 0) || !(size.height > 0)) {
        return;
    }
    const QPaintDevice* device = painter.device();
    // Pixels per layer point, from the widths alone: 100 points drawn 200 wide on a device of
    // ratio 2 give 4. A transform already on the painter is not counted.
    const double density = (device ? device->devicePixelRatioF() : 1.0) * target.width() / size.width;
    TreePainter tree(backdrop, backdropStandIn, QSizeF(size.width, size.height), density);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(target.topLeft());
    painter.scale(target.width() / size.width, target.height() / size.height);
    tree.paintLayer(painter, root, QPointF(0, 0));
    painter.restore();
}

void renderBackdropLayer(QPainter& painter, const CALayer& layer, const QRectF& target,
                         const std::optional<MaterialBackdrop>& backdrop) {
    if (target.isEmpty()) {
        return;
    }
    const QPaintDevice* device = painter.device();
    painter.save();
    painter.translate(target.topLeft());
    // The target serves as both the layer's bounds and the root, so the backdrop's whole source
    // area is fitted to it.
    drawBackdrop(painter, layer, QRectF(QPointF(0, 0), target.size()), target.size(),
                 device ? device->devicePixelRatioF() : 1.0, backdrop);
    painter.restore();
}

} // namespace zelmar::ui
