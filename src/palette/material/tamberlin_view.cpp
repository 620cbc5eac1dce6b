/*
 * Turns one set of material parameters into the state of a stack of layers and draws that stack.
 * Setters store an input and then either run applyParameters, which resolves the parameters, keeps
 * them in activeParameters_ and pushes colours, filters and visibility to the layers, or just mark
 * the layout stale. The layout pass reads activeParameters_ and the layer's size to set frames,
 * corners and fade positions, so an application has to come before the layout that depends on it.
 * Painting runs any pending layout first and then draws the tree through a keyed cache.
 */
#include "palette/material/tamberlin_view.h"

#include "foundation/async/executors/main_thread.h"
#include "foundation/logging/loggers.h"
#include "ui/drawing/layers/layer_renderer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace zelmar {
namespace {

using platform::CALayer;
using platform::CATransactionWithoutActions;

constexpr std::string_view kAdditiveCompositing = "plusL";
// The rims and the seam fade out over the largest corner radius times this share plus kFadeExtra:
// a radius of 20 gives 20 * 1.2 + 6 = 30. Layout and endLength both use the pair, so the reported
// end length follows the drawn fade.
constexpr double kFadeCornerShare = 1.2;
constexpr double kFadeExtra = 6;

Color white(double alpha) {
    return {1, 1, 1, alpha};
}

bool differs(double a, double b) {
    return !(a == b);
}

// Two empty values are equal and an empty one differs from any number. The first test settles the
// mixed case, so both sides hold a value when they are dereferenced.
bool differs(const std::optional<double>& a, const std::optional<double>& b) {
    return a.has_value() != b.has_value() || (a && differs(*a, *b));
}

// Gradient stops from 0 to 1: a count of 3 gives 0, 0.5, 1. A single stop sits at 0, which avoids
// dividing 0 by 0.
std::vector<double> evenlySpaced(std::size_t count) {
    std::vector<double> locations(count);
    for (std::size_t i = 0; i < count; ++i) {
        locations[i] = count > 1 ? static_cast<double>(i) / static_cast<double>(count - 1) : 0;
    }
    return locations;
}

} // namespace

// Members are initialised in the order the class declares them, so support_ has to stay declared
// ahead of backdropLayer_ and layer_, which are made through it. The layers are joined into a tree
// only in the body, when all of them exist.
TamberlinView::TamberlinView(TamberlinVersion version, platform::CoreAnimationFilters& coreAnimation,
                             std::optional<Appearance> effectiveAppearance)
    : support_(coreAnimation), version_(version), backdropLayer_(support_.makeBackdropLayer()),
      tintLayer_(coreAnimation.makeLayer()), rimLayer_(coreAnimation.makeLayer()),
      blendRimLayer_(coreAnimation.makeLayer()), rimMask_(coreAnimation.makeGradientLayer()),
      seamLayer_(coreAnimation.makeLayer()), seamMask_(coreAnimation.makeGradientLayer()),
      topGlow_(coreAnimation.makeGradientLayer()), bottomGlow_(coreAnimation.makeGradientLayer()),
      effectiveAppearance_(effectiveAppearance), layer_(makeBackingLayer()) {
    installLayers();
}

std::shared_ptr<CALayer> TamberlinView::makeBackingLayer() {
    ZELMAR_ASSERT_MAIN();
    return support_.coreAnimation().makeLayer();
}

void TamberlinView::installLayers() {
    configureLayers();
    // With refraction the backdrop's frame reaches past the view on every side; this clip, with
    // the corners that layout gives layer_, keeps the surplus out of sight.
    layer_->setMasksToBounds(true);
    if (backdropLayer_) {
        layer_->addSublayer(backdropLayer_);
    }
    for (const std::shared_ptr<CALayer>& sublayer :
         {tintLayer_, std::shared_ptr<CALayer>(topGlow_), std::shared_ptr<CALayer>(bottomGlow_), seamLayer_,
          blendRimLayer_, rimLayer_}) {
        layer_->addSublayer(sublayer);
    }
    applyParameters();
}

