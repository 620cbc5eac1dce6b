#include "palette_model/parts/palette_visibility_rules.h"

#include "palette_model/palette_model.h"
#include "store/zelmar_store.h"

namespace zelmar {

PaletteVisibilityRules::PaletteVisibilityRules(const PaletteModel& model, ZelmarStore& store,
                                               const PalettePresentation& presentation)
    : model_(model), store_(store), presentation_(presentation) {}

std::optional<GlobalSettings::FullScreenBehavior> PaletteVisibilityRules::fullScreenBehavior() const {
    if (!presentation_.fullScreenDisplayRecordIDs().contains(model_.displayRecordID())) {
        return std::nullopt;
    }
    return store_.global().fullScreenBehavior;
}

PaletteVisibility PaletteVisibilityRules::effectiveVisibility() const {
    if (presentation_.mode() == PalettePresentationMode::autoHidden ||
        fullScreenBehavior() == GlobalSettings::FullScreenBehavior::autoHide) {
        return PaletteVisibility::autoHide;
    }
    return model_.configuration().visibility;
}

bool PaletteVisibilityRules::isSuppressed() const {
    if (model_.configuration().hideDuringGameMode && model_.dockConflict().isGameModeActive()) {
        return true;
    }
    if (!model_.isEditing() && model_.activeDockConflictBehavior() == PaletteDockConflictBehavior::hide) {
        return true;
    }
    return fullScreenBehavior() == GlobalSettings::FullScreenBehavior::hide;
}

} // namespace zelmar
