/*
 * Carries out two edits of pinned items across the item store and the palette models. Both look up
 * the palette model for the given display first, but only `keepRunningApplication` depends on
 * finding one; `removeItem` merely takes the placement from it.
 */
#include "central/requests/pinned_item_edits.h"

#include "central/requests/item_editing.h"
#include "central/zelmar_model.h"

namespace zelmar {

void PinnedItemEdits::removeItem(ZelmarModel& model, const Uuid& itemID, const Uuid& paletteID,
                                 const std::optional<Uuid>& displayRecordID) {
    model.clearMountAttemptFailure(itemID);
    // Stays empty without a palette model; the removal then runs without a placement.
    std::optional<PaletteContentPlacement> placement;
    if (const std::shared_ptr<PaletteModel> palette = model.paletteModel(paletteID, displayRecordID)) {
        placement = palette->makeContentPlacement();
    }
    if (ItemEditing* editing = model.itemEditing()) {
        editing->removeItem(itemID, paletteID, placement);
    }
    model.synchronizePaletteModels(true, false);
    model.refreshPaletteItems(paletteID, ZelmarModel::ModelHold::strongly);
}

void PinnedItemEdits::keepRunningApplication(ZelmarModel& model, const RunningApplicationDescriptor& application,
                                             const Uuid& paletteID, const std::optional<Uuid>& displayRecordID) {
    const std::shared_ptr<PaletteModel> palette = model.paletteModel(paletteID, displayRecordID);
    ItemEditing* editing = model.itemEditing();
    if (!palette || !application.bundleURL || !palette->canKeepRunningApplication(application) || !editing) {
        return;
    }
    std::optional<PaletteItem> item = editing->makeItem(*application.bundleURL);
    if (!item) {
        palette->requests().setKeepRunningApplicationFailure(
            KeepRunningApplicationFailure{Uuid::random(), application.localizedName});
        return;
    }
    // Set whatever kind `makeItem` derived from the bundle's file, so that the kept item is an
    // application item.
    item->kind = PaletteItemKind::app;
    editing->cancelResolution(paletteID);
    // Read before the keep call, so that the decision below rests on the state the palette had
    // before the item was added.
    const bool hadCompletedInitialResolution = palette->hasCompletedInitialItemResolution();
    if (palette->keepRunningApplication(application, *item, *application.bundleURL) && !hadCompletedInitialResolution) {
        model.refreshPaletteItems(paletteID, ZelmarModel::ModelHold::weakly);
    }
}

} // namespace zelmar