// Sets up what stays the same for every parameter set: stacking order, names and gradient
// directions. The rim's border colour and mask are starting values that applyEdgeLighting sets
// again.
void TamberlinView::configureLayers() {
    if (backdropLayer_) {
        backdropLayer_->setZPosition(0);
    }
    tintLayer_->setZPosition(1);
    topGlow_->setZPosition(2);
    bottomGlow_->setZPosition(2);
    seamLayer_->setName("Tamberlin.seam");
    seamLayer_->setZPosition(3);
    blendRimLayer_->setName("Tamberlin.blendRim");
    blendRimLayer_->setZPosition(4);
    rimLayer_->setName("Tamberlin.rim");
    rimLayer_->setZPosition(5);
    rimLayer_->setBorderColor(white(1));
    // The y axis points up here, as the top glow's frame in layout shows, so this gradient runs
    // from the top edge down and its first colour belongs to the top.
    rimMask_->setStartPoint({0.5, 1});
    rimMask_->setEndPoint({0.5, 0});
    rimLayer_->setMask(rimMask_);
    seamLayer_->setBorderColor({0, 0, 0, 1});
    // The seam's mask runs from left to right, so the seam shows near the left and right ends and
    // its fade is measured against the width, not the height.
    seamMask_->setStartPoint({0, 0.5});
    seamMask_->setEndPoint({1, 0.5});
    seamLayer_->setMask(seamMask_);
    // Both glow gradients start at the outer edge and run inwards, which puts the first falloff
    // factor on the edge itself.
    topGlow_->setStartPoint({0.5, 1});
    topGlow_->setEndPoint({0.5, 0});
    bottomGlow_->setStartPoint({0.5, 0});
    bottomGlow_->setEndPoint({0.5, 1});
}

void TamberlinView::setVersion(TamberlinVersion version) {
    if (version_ != version) {
        version_ = version;
        applyParameters();
    }
}

void TamberlinView::setOrientation(TamberlinOrientation orientation) {
    if (orientation_ != orientation) {
        orientation_ = orientation;
        applyParameters();
    }
}

void TamberlinView::setLiquidGlassTintAmount(double amount) {
    if (differs(liquidGlassTintAmount_, amount)) {
        liquidGlassTintAmount_ = amount;
        applyParameters();
    }
}

void TamberlinView::setCornerRadius(std::optional<double> radius) {
    if (differs(cornerRadius_, radius)) {
        cornerRadius_ = radius;
        setNeedsLayout();
    }
}

void TamberlinView::setRoundedCorners(platform::CACornerMask corners) {
    if (roundedCorners_ != corners) {
        roundedCorners_ = corners;
        setNeedsLayout();
    }
}

void TamberlinView::setCornerCurve(platform::CALayerCornerCurve curve) {
    // Curves are compared by their names, so two values that share a name count as equal.
    if (platform::cornerCurveName(cornerCurve_) != platform::cornerCurveName(curve)) {
        cornerCurve_ = curve;
        setNeedsLayout();
    }
}

// While custom parameters are set, the version, orientation, tint amount and appearance do not
// affect the result, though changing them still applies the parameters again. Passing none returns
// to the preset for whatever those inputs have become meanwhile.
void TamberlinView::setCustomParameters(std::optional<TamberlinParameters> parameters) {
    if (customParameters_ != parameters) {
        customParameters_ = std::move(parameters);
        applyParameters();
    }
}

void TamberlinView::setEffectiveAppearance(std::optional<Appearance> appearance) {
    if (effectiveAppearance_ != appearance) {
        effectiveAppearance_ = appearance;
        viewDidChangeEffectiveAppearance();
    }
}

void TamberlinView::viewDidChangeEffectiveAppearance() {
    ZELMAR_ASSERT_MAIN();
    applyParameters();
}

// The layer's frame is the single record of the size, and size() reads it back. The other layers
// keep their old frames until the next layout.
void TamberlinView::setSize(Size size) {
    if (layer_->frame().size == size) {
        return;
    }
    {
        const CATransactionWithoutActions transaction;
        layer_->setFrame({{0, 0}, size});
    }
    setNeedsLayout();
}

// Works on a copy, so a refraction dropped here stays in customParameters_, and the error is
// logged again at each application that meets it.
TamberlinParameters TamberlinView::resolvedParameters() const {
    TamberlinParameters parameters =
        customParameters_
            ? *customParameters_
            : TamberlinParameters::preset(version_, orientation_, liquidGlassTintAmount_, effectiveAppearance_);
    if (const std::optional<DockRefraction>& refraction = parameters.refraction) {
        // The amount may be negative, as layout takes its absolute value where it needs a
        // distance. The height must be above 0.
        if (!std::isfinite(refraction->amount) || !std::isfinite(refraction->height) || !(refraction->height > 0)) {
            Loggers::tamberlinMaterial.error("Ignoring invalid refraction amount %{public}f and height %{public}f",
                                             refraction->amount, refraction->height);
            parameters.refraction.reset();
        }
    }
    return parameters;
}

