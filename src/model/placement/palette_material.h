#pragma once

// PaletteMaterial: the background material of a palette, stored as its case name. The groups
// (Liquid Glass kinds, Dock-like kinds) decide contrast and drawing rules elsewhere.

#include <span>

#include "foundation/coding/raw_value.h"
#include "model/placement/tamberlin_version.h"

namespace zelmar {

enum class PaletteMaterial {
    matchSystem,
    light,
    mediumLight,
    dark,
    ultraDark,
    clear,
    dock,
    dockMacOS27,
    dockMacOS26,
    dockMacOS15,
    glass,
    glassClear,
    glassTinted
};

inline constexpr RawValueCase<PaletteMaterial> kPaletteMaterialRawValues[] = {
    {PaletteMaterial::matchSystem, "matchSystem"},
    {PaletteMaterial::light, "light"},
    {PaletteMaterial::mediumLight, "mediumLight"},
    {PaletteMaterial::dark, "dark"},
    {PaletteMaterial::ultraDark, "ultraDark"},
    {PaletteMaterial::clear, "clear"},
    {PaletteMaterial::dock, "dock"},
    {PaletteMaterial::dockMacOS27, "dockMacOS27"},
    {PaletteMaterial::dockMacOS26, "dockMacOS26"},
    {PaletteMaterial::dockMacOS15, "dockMacOS15"},
    {PaletteMaterial::glass, "glass"},
    {PaletteMaterial::glassClear, "glassClear"},
    {PaletteMaterial::glassTinted, "glassTinted"}};

constexpr std::span<const RawValueCase<PaletteMaterial>> rawValueTable(PaletteMaterial) {
    return kPaletteMaterialRawValues;
}

constexpr bool isGlass(PaletteMaterial material) {
    return material == PaletteMaterial::glass || material == PaletteMaterial::glassClear ||
           material == PaletteMaterial::glassTinted;
}

constexpr bool isDockKind(PaletteMaterial material) {
    return material == PaletteMaterial::dock || material == PaletteMaterial::dockMacOS27 ||
           material == PaletteMaterial::dockMacOS26 || material == PaletteMaterial::dockMacOS15;
}

// Whether the material takes the system's glass tint (so the editor offers its override); `dock`
// follows the running system's generation, `current`.
constexpr bool usesLiquidGlassTint(PaletteMaterial material, TamberlinVersion current) {
    return material == PaletteMaterial::dockMacOS27 ||
           (material == PaletteMaterial::dock && current == TamberlinVersion::macOS27);
}

} // namespace zelmar
