/*
 * Moves the palettes of a display between no edit mode, plain and quick, and answers from the same
 * state whether the editor has to be asked for. Nothing is remembered here: each call reads the
 * modes afresh from the palette models and changes them through setEditingMode. The two ways to
 * begin treat the other palettes alike, clearing just the mode that is about to start, so a plain
 * and a quick palette can stand side by side on one display.
 */
#include "central/requests/edit_modes.h"

#include "central/zelmar_model.h"

namespace zelmar {

namespace {

bool isPlain(const PaletteModel& palette) {
    return palette.editingMode() && palette.editingMode()->kind == EditingMode::Kind::plain;
}

bool isQuick(const PaletteModel& palette) {
    return palette.editingMode() && palette.editingMode()->kind == EditingMode::Kind::quick;
}

} // namespace

void EditModes::beginEditingPalette(ZelmarModel& model, PaletteModel& palette) {
    const Uuid paletteID = palette.id();
    // The palette is matched by identifier in its display's list, so one missing from that list
    // gets no mode, while the others still lose their plain one.
    for (const std::shared_ptr<PaletteModel>& other : model.paletteModelsOnDisplay(palette.displayRecordID())) {
        if (other->id() == paletteID) {
            // Assigned also when already plain: the palette's edit-mode reaction runs either way.
            other->setEditingMode(EditingMode::plain());
        } else if (isPlain(*other)) {
            other->setEditingMode(std::nullopt);
        }
    }
}

void EditModes::beginQuickEditingPalette(ZelmarModel& model, const Uuid& paletteID,
                                         const std::optional<Uuid>& displayRecordID, QuickEditMode mode) {
    const std::shared_ptr<PaletteModel> palette = model.paletteModel(paletteID, displayRecordID);
    if (!palette || palette->editingMode()) {
        return;
    }
    // displayRecordID may be empty, so the neighbours are looked up by the display of the palette
    // that was found.
    for (const std::shared_ptr<PaletteModel>& other : model.paletteModelsOnDisplay(palette->displayRecordID())) {
        if (isQuick(*other)) {
            other->setEditingMode(std::nullopt);
        }
    }
    // Asked again after the loop: a mode the palette gained while the others were being ended is
    // kept, not overwritten.
    if (!palette->editingMode()) {
        palette->setEditingMode(EditingMode::quick(mode));
    }
}

void EditModes::endPlainEditing(ZelmarModel& model) {
    // A copy: leaving edit mode may republish the models.
    const std::vector<std::shared_ptr<PaletteModel>> palettes = model.paletteModels();
    for (const std::shared_ptr<PaletteModel>& palette : palettes) {
        if (isPlain(*palette)) {
            palette->setEditingMode(std::nullopt);
        }
    }
}

bool EditModes::switchEditorToPalette(ZelmarModel& model, const Uuid& paletteID,
                                      const std::optional<Uuid>& displayRecordID) {
    const std::shared_ptr<PaletteModel> palette = model.paletteModel(paletteID, displayRecordID);
    if (!palette || palette->editingMode()) {
        return false;
    }
    for (const std::shared_ptr<PaletteModel>& other : model.paletteModelsOnDisplay(palette->displayRecordID())) {
        // With A plain and B in no mode, switching to B asks for the editor; with A merely in
        // quick mode the answer is false.
        if (other->id() != paletteID && isPlain(*other)) {
            model.requestEditPalette(paletteID, palette->displayRecordID());
            return true;
        }
    }
    return false;
}

EditModes::FirstLaunchReadiness EditModes::firstLaunchReadiness(const ZelmarModel& model,
                                                                const PaletteInstanceID& instance) {
    const std::shared_ptr<PaletteModel> palette = model.paletteModel(instance.paletteID, instance.displayRecordID);
    // Comes before the readiness test, so a palette that lost its edit mode gives up even when it
    // has items.
    if (!palette || !palette->editingMode()) {
        return FirstLaunchReadiness::giveUp;
    }
    if (palette->requests().showsFirstLaunchPopover() && palette->configuration().items.empty() &&
        palette->displayedPresentationItems().empty()) {
        return FirstLaunchReadiness::notYet;
    }
    return FirstLaunchReadiness::ready;
}

} // namespace zelmar
