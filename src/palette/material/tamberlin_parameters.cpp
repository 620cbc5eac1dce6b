/*
 * Works out the material's values and the filters that carry them out. `preset` copies a stored
 * preset and alters the copy for the orientation and, on macOS 27, for the tint amount. The corner
 * radius, the tint colour and the backdrop filters are then derived from the fields of that one
 * object.
 */
#include "palette/material/tamberlin_parameters.h"

#include "palette/material/ca_private_support.h"
#include "palette/material/tamberlin_presets.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zelmar {
namespace {

// The macOS 27 blur radius and refraction amount at the tint amounts 0, 0.25, 0.5, 0.75 and 1.
constexpr std::array<double, 5> kLiquidGlassBlurRadii = {0.0, 0.4, 0.875, 1.75, 7.6};
// Must stay as long as the blur table, since one index and one fraction serve both.
constexpr std::array<double, 5> kLiquidGlassRefractionAmounts = {-0.35, -0.35, -0.35, -0.32, -0.05};
constexpr double kLiquidGlassRefractionHeight = 13.0;
constexpr double kLiquidGlassBackdropScale = 0.5;
constexpr double kMacOS15VerticalCornerRadiusFactor = 0.28;

std::string_view key(DockRefraction::CodingKeys codingKey) {
    return rawValue(codingKey);
}

} // namespace

DockRefraction DockRefraction::decode(KeyedDecoder& decoder) {
    return {decoder.decode<double>(key(CodingKeys::amount)), decoder.decode<double>(key(CodingKeys::height))};
}

void DockRefraction::encode(KeyedEncoder& encoder) const {
    encoder.encode(key(CodingKeys::amount), amount);
    encoder.encode(key(CodingKeys::height), height);
}

TamberlinParameters TamberlinParameters::preset(TamberlinVersion version, TamberlinOrientation orientation,
                                                double liquidGlassTintAmount, std::optional<Appearance> bestMatch) {
    // No match compares unequal to `darkAqua` and so selects the light values.
    return preset(version, orientation, liquidGlassTintAmount, bestMatch == Appearance::darkAqua);
}

TamberlinParameters TamberlinParameters::preset(TamberlinVersion version, TamberlinOrientation orientation,
                                                double liquidGlassTintAmount, bool isDark) {
    // A copy, so the changes below leave the stored preset as it was.
    TamberlinParameters parameters = storedTamberlinPreset(version, isDark);
    const bool vertical = orientation == TamberlinOrientation::vertical;
    switch (version) {
    case TamberlinVersion::macOS26:
        return parameters;
    case TamberlinVersion::macOS15:
        if (vertical) {
            parameters.cornerRadiusFactor = kMacOS15VerticalCornerRadiusFactor;
        }
        return parameters;
    case TamberlinVersion::macOS27:
        break;
    }
    // The step is the position in the tables, 0 to 4. NaN and both infinities keep the middle
    // entry, the same as an amount of 0.5.
    double step = 2;
    if (std::isfinite(liquidGlassTintAmount)) {
        step = liquidGlassTintAmount < 0 ? 0 : std::min(liquidGlassTintAmount, 1.0) * 4;
    }
    // Capped at 3 because `interpolate` also reads the next entry: amount 1 gives step 4, index 3
    // and fraction 1, which lands on the last entry. Amount 0.6 gives step 2.4, index 2 and
    // fraction 0.4, so the blur radius is 0.875 + 0.875 × 0.4 = 1.225.
    const auto index = static_cast<std::size_t>(std::min(std::floor(step), 3.0));
    const double fraction = step - static_cast<double>(index);
    const auto interpolate = [&](const std::array<double, 5>& table) {
        return table[index] + (table[index + 1] - table[index]) * fraction;
    };
    // Replaces the stored radius; the refraction is filled in here alone, as the stored presets
    // have none.
    parameters.blurRadius = interpolate(kLiquidGlassBlurRadii);
    parameters.refraction = DockRefraction{interpolate(kLiquidGlassRefractionAmounts), kLiquidGlassRefractionHeight};
    parameters.backdropScale = kLiquidGlassBackdropScale;
    if (vertical) {
        parameters.edgeLighting = verticalTamberlinLighting(isDark);
    }
    return parameters;
}

double TamberlinParameters::cornerRadius(Size size) const {
    double radius = std::min(size.width, size.height) * cornerRadiusFactor;
    // The minimum is applied before the maximum, so the maximum wins if the two ever cross.
    if (minCornerRadius && radius <= *minCornerRadius) {
        radius = *minCornerRadius;
    }
    if (maxCornerRadius) {
        radius = std::min(*maxCornerRadius, radius);
    }
    return std::round(radius);
}

Color TamberlinParameters::tintColor() const {
    return {tintLuminance, tintLuminance, tintLuminance, tintAlpha};
}

std::vector<std::shared_ptr<platform::CAFilterObject>>
TamberlinParameters::backdropFilters(const CAPrivateSupport& support, bool includesBlur) const {
    std::vector<std::shared_ptr<platform::CAFilterObject>> filters;
    const auto add = [&](std::string_view type, auto configure) {
        // A filter that could not be made is skipped before `configure` would dereference it.
        if (std::shared_ptr<platform::CAFilterObject> filter = support.makeFilter(type)) {
            configure(*filter);
            filters.push_back(std::move(filter));
        }
    };
    add("colorSaturate", [&](platform::CAFilterObject& filter) { filter.setValue("inputAmount", saturation); });
    // Tests whether a value is present, not whether it is nonzero: a brightness of 0 still adds a
    // filter.
    if (brightness) {
        add("colorBrightness", [&](platform::CAFilterObject& filter) { filter.setValue("inputAmount", *brightness); });
    }
    if (luminanceAmount && luminanceValues) {
        add("luminanceCurveMap", [&](platform::CAFilterObject& filter) {
            filter.setValue("inputAmount", *luminanceAmount);
            filter.setValue("inputValues", *luminanceValues);
        });
    }
    if (includesBlur) {
        std::shared_ptr<platform::CAFilterObject> blur = support.makeFilter("gaussianBlur");
        if (blur) {
            blur->setValue("inputRadius", blurRadius);
            blur->setValue("inputNormalizeEdges", true);
            // Placed last of all so that "first" and "last" refer to the finished list. The macOS
            // 27 dark preset yields saturation, luminance curve, blur.
            filters.insert(blurAtEnd ? filters.end() : filters.begin(), std::move(blur));
        }
    }
    return filters;
}

} // namespace zelmar