void TamberlinView::applyParameters() {
    ++applications_;
    const TamberlinParameters parameters = resolvedParameters();
    {
        const CATransactionWithoutActions transaction;
        // Stored before the layers are touched; layout, look, endLength and isComposable all read
        // this copy rather than resolving the parameters again.
        activeParameters_ = parameters;
        if (backdropLayer_) {
            backdropLayer_->setValue("scale", parameters.backdropScale);
            backdropLayer_->setValue("windowServerAware", true);
        }
        applyRefraction(parameters);
        tintLayer_->setBackgroundColor(parameters.tintColor());
        if (parameters.edgeLighting) {
            applyEdgeLighting(*parameters.edgeLighting);
        } else {
            // Hidden edge layers keep their old colours and widths. That does no harm, because
            // applyEdgeLighting sets every one of these hidden flags and the values behind them
            // when lighting returns.
            for (CALayer* edge : {rimLayer_.get(), blendRimLayer_.get(), seamLayer_.get(),
                                  static_cast<CALayer*>(topGlow_.get()), static_cast<CALayer*>(bottomGlow_.get())}) {
                edge->setHidden(true);
            }
        }
    }
    // The corner radius, fade positions, glow heights and refraction reach all derive from the
    // parameters, so the geometry is stale even when the size is unchanged.
    setNeedsLayout();
}

// Brings the refraction layer and the backdrop's filter list in line with the parameters. If the
// layer cannot be made, refracts stays false and the material is set up as if no refraction had
// been asked for.
void TamberlinView::applyRefraction(const TamberlinParameters& parameters) {
    if (parameters.refraction && !refractionLayer_) {
        refractionLayer_ = DockRefractionLayer::create(support_);
    }
    const bool refracts = parameters.refraction && refractionLayer_;
    // Takes the field out of the tree but keeps the object, so a later refracting parameter set
    // can attach it again without a new creation.
    if (!parameters.refraction && refractionLayer_) {
        refractionLayer_->field()->removeFromSuperlayer();
    }
    if (refracts) {
        if (backdropLayer_) {
            backdropLayer_->addSublayer(refractionLayer_->field());
        }
        refractionLayer_->filter()->setValue("inputBlurRadius", parameters.blurRadius);
    }
    // Without a backdrop the filters would have nothing to treat.
    if (!backdropLayer_) {
        return;
    }
    // With refraction the blur radius has gone to the refraction filter above, and the flag passed
    // here turns false accordingly. The refraction filter is then appended after the filters from
    // the parameters.
    std::vector<std::shared_ptr<platform::CAFilterObject>> filters = parameters.backdropFilters(support_, !refracts);
    if (refracts) {
        filters.push_back(refractionLayer_->filter());
    }
    backdropLayer_->setFilters(std::move(filters));
}

void TamberlinView::applyEdgeLighting(const DockEdgeLighting& lighting) {
    const double luminance = lighting.lightingLuminance;
    const auto light = [luminance](double alpha) { return Color{luminance, luminance, luminance, alpha}; };
    // A gradient needs two stops, so a missing list or one with fewer than two values is replaced
    // by a straight fade from full to nothing.
    const std::vector<double> falloff = lighting.glowFalloffValues && lighting.glowFalloffValues->size() >= 2
                                            ? *lighting.glowFalloffValues
                                            : std::vector<double>{1.0, 0.0};

    rimLayer_->setHidden(false);
    blendRimLayer_->setHidden(lighting.rimBlendAlpha == 0);
    seamLayer_->setHidden(lighting.seamWidth == 0 || lighting.seamAlpha == 0);
    topGlow_->setHidden(lighting.topGlowAlpha == 0);
    bottomGlow_->setHidden(lighting.bottomGlowAlpha == 0);

    rimLayer_->setBorderWidth(lighting.rimWidth);
    blendRimLayer_->setBorderWidth(lighting.rimWidth);
    blendRimLayer_->setBorderColor(white(lighting.rimBlendAlpha));
    seamLayer_->setBorderWidth(lighting.seamWidth);

    // Just the bright rim and the glows take the additive filter; the blend rim and the seam are
    // left without it. Passing none clears a filter that an earlier lighting set.
    const std::optional<std::string> compositing =
        lighting.usesAdditiveBlending ? std::optional<std::string>(kAdditiveCompositing) : std::nullopt;
    rimLayer_->setCompositingFilter(compositing);
    topGlow_->setCompositingFilter(compositing);
    bottomGlow_->setCompositingFilter(compositing);

    // A uniform rim has no mask and carries its alpha in the border colour, using rimTopAlpha all
    // round. Otherwise the border is opaque and the mask's alpha shapes it, so the mask has to be
    // put back in case a uniform lighting removed it.
    if (lighting.rimIsUniform) {
        rimLayer_->setMask(nullptr);
        rimLayer_->setBorderColor(light(lighting.rimTopAlpha));
    } else {
        rimLayer_->setMask(rimMask_);
        rimLayer_->setBorderColor(light(1));
        // These four colours pair with the four locations that layout sets, so both lists must
        // keep the same length. In a mask only alpha counts, which is why white serves here
        // whatever the luminance.
        rimMask_->setColors({white(lighting.rimTopAlpha), white(0), white(0), white(lighting.rimBottomAlpha)});
    }
    seamMask_->setColors({white(lighting.seamAlpha), white(0), white(0), white(lighting.seamAlpha)});

    // Scales each falloff factor by the glow's alpha: factors 1, 0.4, 0 with alpha 0.5 give 0.5,
    // 0.2, 0 at locations 0, 0.5, 1.
    const auto glowColors = [&](double alpha) {
        std::vector<Color> colors;
        for (const double factor : falloff) {
            colors.push_back(light(factor * alpha));
        }
        return colors;
    };
    topGlow_->setColors(glowColors(lighting.topGlowAlpha));
    topGlow_->setLocations(evenlySpaced(falloff.size()));
    bottomGlow_->setColors(glowColors(lighting.bottomGlowAlpha));
    bottomGlow_->setLocations(evenlySpaced(falloff.size()));
}

