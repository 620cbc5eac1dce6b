#pragma once

// PaletteMaterial: the background material of a palette, stored as its case name. The groups
// (Liquid Glass kinds, Dock-like kinds) decide contrast and drawing rules elsewhere.

#include <array>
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

struct PaletteMaterialTitle {
    PaletteMaterial material;
    const char* title;
};

// The materials as the menus list them, group by group (a divider stands between groups): the
// Dock kinds, "Match System" alone, the plain materials, the glass kinds.
inline constexpr PaletteMaterialTitle kDockMaterialTitles[] = {{PaletteMaterial::dock, "Dock"},
                                                               {PaletteMaterial::dockMacOS27, "Dock (macOS 27)"},
                                                               {PaletteMaterial::dockMacOS26, "Dock (macOS 26)"},
                                                               {PaletteMaterial::dockMacOS15, "Dock (macOS 15)"}};
inline constexpr PaletteMaterialTitle kSystemMaterialTitles[] = {{PaletteMaterial::matchSystem, "Match System"}};
inline constexpr PaletteMaterialTitle kPlainMaterialTitles[] = {{PaletteMaterial::light, "Light"},
                                                                {PaletteMaterial::mediumLight, "Medium Light"},
                                                                {PaletteMaterial::dark, "Dark"},
                                                                {PaletteMaterial::ultraDark, "Ultra-Dark"},
                                                                {PaletteMaterial::clear, "Clear"}};
inline constexpr PaletteMaterialTitle kGlassMaterialTitles[] = {{PaletteMaterial::glass, "Glass"},
                                                                {PaletteMaterial::glassClear, "Glass (Clear)"},
                                                                {PaletteMaterial::glassTinted, "Glass (Tinted)"}};
inline constexpr std::array<std::span<const PaletteMaterialTitle>, 4> kPaletteMaterialMenuGroups{
    kDockMaterialTitles, kSystemMaterialTitles, kPlainMaterialTitles, kGlassMaterialTitles};

} // namespace zelmar
