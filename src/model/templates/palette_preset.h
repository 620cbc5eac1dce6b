#pragma once

// PalettePreset: the five built-in recipes for a new palette (Empty, App Switcher, Dock, and the
// two Dock variants that copy or replace the macOS Dock). Constants, never stored.
//
// A preset names the new palette's title in the picker, the name the palette starts from, the
// location it prefers, the built-in appearance it receives, and `configurationChanges`, which sets
// every behaviour field of a fresh configuration (leaving its identity, name, display and saved
// claim data alone). The palette creator runs the changes, then gives the configuration
// `appearance(...)`. Each preset is built once on first use (thread-safe) and shared; `all()`
// lists the five in picker order.

#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "foundation/coding/raw_value.h"
#include "model/palettes/palette_configuration.h"
#include "model/placement/palette_enumerations.h"

namespace zelmar {

struct PalettePreset {
    enum class ID { empty, appSwitcher, dock, dockCopyFromMacOS, dockReplaceMacOSDock };
    enum class AppliedAppearancePreset {
        configuredAppearance,
        defaultAppearancePreset,
        appSwitcherAppearancePreset,
        dockAppearancePreset
    };

    ID id;
    // English texts; they are also the keys of their translations.
    std::string_view name;
    std::string_view defaultPaletteName;
    PreferredPaletteLocation preferredLocation;
    AppliedAppearancePreset appearancePreset;
    std::function<void(PaletteConfiguration&)> configurationChanges;

    // The appearance a palette made from this preset receives after the changes ran: `configured`,
    // or the built-in appearance the preset names (the Dock one sized from the Dock's tiles).
    PaletteAppearance appearance(const PaletteAppearance& configured, double dockTileSize) const;

    static const PalettePreset& empty();
    static const PalettePreset& appSwitcher();
    static const PalettePreset& dock();
    static const PalettePreset& dockCopyFromMacOS();
    static const PalettePreset& dockReplaceMacOSDock();
    static std::vector<PalettePreset> all();
};

inline constexpr RawValueCase<PalettePreset::ID> kPalettePresetIDRawValues[] = {
    {PalettePreset::ID::empty, "empty"},
    {PalettePreset::ID::appSwitcher, "appSwitcher"},
    {PalettePreset::ID::dock, "dock"},
    {PalettePreset::ID::dockCopyFromMacOS, "dockCopyFromMacOS"},
    {PalettePreset::ID::dockReplaceMacOSDock, "dockReplaceMacOSDock"}};
constexpr std::span<const RawValueCase<PalettePreset::ID>> rawValueTable(PalettePreset::ID) {
    return kPalettePresetIDRawValues;
}

} // namespace zelmar
