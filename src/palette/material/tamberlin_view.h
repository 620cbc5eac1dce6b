#pragma once

// TamberlinView: the layer-backed view that draws the Dock-like material behind a palette. Its
// layer tree stacks, back to front: a live, filtered copy of what lies behind the window (the
// private backdrop layer, absent where the system has none), a grey tint, the top and bottom
// glows, a dark seam near the ends, a normally blended rim and the bright rim along the edge, and
// on styles that ask for it a glass refraction inside the backdrop. One TamberlinParameters value
// decides how each looks: the preset for the view's version, orientation, liquid-glass tint amount
// and effective appearance, or `customParameters` when set.
//
// - A change of version, orientation, tint amount (NaN always counts as a change), custom
//   parameters or effective appearance applies the parameters again at once; a change of the
//   corner radius (NaN always a change), rounded corners, corner curve or size only asks for
//   layout, which the next `layoutIfNeeded` (or `paint`) runs. Setting an equal value does nothing.
// - Construction ends with one application, so `activeParameters` is present from then on. An
//   invalid refraction (height not finite and above 0, or amount not finite) is logged on
//   "Tamberlin", "Material" and dropped. The refraction layer is made by the first application
//   that needs it and then kept; while making it fails, every such application tries again.
// - Every change of the layers, in an application or a layout pass, happens in one transaction
//   with actions disabled: the material never animates.
// - `paint` draws the layers from an image made again only when the layers, the size, the pixel
//   density or the backdrop changed, so items animating above it never redraw the material.
// - Without refraction the material is what its layers lay over what lies behind them, and a
//   palette whose length changes on every frame composes it (ui::ComposedPlate) from `paintFace`,
//   the layers at another size with a stand-in colour behind them, and `paintBackdrop`, what lies
//   behind as the material treats it; `look` is everything the face depends on but its size.
// Main thread only.

#include "palette/material/ca_private_support.h"
#include "palette/material/dock_refraction_layer.h"
#include "palette/material/tamberlin_parameters.h"
#include "platform/dock/core_animation_layers.h"
#include "ui/drawing/cached_drawing.h"
#include "ui/drawing/materials.h"

#include <cstdint>
#include <memory>
#include <optional>

#include <array>

class QPainter;

namespace zelmar {

class TamberlinView {
public:
    // `effectiveAppearance`: the best match of the view's appearance among aqua and darkAqua.
    TamberlinView(TamberlinVersion version, platform::CoreAnimationFilters& coreAnimation,
                  std::optional<Appearance> effectiveAppearance = Appearance::aqua);
    TamberlinView(const TamberlinView&) = delete;
    TamberlinView& operator=(const TamberlinView&) = delete;

    TamberlinVersion version() const { return version_; }
    void setVersion(TamberlinVersion version);
    TamberlinOrientation orientation() const { return orientation_; }
    void setOrientation(TamberlinOrientation orientation);
    double liquidGlassTintAmount() const { return liquidGlassTintAmount_; }
    void setLiquidGlassTintAmount(double amount);
    // None: the layout derives the radius from the parameters.
    const std::optional<double>& cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(std::optional<double> radius);
    platform::CACornerMask roundedCorners() const { return roundedCorners_; }
    void setRoundedCorners(platform::CACornerMask corners);
    platform::CALayerCornerCurve cornerCurve() const { return cornerCurve_; }
    void setCornerCurve(platform::CALayerCornerCurve curve);
    const std::optional<TamberlinParameters>& customParameters() const { return customParameters_; }
    void setCustomParameters(std::optional<TamberlinParameters> parameters);

    std::optional<Appearance> effectiveAppearance() const { return effectiveAppearance_; }
    void setEffectiveAppearance(std::optional<Appearance> appearance);
    Size size() const { return layer_->frame().size; }
    void setSize(Size size);

    bool needsLayout() const { return needsLayout_; }
    void setNeedsLayout() { needsLayout_ = true; }
    void layoutIfNeeded();
    void layout();

    // Draws the material with its bounds at `target`; `backdrop`: what lies behind them.
    void paint(QPainter& painter, const QRectF& target, const std::optional<ui::MaterialBackdrop>& backdrop);

