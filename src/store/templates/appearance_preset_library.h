#pragma once

// AppearancePresetLibrary: saving and removing appearance presets.
//
// Names are kept trimmed; a name that is blank or fails the preset name validation (too long,
// reserved, or taken by another preset) is refused with a log line and changes nothing. Changes go out with
// the coalesced write. Main thread only; the core must outlive this object.

#include "model/palettes/appearance_preset.h"
#include "store/core/store_core.h"

#include <optional>
#include <string_view>

namespace zelmar {

class AppearancePresetLibrary {
public:
    explicit AppearancePresetLibrary(StoreCore& core) : core_(core), presets_(core.domains().appearancePresets) {}

    std::optional<AppearancePreset> saveAppearancePreset(std::string_view name, const PaletteAppearance& appearance);
    // False when no preset has the id.
    bool removeAppearancePreset(const Uuid& presetID);

private:
    StoreCore& core_;
    Observed<std::vector<AppearancePreset>>& presets_;
};

} // namespace zelmar
