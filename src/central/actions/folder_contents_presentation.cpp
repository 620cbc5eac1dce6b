/*
 * Tests in one closure everything that has to hold before a folder can be shown, then emits the
 * model's request signal; whichever test fails, the function logs the same single error and its
 * caller is told nothing.
 */
#include "central/actions/folder_contents_presentation.h"

#include "central/zelmar_model.h"
#include "foundation/logging/loggers.h"

#include <algorithm>

namespace zelmar {

void presentFolderContents(const std::weak_ptr<ZelmarModel>& weak, const Uuid& paletteID,
                           const std::optional<Uuid>& displayRecordID, const ResolvedItem& item, const Url& folder,
                           FolderContentsStyle style) {
    const Uuid& itemID = item.item->id;
    const auto presented = [&] {
        const std::shared_ptr<ZelmarModel> model = weak.lock();
        if (!model) {
            return false;
        }
        const std::shared_ptr<PaletteModel> paletteModel = model->paletteModel(paletteID, displayRecordID);
        if (!paletteModel || paletteModel->editingMode()) {
            return false;
        }
        // The stored items and the displayed cells are checked separately, since being stored does
        // not prove that a cell is on show, nor the reverse.
        const std::vector<PaletteItem>& stored = paletteModel->configuration().items;
        if (std::ranges::none_of(stored, [&](const PaletteItem& each) { return each.id == itemID; })) {
            return false;
        }
        const auto& cells = paletteModel->displayedPresentationItems();
        if (std::ranges::none_of(cells, [&](const PalettePresentationItem& cell) {
                const PaletteItem* pinned = cell.pinnedItem();
                return pinned != nullptr && pinned->id == itemID;
            })) {
            return false;
        }
        // Without a listener the emit would reach nobody and still count as presented, so a
        // missing connection is turned into the logged failure.
        if (model->folderContentsRequested().connectionCount() == 0) {
            return false;
        }
        // The instance is taken from the model that was found, so a call without a display still
        // names that model's display.
        model->folderContentsRequested().emit(PaletteInstanceID{paletteModel->id(), paletteModel->displayRecordID()},
                                              PalettePresentationItemID::paletteItem(itemID), folder, style);
        return true;
    };
    if (!presented()) {
        Loggers::items.error("Could not present folder contents for %{public}s because its palette is unavailable",
                             item.url.path());
    }
}

} // namespace zelmar