void TamberlinView::layoutIfNeeded() {
    if (needsLayout_) {
        layout();
    }
}

void TamberlinView::layout() {
    ZELMAR_ASSERT_MAIN();
    needsLayout_ = false;
    layoutMaterialLayers();
}

void TamberlinView::layoutMaterialLayers() {
    const Rect bounds = layer_->bounds();
    const double width = bounds.width();
    const double height = bounds.height();
    // An explicit radius wins over the one derived from the parameters; endLength repeats this
    // choice and has to stay in step with it.
    double radius = 0;
    if (cornerRadius_) {
        radius = *cornerRadius_;
    } else if (activeParameters_) {
        radius = activeParameters_->cornerRadius(bounds.size);
    }
    const CornerGeometry geometry = CAPrivateSupport::cornerGeometry(bounds.size, radius, roundedCorners_);
    double largest = 0;
    for (const Size& corner : geometry.radii) {
        largest = std::max(largest, corner.width);
    }
    const double fade = largest * kFadeCornerShare + kFadeExtra;

    const CATransactionWithoutActions transaction;
    for (CALayer* shaped : {layer_.get(), rimLayer_.get(), blendRimLayer_.get(), seamLayer_.get()}) {
        CAPrivateSupport::applyCornerGeometry(geometry, *shaped, cornerCurve_);
    }
    // Resetting the frame to the bounds undoes the enlargement left by an earlier refraction; the
    // block below enlarges it again if refraction is still active.
    if (backdropLayer_) {
        backdropLayer_->setFrame(bounds);
    }
    const std::optional<DockRefraction> refraction = activeParameters_ ? activeParameters_->refraction : std::nullopt;
    if (refraction && refractionLayer_) {
        // The backdrop must extend far enough for bending and blurring to find content beyond the
        // edge. For 400 by 60 with amount -0.5, height 12 and blur radius 10, the bend needs 60 *
        // 0.5 + 12 = 42 and the blur 4 * 10 = 40, so the outset is 42.
        double outset = std::min(width, height) * std::abs(refraction->amount) + refraction->height;
        const double blurReach = 4 * activeParameters_->blurRadius;
        if (!(outset > blurReach)) {
            outset = blurReach;
        }
        outset = std::ceil(outset);
        if (backdropLayer_) {
            backdropLayer_->setFrame(
                {{bounds.minX() - outset, bounds.minY() - outset}, {width + 2 * outset, height + 2 * outset}});
        }
        CALayer& shape = *refractionLayer_->shape();
        // The backdrop's origin moved out by the outset, so the shape moves in by the same
        // distance and lines up with the view again.
        shape.setFrame({{outset, outset}, {width, height}});
        CAPrivateSupport::applyCornerGeometry(geometry, shape, cornerCurve_);
        // The amount is a share of the shorter side, with its sign kept: -0.5 on a side of 60
        // becomes -30. The height is passed on as it is.
        refractionLayer_->filter()->setValue(
            "inputInnerRefractionAmount", std::min(shape.frame().width(), shape.frame().height()) * refraction->amount);
        refractionLayer_->filter()->setValue("inputInnerRefractionHeight", refraction->height);
    }
    for (CALayer* covering : {tintLayer_.get(), rimLayer_.get(), blendRimLayer_.get(), seamLayer_.get()}) {
        covering->setFrame(bounds);
    }
    // A mask is placed in the coordinates of the layer it masks, so these read the bounds that the
    // loop above has just set.
    rimMask_->setFrame(rimLayer_->bounds());
    seamMask_->setFrame(seamLayer_->bounds());
    // Locations are shares of the height. A fade of 30 in a height of 120 gives 0, 0.25, 0.75, 1;
    // in a height of 40 the cap of 0.5 makes the inner stops meet instead of crossing. A height of
    // 0 keeps the previous locations rather than dividing by it.
    if (height > 0) {
        const double f = std::min(fade / height, 0.5);
        rimMask_->setLocations(std::vector<double>{0, f, 1 - f, 1});
    }
    if (width > 0) {
        const double g = std::min(fade / width, 0.5);
        seamMask_->setLocations(std::vector<double>{0, g, 1 - g, 1});
    }
    const std::optional<DockEdgeLighting> lighting = activeParameters_ ? activeParameters_->edgeLighting : std::nullopt;
    const double top = lighting ? lighting->topGlowHeight : 0;
    const double bottom = lighting ? lighting->bottomGlowHeight : 0;
    topGlow_->setFrame({{0, height - top}, {width, top}});
    bottomGlow_->setFrame({{0, 0}, {width, bottom}});
}

