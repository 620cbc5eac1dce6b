#include "store/templates/appearance_preset_library.h"

#include "foundation/logging/loggers.h"
#include "model/placement/normalized_name.h"

#include <algorithm>

namespace zelmar {

std::optional<AppearancePreset> AppearancePresetLibrary::saveAppearancePreset(std::string_view name,
                                                                              const PaletteAppearance& appearance) {
    auto presets = presets_.get();
    const std::string normalized = normalizedName(name, kAppearancePresetNameLimit);
    if (normalized.empty() || AppearancePreset::nameValidationMessage(name, presets)) {
        Loggers::storage.error("Could not save appearance preset with invalid or conflicting name %{public}s", name);
        return std::nullopt;
    }
    AppearancePreset preset{Uuid::random(), normalized, appearance};
    presets.push_back(preset);
    presets_.setAlwaysNotify(std::move(presets));
    core_.markDirty({StoreDomain::appearancePresets});
    return preset;
}

bool AppearancePresetLibrary::removeAppearancePreset(const Uuid& presetID) {
    auto presets = presets_.get();
    const auto found = std::ranges::find(presets, presetID, &AppearancePreset::id);
    if (found == presets.end()) {
        return false;
    }
    presets.erase(found);
    presets_.setAlwaysNotify(std::move(presets));
    core_.markDirty({StoreDomain::appearancePresets});
    return true;
}

} // namespace zelmar
