#pragma once

// IconComposerVariant: one rendered variant of an Icon Composer icon, an appearance with a tint
// exactly for the two tinted appearances. `allVariants()` is the fixed list of the 20 variants in
// the order render sets are read, validated and carried in template files; `renderingFileName`
// names the PNG file of a variant in a render set folder. Appearances and tints are stored by the
// names of their raw-value tables.

#include "foundation/coding/raw_value.h"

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

struct IconComposerVariant {
    IconComposerAppearance appearance = IconComposerAppearance::defaultAppearance;
    std::optional<IconComposerTint> tint;

    bool operator==(const IconComposerVariant&) const = default;

    static bool isTinted(IconComposerAppearance appearance);
    // Built once, on first use.
    static const std::vector<IconComposerVariant>& allVariants();

    std::string renderingFileName() const;
};

} // namespace zelmar
