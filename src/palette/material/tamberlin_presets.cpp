/*
 * Keeps the fixed numbers of the material in one constant object and hands out references into it.
 * `Lightings` is built first, and `Presets` copies six of its entries into the six presets. The
 * two vertical lightings stay outside the presets and are fetched through
 * `verticalTamberlinLighting`. Whatever depends on orientation or tint amount is settled later by
 * `TamberlinParameters::preset`, on its own copy.
 */
#include "palette/material/tamberlin_presets.h"

namespace zelmar {
namespace {

// A lighting with a uniform rim and neither glows nor seam.
DockEdgeLighting uniformRim(double width, double alpha, double luminance, bool additive, double blendAlpha) {
    // The glow and seam fields are left out and keep their defaults of 0. The alpha goes into both
    // ends, though a uniform rim takes its strength from the top one.
    return {.rimWidth = width,
            .rimTopAlpha = alpha,
            .rimBottomAlpha = alpha,
            .lightingLuminance = luminance,
            .usesAdditiveBlending = additive,
            .rimBlendAlpha = blendAlpha,
            .rimIsUniform = true,
            .glowFalloffValues = std::nullopt};
}

// Members are initialized in the order of their declaration. That matters for the last one, which
// reads `macOS27Dark` and so has to stay below it.
struct Lightings {
    // Both macOS 15 lightings are a single rim line: plain blending, and a blend alpha of 0 that
    // hides the second line.
    DockEdgeLighting macOS15Light = uniformRim(1.0, 0.148, 1.0, false, 0.0);
    DockEdgeLighting macOS15Dark = uniformRim(1.0, 0.1505, 0.9911826365882352, false, 0.0);
    // On macOS 26 the rim is additive and comes with the second, normally blended line, much
    // stronger in light (0.357) than in dark (0.049).
    DockEdgeLighting macOS26Light = uniformRim(0.8, 0.022, 1.0, true, 0.357);
    DockEdgeLighting macOS26Dark = uniformRim(0.8, 0.128, 1.0, true, 0.049);
    // `rimIsUniform` stays false, so the rim fades from 0.243 at the top through 0 to 0.13 at the
    // bottom. Without falloff values each glow goes from its full alpha at the edge to 0: the top
    // one from 0.067 to 0 over 6.5 points.
    DockEdgeLighting macOS27Light{.rimWidth = 0.5,
                                  .rimTopAlpha = 0.243,
                                  .rimBottomAlpha = 0.13,
                                  .lightingLuminance = 1.0,
                                  .usesAdditiveBlending = true,
                                  .topGlowHeight = 6.5,
                                  .topGlowAlpha = 0.067,
                                  .bottomGlowHeight = 3.0,
                                  .bottomGlowAlpha = 0.04,
                                  .glowFalloffValues = std::nullopt,
                                  .seamWidth = 0.5,
                                  .seamAlpha = 0.5};
    // Equal alphas at both ends do not make the rim uniform: with the flag left false it still
    // passes through 0 between them. The glows reach 32 points inwards instead of 6.5 and 3, and
    // the omitted seam fields stay 0.
    DockEdgeLighting macOS27LightVertical{.rimWidth = 0.5,
                                          .rimTopAlpha = 0.243,
                                          .rimBottomAlpha = 0.243,
                                          .lightingLuminance = 1.0,
                                          .usesAdditiveBlending = true,
                                          .topGlowHeight = 32.0,
                                          .topGlowAlpha = 0.06,
                                          .bottomGlowHeight = 32.0,
                                          .bottomGlowAlpha = 0.06,
                                          .glowFalloffValues = std::nullopt};
    // Blending is left at its default here, not additive as in the light lighting. The five
    // falloff factors are evenly spaced over the glow's height, so a quarter of the way in, at
    // 1.625 of 6.5 points, the alpha is 0.15 × 0.35 = 0.0525.
    DockEdgeLighting macOS27Dark{.rimWidth = 0.75,
                                 .rimTopAlpha = 0.38,
                                 .rimBottomAlpha = 0.38,
                                 .lightingLuminance = 0.8352941176470589,
                                 .topGlowHeight = 6.5,
                                 .topGlowAlpha = 0.15,
                                 .bottomGlowHeight = 6.5,
                                 .bottomGlowAlpha = 0.15,
                                 .glowFalloffValues = std::vector<double>{1.0, 0.35, 0.18, 0.08, 0.0},
                                 .seamWidth = 0.5,
                                 .seamAlpha = 0.075};
    // The dark one without its seam.
    DockEdgeLighting macOS27DarkVertical = [this] {
        // Works on a copy: the horizontal lighting keeps its seam, and a change to its other
        // numbers reaches the vertical one too.
        DockEdgeLighting lighting = macOS27Dark;
        lighting.seamWidth = 0;
        lighting.seamAlpha = 0;
        return lighting;
    }();
};

struct Presets {
    // Has to come before the presets, which copy their `edgeLighting` from it while they are being
    // built.
    Lightings lightings;
    // The factor 0.2 holds for a horizontal strip; `preset` puts 0.28 in its place for a vertical
    // one. With no limits set, a strip 60 points across gets a radius of 12, or 16.8 rounded to 17
    // when vertical.
    TamberlinParameters macOS15Light{.backdropScale = 0.25,
                                     .blurRadius = 30.0,
                                     .saturation = 1.8,
                                     .blurAtEnd = true,
                                     .brightness = std::nullopt,
                                     .luminanceAmount = std::nullopt,
                                     .luminanceValues = std::nullopt,
                                     .tintLuminance = 0.9497840784313726,
                                     .tintAlpha = 0.36365244,
                                     .edgeLighting = lightings.macOS15Light,
                                     .refraction = std::nullopt,
                                     .cornerRadiusFactor = 0.2,
                                     .minCornerRadius = std::nullopt,
                                     .maxCornerRadius = std::nullopt};
    // Differs from the light preset in saturation, tint and lighting only.
    TamberlinParameters macOS15Dark{.backdropScale = 0.25,
                                    .blurRadius = 30.0,
                                    .saturation = 1.6,
                                    .blurAtEnd = true,
                                    .brightness = std::nullopt,
                                    .luminanceAmount = std::nullopt,
                                    .luminanceValues = std::nullopt,
                                    .tintLuminance = 0.1804392445490196,
                                    .tintAlpha = 0.40592756,
                                    .edgeLighting = lightings.macOS15Dark,
                                    .refraction = std::nullopt,
                                    .cornerRadiusFactor = 0.2,
                                    .minCornerRadius = std::nullopt,
                                    .maxCornerRadius = std::nullopt};
    // The limits take over from the factor on thin and thick strips: 0.324 × 30 = 9.72 is raised
    // to 11, 0.324 × 60 = 19.44 rounds to 19, and 0.324 × 100 = 32.4 is lowered to 28.
    TamberlinParameters macOS26Light{.backdropScale = 0.25,
                                     .blurRadius = 30.0,
                                     .saturation = 1.45,
                                     .blurAtEnd = true,
                                     .brightness = std::nullopt,
                                     .luminanceAmount = std::nullopt,
                                     .luminanceValues = std::nullopt,
                                     .tintLuminance = 0.6588235294117647,
                                     .tintAlpha = 0.345,
                                     .edgeLighting = lightings.macOS26Light,
                                     .refraction = std::nullopt,
                                     .cornerRadiusFactor = 0.324,
                                     .minCornerRadius = 11.0,
                                     .maxCornerRadius = 28.0};
    // The corner numbers match the light preset's, so the shape stays the same when the appearance
    // changes.
    TamberlinParameters macOS26Dark{.backdropScale = 0.25,
                                    .blurRadius = 30.0,
                                    .saturation = 1.3,
                                    .blurAtEnd = true,
                                    .brightness = std::nullopt,
                                    .luminanceAmount = std::nullopt,
                                    .luminanceValues = std::nullopt,
                                    .tintLuminance = 0.23529411764705882,
                                    .tintAlpha = 0.282,
                                    .edgeLighting = lightings.macOS26Dark,
                                    .refraction = std::nullopt,
                                    .cornerRadiusFactor = 0.324,
                                    .minCornerRadius = 11.0,
                                    .maxCornerRadius = 28.0};
    // The blur radius and the refraction of macOS 27 follow the tint amount.
    TamberlinParameters macOS27Light{.backdropScale = 0.5,
                                     .blurRadius = 0.875,
                                     .saturation = 1.65,
                                     .blurAtEnd = true,
                                     .brightness = std::nullopt,
                                     .luminanceAmount = std::nullopt,
                                     .luminanceValues = std::nullopt,
                                     .tintLuminance = 0.596078431372549,
                                     .tintAlpha = 0.25,
                                     .edgeLighting = lightings.macOS27Light,
                                     .refraction = std::nullopt,
                                     .cornerRadiusFactor = 0.29,
                                     .minCornerRadius = std::nullopt,
                                     .maxCornerRadius = std::nullopt};
    // The one preset with a luminance curve; without either the amount or the values
    // `backdropFilters` would leave it out. A tint alpha of 0 makes the tint fully transparent,
    // whatever its luminance. The blur radius equals the table entry for a tint amount of 0.5, but
    // `preset` overwrites it in any case.
    TamberlinParameters macOS27Dark{.backdropScale = 0.5,
                                    .blurRadius = 0.875,
                                    .saturation = 2.2,
                                    .blurAtEnd = true,
                                    .brightness = std::nullopt,
                                    .luminanceAmount = 0.49743,
                                    .luminanceValues = std::vector<double>{0.09908, 0.34165, 0.39306, 0.37899},
                                    .tintLuminance = 0.0,
                                    .tintAlpha = 0.0,
                                    .edgeLighting = lightings.macOS27Dark,
                                    .refraction = std::nullopt,
                                    .cornerRadiusFactor = 0.29,
                                    .minCornerRadius = std::nullopt,
                                    .maxCornerRadius = std::nullopt};
};

// Being local to the function, the object is built on the first call and not during static
// initialization. The references returned below point into it and stay valid until it is destroyed
// at program exit.
const Presets& presets() {
    static const Presets stored;
    return stored;
}

} // namespace

const TamberlinParameters& storedTamberlinPreset(TamberlinVersion version, bool isDark) {
    const Presets& stored = presets();
    switch (version) {
    case TamberlinVersion::macOS15:
        return isDark ? stored.macOS15Dark : stored.macOS15Light;
    case TamberlinVersion::macOS26:
        return isDark ? stored.macOS26Dark : stored.macOS26Light;
    case TamberlinVersion::macOS27:
        break;
    }
    // Reached for macOS 27, and also for a value outside the enumerators.
    return isDark ? stored.macOS27Dark : stored.macOS27Light;
}

// Has no version parameter because only macOS 27 has lightings of its own for vertical strips.
const DockEdgeLighting& verticalTamberlinLighting(bool isDark) {
    const Lightings& lightings = presets().lightings;
    return isDark ? lightings.macOS27DarkVertical : lightings.macOS27LightVertical;
}

} // namespace zelmar
