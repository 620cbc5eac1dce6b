/*
 * Finds which preset an appearance matches and turns a chosen preset into a write to the palette.
 * of() takes a snapshot of the saved presets and the Dock appearance, selection() and
 * destination() both read that snapshot, and applyAppearancePresetDestination() writes the
 * outcome.
 */
#include "editor/sections/appearance/appearance_preset_choice.h"

#include "palette_model/palette_model.h"

#include <algorithm>

namespace zelmar::editor {

AppearancePresetChoices AppearancePresetChoices::of(std::vector<AppearancePreset> presets,
                                                    double estimatedDockTileSize) {
    std::sort(presets.begin(), presets.end(), AppearancePreset::displayOrder);
    return {std::move(presets), PaletteAppearance::dockPreset(estimatedDockTileSize)};
}

AppearancePresetSelection AppearancePresetChoices::selection(const PaletteAppearance& appearance) const {
    return AppearancePresetSelection::matching(appearance, PaletteAppearance::defaultPreset(),
                                               PaletteAppearance::appSwitcherPreset(), dockAppearance, presets);
}

std::optional<AppearancePresetDestination>
AppearancePresetChoices::destination(const AppearancePresetSelection& selection) const {
    switch (selection.kind()) {
    case AppearancePresetSelection::Kind::defaultAppearancePreset:
        return AppearancePresetDestination{"Default", PaletteAppearance::defaultPreset(), true};
    case AppearancePresetSelection::Kind::appSwitcherAppearancePreset:
        return AppearancePresetDestination{"App Switcher", PaletteAppearance::appSwitcherPreset(), true};
    case AppearancePresetSelection::Kind::dockAppearancePreset:
        return AppearancePresetDestination{"Dock", dockAppearance, true};
    case AppearancePresetSelection::Kind::savedAppearancePreset:
        // A selection carries only an identifier, so the name and appearance are looked up here.
        // An identifier missing from the snapshot gives nothing.
        for (const AppearancePreset& preset : presets) {
            if (preset.id == selection.presetID()) {
                return AppearancePresetDestination{preset.name, preset.appearance, false};
            }
        }
        return std::nullopt;
    case AppearancePresetSelection::Kind::customAppearance:
        return std::nullopt;
    }
    // Reached only if the kind holds a value that no case names.
    return std::nullopt;
}

void applyAppearancePresetDestination(PaletteModel& palette, const AppearancePresetDestination& destination) {
    PaletteConfiguration configuration = palette.configuration();
    // Read before the next line replaces the whole appearance, after which the palette's own size
    // would be lost. A palette at 48 stays at 48 under a built-in, but takes 96 from a saved
    // preset that holds 96.
    const double currentIconSize = configuration.appearance.iconSize;
    configuration.appearance = destination.appearance;
    if (destination.preservesIconSize) {
        configuration.appearance.iconSize = PaletteAppearance::iconSizeRange(currentIconSize);
    }
    palette.setConfiguration(std::move(configuration));
}

} // namespace zelmar::editor
