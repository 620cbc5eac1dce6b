/*
 * Saves a resolved placement, reads the palette back from the store and brings its models into
 * line with what was stored. The save comes first so that the configuration read back includes it.
 * The models are left alone only when the save changed nothing and the model on that display
 * already shows the placement.
 */
#include "central/placement_synchronization.h"

#include <algorithm>

#include "foundation/logging/loggers.h"
#include "palette_model/palette_model.h"
#include "store/zelmar_store.h"

namespace zelmar {

namespace {

// Tells whether the model holds this placement for this resolution and, when a relative placement
// is given, that one too. Without a relative placement the first match is enough.
bool showsPlacement(const PaletteModel& model, const PaletteConfiguration& stored, const PalettePlacement& placement,
                    const std::optional<PaletteRelativePlacement>& relativePlacement, const PaletteInstanceID& instance,
                    const ResolutionKey& resolution) {
    const PaletteConfiguration& configuration = model.configuration();
    const auto held = configuration.placements.find(resolution);
    if (held == configuration.placements.end() || held->second != placement) {
        return false;
    }
    if (!relativePlacement) {
        return true;
    }
    std::optional<PaletteRelativePlacement> current;
    // The stored palette decides where the relative position lives: in the configuration itself
    // when position varies by display, otherwise in the shared position for this display. If no
    // shared position exists, `current` stays empty and the answer is no, so the models are
    // updated.
    if (stored.varyByDisplay.contains(PaletteDisplayAttribute::position)) {
        current = configuration.relativePlacement;
    } else if (const auto shared = configuration.sharedPositionForDisplay(instance.displayRecordID)) {
        current = shared->relativePlacement;
    }
    return current && *current == *relativePlacement;
}

} // namespace

void applyStoredConfiguration(PaletteModel& model, const PaletteConfiguration& stored) {
    PaletteConfiguration resolved = stored.resolvedForDisplay(model.displayRecordID());
    if (resolved == model.configuration()) {
        return;
    }
    // The flag must surround the assignment, since it is what marks the change as coming from the
    // store and not from an edit in the model.
    model.setIsApplyingExternalUpdate(true);
    model.setConfiguration(std::move(resolved));
    model.setIsApplyingExternalUpdate(false);
}

void synchronizeResolvedPlacement(ZelmarStore& store, const std::vector<std::shared_ptr<PaletteModel>>& models,
                                  const PalettePlacement& placement,
                                  const std::optional<PaletteRelativePlacement>& relativePlacement,
                                  const PaletteInstanceID& instance, const ResolutionKey& resolution) {
    const PlacementSaveOutcome outcome = store.savePalettePlacement(placement, relativePlacement, instance, resolution);
    const auto found = std::find_if(models.begin(), models.end(), [&](const auto& model) {
        // Both ids are compared because one palette can have a model on each of several displays.
        return model->id() == instance.paletteID && model->displayRecordID() == instance.displayRecordID;
    });
    const std::optional<PaletteConfiguration> stored = store.palette(instance.paletteID);
    // The save has already been made here, so only the update of the models is skipped.
    if (found == models.end() || !stored) {
        Loggers::windows.error("Could not synchronize resolved placement for palette %{public}s on display %{public}s",
                               instance.paletteID.uuidString(), instance.displayRecordID.uuidString());
        return;
    }
    // An unchanged save does not prove that the model agrees. If the store holds P and P is
    // resolved again while the model shows Q, the outcome is unchanged, yet the model must still
    // take P.
    if (outcome == PlacementSaveOutcome::unchanged &&
        showsPlacement(**found, *stored, placement, relativePlacement, instance, resolution)) {
        return;
    }
    // Every model of the palette carries the stored per-display configurations, so each one whose
    // resolved configuration changed takes it now, not at the next synchronization.
    for (const auto& model : models) {
        if (model->id() == instance.paletteID) {
            applyStoredConfiguration(*model, *stored);
        }
    }
}

} // namespace zelmar
