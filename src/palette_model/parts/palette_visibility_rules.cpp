/*
 * Three queries read the model's state, the Dock-conflict part and the global settings anew on
 * every call, so nothing here needs invalidating. fullScreenBehavior feeds the other two: with no
 * full-screen space its empty result compares unequal to any behavior, and the ordinary rule
 * decides.
 */
#include "palette_model/parts/palette_visibility_rules.h"

#include "palette_model/palette_presentation.h"
#include "store/zelmar_store.h"

namespace zelmar {

PaletteVisibilityRules::PaletteVisibilityRules(const PaletteModelState& state, const DockConflictState& dockConflict,
                                               ZelmarStore& store, const PalettePresentation& presentation)
    : state_(state), dockConflict_(dockConflict), store_(store), presentation_(presentation) {}

std::optional<GlobalSettings::FullScreenBehavior> PaletteVisibilityRules::fullScreenBehavior() const {
    if (!presentation_.fullScreenDisplayRecordIDs().contains(state_.displayRecordID)) {
        return std::nullopt;
    }
    return store_.global().fullScreenBehavior;
}

PaletteVisibility PaletteVisibilityRules::effectiveVisibility() const {
    if (presentation_.mode() == PalettePresentationMode::autoHidden ||
        fullScreenBehavior() == GlobalSettings::FullScreenBehavior::autoHide) {
        return PaletteVisibility::autoHide;
    }
    return state_.configuration.get().visibility;
}

// Game Mode is tested before editing is looked at, so it suppresses the palette even in edit mode,
// as the full-screen rule does; only the Dock conflict is waived there.
bool PaletteVisibilityRules::isSuppressed() const {
    const PaletteConfiguration& configuration = state_.configuration.get();
    if (configuration.hideDuringGameMode && dockConflict_.isGameModeActive()) {
        return true;
    }
    if (!state_.isEditing() &&
        dockConflict_.activeDockConflictBehavior(configuration) == PaletteDockConflictBehavior::hide) {
        return true;
    }
    return fullScreenBehavior() == GlobalSettings::FullScreenBehavior::hide;
}

} // namespace zelmar