    struct Look {
        std::optional<TamberlinParameters> parameters;
        std::optional<double> cornerRadius;
        platform::CACornerMask roundedCorners = platform::kCALayerAllCorners;
        platform::CALayerCornerCurve cornerCurve = platform::CALayerCornerCurve::continuous;

        bool operator==(const Look&) const = default;
    };
    Look look() const { return {activeParameters_, cornerRadius_, roundedCorners_, cornerCurve_}; }
    // How far from each end the material's look changes along its length: corners, fades, glows.
    double endLength() const;
    // Whether the material can be composed: it does not bend what lies behind it.
    bool isComposable() const { return !(activeParameters_ && activeParameters_->refraction && refractionLayer_); }
    // The material laid out at `bounds`' size, drawn at `bounds` over `standIn`; the view keeps its
    // own size.
    void paintFace(QPainter& painter, const QRectF& bounds, const QColor& standIn);
    // What lies behind `target` as the material shows it (nothing without a backdrop layer).
    void paintBackdrop(QPainter& painter, const QRectF& target,
                       const std::optional<ui::MaterialBackdrop>& backdrop) const;

    const platform::CALayer& layer() const { return *layer_; }
    const platform::CALayer* backdropLayer() const { return backdropLayer_.get(); }
    const platform::CALayer& tintLayer() const { return *tintLayer_; }
    const platform::CALayer& rimLayer() const { return *rimLayer_; }
    const platform::CALayer& blendRimLayer() const { return *blendRimLayer_; }
    const platform::CAGradientLayer& rimMask() const { return *rimMask_; }
    const platform::CALayer& seamLayer() const { return *seamLayer_; }
    const platform::CAGradientLayer& seamMask() const { return *seamMask_; }
    const platform::CAGradientLayer& topGlow() const { return *topGlow_; }
    const platform::CAGradientLayer& bottomGlow() const { return *bottomGlow_; }
    const std::optional<TamberlinParameters>& activeParameters() const { return activeParameters_; }
    const DockRefractionLayer* refractionLayer() const { return refractionLayer_.get(); }
    // How often the parameters were applied, and the material drawn.
    std::uint64_t parameterApplicationCount() const { return applications_; }
    std::uint64_t renderCount() const { return drawing_.renderCount(); }

private:
    struct DrawingKey {
        std::uint64_t layers = 0;
        qint64 backdropImage = 0;
        std::array<double, 4> backdropSource{};

        bool operator==(const DrawingKey&) const = default;
    };

    std::shared_ptr<platform::CALayer> makeBackingLayer();
    void installLayers();
    void configureLayers();
    TamberlinParameters resolvedParameters() const;
    void applyParameters();
    void applyRefraction(const TamberlinParameters& parameters);
    void applyEdgeLighting(const DockEdgeLighting& lighting);
    void viewDidChangeEffectiveAppearance();
    void layoutMaterialLayers();

    CAPrivateSupport support_;
    TamberlinVersion version_;
    TamberlinOrientation orientation_ = TamberlinOrientation::horizontal;
    double liquidGlassTintAmount_ = 0.5;
    std::optional<double> cornerRadius_;
    platform::CACornerMask roundedCorners_ = platform::kCALayerAllCorners;
    platform::CALayerCornerCurve cornerCurve_ = platform::CALayerCornerCurve::continuous;
    std::optional<TamberlinParameters> customParameters_;
    std::shared_ptr<platform::CALayer> backdropLayer_;
    std::shared_ptr<platform::CALayer> tintLayer_;
    std::shared_ptr<platform::CALayer> rimLayer_;
    std::shared_ptr<platform::CALayer> blendRimLayer_;
    std::shared_ptr<platform::CAGradientLayer> rimMask_;
    std::shared_ptr<platform::CALayer> seamLayer_;
    std::shared_ptr<platform::CAGradientLayer> seamMask_;
    std::shared_ptr<platform::CAGradientLayer> topGlow_;
    std::shared_ptr<platform::CAGradientLayer> bottomGlow_;
    std::optional<TamberlinParameters> activeParameters_;
    std::unique_ptr<DockRefractionLayer> refractionLayer_;

    std::optional<Appearance> effectiveAppearance_;
    std::shared_ptr<platform::CALayer> layer_;
    bool needsLayout_ = true;
    std::uint64_t applications_ = 0;
    ui::CachedDrawing<DrawingKey> drawing_;
};

} // namespace zelmar
