#pragma once

// The per-display values of a palette.
//
// - PaletteDisplayAttribute: the six groups of values a palette may let vary by display.
// - PaletteDisplayField: the fifteen single values, in declaration order; each belongs to one
//   attribute (`attribute(field)`).
// - PaletteDisplaySettings: one complete set of the fifteen values.
//
// The stored form of PaletteDisplaySettings is strict for its required values (a missing or bad
// one fails the record) and lenient for the two auto-hide timings (decodeAutoHideTiming) and the
// Liquid Glass override flag and amount (false and 0.5 when absent or unreadable, a read amount is
// used unchanged). The tint colour is written only when present. Equality compares every field,
// reals numerically (a NaN equals nothing), the tint by its archived bytes.

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <span>

#include "foundation/coding/keyed_decoder.h"
#include "foundation/coding/keyed_encoder.h"
#include "foundation/color/codable_color.h"
#include "model/placement/palette_enumerations.h"
#include "model/placement/palette_material.h"
#include "model/placement/palette_position_settings.h"

namespace zelmar {

enum class PaletteDisplayAttribute { position, anchor, size, visibility, layer, material };

inline constexpr RawValueCase<PaletteDisplayAttribute> kPaletteDisplayAttributeRawValues[] = {
    {PaletteDisplayAttribute::position, "position"}, {PaletteDisplayAttribute::anchor, "anchor"},
    {PaletteDisplayAttribute::size, "size"},         {PaletteDisplayAttribute::visibility, "visibility"},
    {PaletteDisplayAttribute::layer, "layer"},       {PaletteDisplayAttribute::material, "material"}};
constexpr std::span<const RawValueCase<PaletteDisplayAttribute>> rawValueTable(PaletteDisplayAttribute) {
    return kPaletteDisplayAttributeRawValues;
}

using PaletteDisplayAttributes = std::set<PaletteDisplayAttribute>;

// What a new palette varies by display, and what a palette without a readable set varies.
inline const PaletteDisplayAttributes& defaultVaryingAttributes() {
    static const PaletteDisplayAttributes attributes{PaletteDisplayAttribute::position, PaletteDisplayAttribute::anchor,
                                                     PaletteDisplayAttribute::size};
    return attributes;
}

enum class PaletteDisplayField {
    position,
    anchor,
    iconSize,
    iconPadding,
    iconSpacing,
    endPaddingPercent,
    paddingAndSpacingTrackIconSize,
    visibility,
    autoHideDelayMilliseconds,
    autoHideAnimationMilliseconds,
    layer,
    material,
    glassTintColor,
    liquidGlassOverrideEnabled,
    liquidGlassOverrideAmount
};

inline constexpr RawValueCase<PaletteDisplayField> kPaletteDisplayFieldRawValues[] = {
    {PaletteDisplayField::position, "position"},
    {PaletteDisplayField::anchor, "anchor"},
    {PaletteDisplayField::iconSize, "iconSize"},
    {PaletteDisplayField::iconPadding, "iconPadding"},
    {PaletteDisplayField::iconSpacing, "iconSpacing"},
    {PaletteDisplayField::endPaddingPercent, "endPaddingPercent"},
    {PaletteDisplayField::paddingAndSpacingTrackIconSize, "paddingAndSpacingTrackIconSize"},
    {PaletteDisplayField::visibility, "visibility"},
    {PaletteDisplayField::autoHideDelayMilliseconds, "autoHideDelayMilliseconds"},
    {PaletteDisplayField::autoHideAnimationMilliseconds, "autoHideAnimationMilliseconds"},
    {PaletteDisplayField::layer, "layer"},
    {PaletteDisplayField::material, "material"},
    {PaletteDisplayField::glassTintColor, "glassTintColor"},
    {PaletteDisplayField::liquidGlassOverrideEnabled, "liquidGlassOverrideEnabled"},
    {PaletteDisplayField::liquidGlassOverrideAmount, "liquidGlassOverrideAmount"}};
constexpr std::span<const RawValueCase<PaletteDisplayField>> rawValueTable(PaletteDisplayField) {
    return kPaletteDisplayFieldRawValues;
}

PaletteDisplayAttribute attribute(PaletteDisplayField field);

using PaletteDisplayFields = std::set<PaletteDisplayField>;

struct PaletteDisplayConfiguration;

struct PaletteDisplaySettings {
    PalettePositionSettings position;
    PaletteGrowthAnchor anchor = PaletteGrowthAnchor::center;
    double iconSize = 64;
    double iconPadding = 8;
    double iconSpacing = 0;
    double endPaddingPercent = 20;
    bool paddingAndSpacingTrackIconSize = true;
    PaletteVisibility visibility = PaletteVisibility::show;
    std::int64_t autoHideDelayMilliseconds = 0;
    std::int64_t autoHideAnimationMilliseconds = 0;
    PaletteLayer layer = PaletteLayer::floating;
    PaletteMaterial material = PaletteMaterial::matchSystem;
    std::optional<CodableColor> glassTintColor;
    bool liquidGlassOverrideEnabled = false;
    double liquidGlassOverrideAmount = 0.5;

    // These values with the overrides of `configuration` that apply: the fields it lists whose
    // attribute is in `varying` (the position whole, auto-hide timings no lower than 0).
    PaletteDisplaySettings applyingOverrides(const PaletteDisplayConfiguration& configuration,
                                             const PaletteDisplayAttributes& varying) const;
    // Whether `field` differs between these values and `other`; reals differ unless equal (a NaN
    // always differs), the tint by presence and then by archived bytes.
    bool differs(PaletteDisplayField field, const PaletteDisplaySettings& other) const;
    // Copies `field` from `source`; auto-hide timings below 0 become 0.
    void copyField(PaletteDisplayField field, const PaletteDisplaySettings& source);

    static PaletteDisplaySettings decode(KeyedDecoder& decoder);
    void encode(KeyedEncoder& encoder) const;
    bool operator==(const PaletteDisplaySettings&) const = default;
};

} // namespace zelmar
