#pragma once

// IconComposerVariant: one rendered variant of an Icon Composer icon, an appearance with a tint
// exactly for the two tinted appearances. `allVariants()` is the fixed list of the 20 variants in
// the order render sets are read, validated and carried in template files; `renderingFileName`
// names the PNG file of a variant in a render set folder; `renditionArguments` selects it in the
// exporter's command line. Appearances and tints are stored by the names of their raw-value tables;
// a tint also has the system's own number for it (2…9), by which the system reports its tint.

#include "foundation/coding/raw_value.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar {

enum class IconComposerAppearance { defaultAppearance, dark, clearLight, clearDark, tintedLight, tintedDark };

enum class IconComposerTint { blue, purple, pink, red, orange, yellow, green, graphite };

inline constexpr RawValueCase<IconComposerAppearance> kIconComposerAppearanceRawValues[] = {
    {IconComposerAppearance::defaultAppearance, "Default"}, {IconComposerAppearance::dark, "Dark"},
    {IconComposerAppearance::clearLight, "ClearLight"},     {IconComposerAppearance::clearDark, "ClearDark"},
    {IconComposerAppearance::tintedLight, "TintedLight"},   {IconComposerAppearance::tintedDark, "TintedDark"},
};
constexpr std::span<const RawValueCase<IconComposerAppearance>> rawValueTable(IconComposerAppearance) {
    return kIconComposerAppearanceRawValues;
}

inline constexpr RawValueCase<IconComposerTint> kIconComposerTintRawValues[] = {
    {IconComposerTint::blue, "Blue"},   {IconComposerTint::purple, "Purple"},     {IconComposerTint::pink, "Pink"},
    {IconComposerTint::red, "Red"},     {IconComposerTint::orange, "Orange"},     {IconComposerTint::yellow, "Yellow"},
    {IconComposerTint::green, "Green"}, {IconComposerTint::graphite, "Graphite"},
};
constexpr std::span<const RawValueCase<IconComposerTint>> rawValueTable(IconComposerTint) {
    return kIconComposerTintRawValues;
}

// The system's number for a tint, and the tint of a number: exactly 2…9, nothing otherwise.
int rawNumber(IconComposerTint tint);
std::optional<IconComposerTint> iconComposerTint(std::int64_t rawNumber);
// The colour value the exporter takes for the tint ("--tint-color").
double tintColorValue(IconComposerTint tint);
// The tint a system colour (sRGB components, nominally 0…1) stands for: blue for a non-finite
// component, graphite for a grey (a spread of at most 0.08 after clamping), else the nearest
// reference colour, the earlier tint winning a tie.
IconComposerTint nearestIconComposerTint(double red, double green, double blue);

struct IconComposerVariant {
    IconComposerAppearance appearance = IconComposerAppearance::defaultAppearance;
    std::optional<IconComposerTint> tint;

    bool operator==(const IconComposerVariant&) const = default;

    static bool isTinted(IconComposerAppearance appearance);
    // Built once, on first use.
    static const std::vector<IconComposerVariant>& allVariants();

    std::string renderingFileName() const;
    // "--rendition" and the appearance's raw value, then for a tint "--tint-color", its colour
    // value as the shortest text that reads back to it, "--tint-strength" and "1".
    std::vector<std::string> renditionArguments() const;

    // The variant of the system's icon appearance theme number (absent, 0 or outside 1…8 follow
    // the light or dark appearance); the tinted ones carry `tint`, or blue without one.
    static IconComposerVariant fromSystemTheme(std::optional<std::int64_t> theme, bool isDark,
                                               std::optional<IconComposerTint> tint);
};

} // namespace zelmar
