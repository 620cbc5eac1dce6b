/*
 * Copies the global icon settings to whichever presentations exist and starts or stops the Trash
 * monitor, all in one `apply` call that keeps no record of earlier ones.
 */
#include "central/parts/icon_presentation_settings.h"

#include "model/palettes/global_settings.h"

namespace zelmar {

IconPresentationSettings::IconPresentationSettings(ItemIconPresentationConfiguring* iconPresentation,
                                                   FolderIconStateConfiguring* folderContentsIconPresentation,
                                                   bool supportsFolderIconState,
                                                   TrashStateMonitoring* trashStateMonitor)
    : iconPresentation_(iconPresentation), folderContentsIconPresentation_(folderContentsIconPresentation),
      supportsFolderIconState_(supportsFolderIconState),
      trashStateMonitor_(trashStateMonitor != nullptr ? trashStateMonitor : &inactiveTrashState_) {}

void IconPresentationSettings::apply(const GlobalSettings& global, bool showsTrash) {
    // Both presentations get this one combined value: with the setting on but no system support it
    // is false, so full folders still show.
    const bool neverShowFullFolder = supportsFolderIconState_ && global.neverShowFullFolder;
    if (iconPresentation_ != nullptr) {
        iconPresentation_->setChooseLargestAppIconImage(global.chooseLargestAppIconImage);
        iconPresentation_->setNeverShowFullFolder(neverShowFullFolder);
    }
    if (folderContentsIconPresentation_ != nullptr) {
        folderContentsIconPresentation_->setNeverShowFullFolder(neverShowFullFolder);
    }
    if (iconPresentation_ != nullptr) {
        iconPresentation_->setNeverShowFullTrash(global.neverShowFullTrash);
    }
    // Runs on every `apply`, not just when the answer changes, so the monitor has to accept
    // repeated `start` and `stop` calls.
    if (showsTrash) {
        trashStateMonitor_->start();
    } else {
        trashStateMonitor_->stop();
    }
}

} // namespace zelmar
