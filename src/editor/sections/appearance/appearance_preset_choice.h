#pragma once

// The "Appearance Preset" picker's model: the saved presets in display order, the three built-in
// appearances (the Dock's for the simulated Dock's tile size), which one the palette's appearance
// is, where a choice leads, and applying it. Pure apart from `apply`, which makes one write of the
// palette's configuration. Main thread only.

#include "model/palettes/appearance_preset.h"

#include <optional>
#include <vector>

namespace zelmar {
class PaletteModel;
}

namespace zelmar::editor {

struct AppearancePresetChoices {
    std::vector<AppearancePreset> presets;
    PaletteAppearance dockAppearance;

    static AppearancePresetChoices of(std::vector<AppearancePreset> presets, double estimatedDockTileSize);
    AppearancePresetSelection selection(const PaletteAppearance& appearance) const;
    // Where choosing `selection` leads: the built-ins keep the palette's icon size; a saved preset
    // brings its own; "Custom" and a preset no longer saved lead nowhere.
    std::optional<AppearancePresetDestination> destination(const AppearancePresetSelection& selection) const;
};

// The destination's appearance in one write; a kept icon size is clamped to 16...256 (64 when it
// is not finite).
void applyAppearancePresetDestination(PaletteModel& palette, const AppearancePresetDestination& destination);

} // namespace zelmar::editor