void TamberlinView::paint(QPainter& painter, const QRectF& target,
                          const std::optional<ui::MaterialBackdrop>& backdrop) {
    // Layout changes the layers, so it has to run before the tree stamp is read for the key;
    // otherwise the drawing would be stored under a stamp that is already out of date.
    layoutIfNeeded();
    DrawingKey key{layer_->treeStamp()};
    if (backdrop) {
        const QRectF& source = backdrop->source;
        key.backdropImage = backdrop->wallpaper.cacheKey();
        key.backdropSource = {source.x(), source.y(), source.width(), source.height()};
    }
    drawing_.draw(painter, target, key, [&](QPainter& drawing, const QRectF& bounds) {
        ui::renderLayerTree(drawing, *layer_, bounds, backdrop);
    });
}

// Works from the size and the parameters alone, so it needs no prior layout. The result is the
// farthest of three reaches plus 1: if a glow 50 high exceeds the corner and fade terms, it is 51.
// A glow's height counts even when its alpha is 0.
double TamberlinView::endLength() const {
    const Size bounds = size();
    double radius = 0;
    if (cornerRadius_) {
        radius = *cornerRadius_;
    } else if (activeParameters_) {
        radius = activeParameters_->cornerRadius(bounds);
    }
    double largest = 0;
    for (const Size& corner : CAPrivateSupport::cornerGeometry(bounds, radius, roundedCorners_).radii) {
        largest = std::max(largest, corner.width);
    }
    double glow = 0;
    if (activeParameters_ && activeParameters_->edgeLighting) {
        glow =
            std::max(activeParameters_->edgeLighting->topGlowHeight, activeParameters_->edgeLighting->bottomGlowHeight);
    }
    const double corners = largest * (1 + ui::kContinuousCornerSmoothing) + 2;
    return std::max({corners, largest * kFadeCornerShare + kFadeExtra, glow}) + 1;
}

// Borrows the view's own layers: it resizes them, draws directly without the cache, then restores
// the size. The second layout puts the frames back too, so later readers of the layers do not see
// the borrowed geometry.
void TamberlinView::paintFace(QPainter& painter, const QRectF& bounds, const QColor& standIn) {
    const Size kept = size();
    setSize({bounds.width(), bounds.height()});
    layoutIfNeeded();
    ui::renderLayerTree(painter, *layer_, bounds, std::nullopt, standIn);
    setSize(kept);
    layoutIfNeeded();
}

// Being const, this runs no pending layout: the backdrop layer is drawn with the frame and filters
// it has at the moment of the call.
void TamberlinView::paintBackdrop(QPainter& painter, const QRectF& target,
                                  const std::optional<ui::MaterialBackdrop>& backdrop) const {
    if (backdropLayer_) {
        ui::renderBackdropLayer(painter, *backdropLayer_, target, backdrop);
    }
}

} // namespace zelmar
