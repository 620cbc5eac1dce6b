#pragma once

// The values that tune the Dock-like material, and its built-in presets.
//
// - TamberlinOrientation: a strip along a top or bottom edge (horizontal) or a side (vertical).
// - DockEdgeLighting: the rim, the glows under the top and over the bottom edge, and the seam near
//   the ends. Lengths in points, alphas and luminances 0…1.
// - DockRefraction: the glass refraction near the edges; its amount is a share of the view's
//   shorter side (it may be 0 or negative), its height in points.
// - TamberlinParameters: the whole material. `preset` chooses one by generation, light or dark,
//   orientation and (for macOS 27 only) the liquid-glass tint amount, which interpolates the blur
//   radius and the refraction amount between five entries; the stored presets are built once, on
//   first use, safely under concurrent first use, and every selection returns a fresh copy.
// Equality is memberwise with floating-point comparison (a NaN field makes two values unequal).
// All operations are pure and may run on any thread, except `backdropFilters`, which creates
// filter objects on the main thread.

#include "foundation/coding/keyed_decoder.h"
#include "foundation/coding/keyed_encoder.h"
#include "foundation/coding/raw_value.h"
#include "foundation/color/color.h"
#include "foundation/geometry.h"
#include "model/placement/tamberlin_version.h"

#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace zelmar {

namespace platform {
class CAFilterObject;
}
class CAPrivateSupport;

enum class TamberlinOrientation { horizontal, vertical };

struct DockEdgeLighting {
    double rimWidth = 0;
    double rimTopAlpha = 0;
    double rimBottomAlpha = 0;
    double lightingLuminance = 0;
    bool usesAdditiveBlending = false;
    // The second, normally blended rim line; 0 hides it.
    double rimBlendAlpha = 0;
    // The whole rim at `rimTopAlpha`; otherwise it fades from the top through 0 to the bottom's.
    bool rimIsUniform = false;
    double topGlowHeight = 0;
    double topGlowAlpha = 0;
    double bottomGlowHeight = 0;
    double bottomGlowAlpha = 0;
    // Opacity factors of evenly spaced glow stops from the edge inwards; fewer than two: 1 then 0.
    std::optional<std::vector<double>> glowFalloffValues;
    double seamWidth = 0;
    double seamAlpha = 0;

    bool operator==(const DockEdgeLighting&) const = default;
};

struct DockRefraction {
    enum class CodingKeys { amount, height };

    double amount = 0;
    double height = 0;

    bool operator==(const DockRefraction&) const = default;

    // Both keys are required numbers; other keys are ignored.
    static DockRefraction decode(KeyedDecoder& decoder);
    void encode(KeyedEncoder& encoder) const;
};

inline constexpr RawValueCase<DockRefraction::CodingKeys> kDockRefractionCodingKeys[] = {
    {DockRefraction::CodingKeys::amount, "amount"}, {DockRefraction::CodingKeys::height, "height"}};
constexpr std::span<const RawValueCase<DockRefraction::CodingKeys>> rawValueTable(DockRefraction::CodingKeys) {
    return kDockRefractionCodingKeys;
}

struct TamberlinParameters {
    double backdropScale = 0;
    double blurRadius = 0;
    double saturation = 0;
    // The blur is the last backdrop filter; otherwise the first.
    bool blurAtEnd = false;
    std::optional<double> brightness;
    std::optional<double> luminanceAmount;
    // The luminance curve is applied only with both an amount and values.
    std::optional<std::vector<double>> luminanceValues;
    double tintLuminance = 0;
    double tintAlpha = 0;
    std::optional<DockEdgeLighting> edgeLighting;
    std::optional<DockRefraction> refraction;
    // A share of the strip's shorter side.
    double cornerRadiusFactor = 0;
    std::optional<double> minCornerRadius;
    std::optional<double> maxCornerRadius;

    bool operator==(const TamberlinParameters&) const = default;

    static TamberlinParameters preset(TamberlinVersion version, TamberlinOrientation orientation,
                                      double liquidGlassTintAmount, bool isDark);
    // `bestMatch`: the appearance's best match among aqua and darkAqua; only darkAqua is dark.
    static TamberlinParameters preset(TamberlinVersion version, TamberlinOrientation orientation,
                                      double liquidGlassTintAmount, std::optional<Appearance> bestMatch);

    // min(width, height) × the factor, raised to the minimum, lowered to the maximum, rounded to
    // the nearest whole number (halves away from zero).
    double cornerRadius(Size size) const;
    // Grey `tintLuminance` at `tintAlpha`, sRGB.
    Color tintColor() const;
    // Saturation, brightness and luminance curve, with the blur first or last when it belongs in
    // the list; filters the system cannot make are left out.
    std::vector<std::shared_ptr<platform::CAFilterObject>> backdropFilters(const CAPrivateSupport& support,
                                                                           bool includesBlur) const;
};

} // namespace zelmar
