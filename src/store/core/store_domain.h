#pragma once

// The units of dirty tracking and persistence of the settings store, each stored under one
// top-level key of the application's defaults.

#include <array>
#include <set>
#include <string_view>

namespace zelmar {

enum class StoreDomain { global, displays, palettes, appearancePresets, paletteTemplates, itemCustomizations };
using StoreDomainSet = std::set<StoreDomain>;

// In declaration order.
inline constexpr std::array<StoreDomain, 6> allStoreDomains{
    StoreDomain::global,           StoreDomain::displays,
    StoreDomain::palettes,         StoreDomain::appearancePresets,
    StoreDomain::paletteTemplates, StoreDomain::itemCustomizations};

// The order in which domains written together are written.
inline constexpr std::array<StoreDomain, 6> storeWriteOrder{
    StoreDomain::global,   StoreDomain::displays,          StoreDomain::itemCustomizations,
    StoreDomain::palettes, StoreDomain::appearancePresets, StoreDomain::paletteTemplates};

// The domain's top-level key in the defaults.
std::string_view storeDomainKey(StoreDomain domain);

} // namespace zelmar
