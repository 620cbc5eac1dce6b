#pragma once

// IconPresentationSettings: the global icon settings the central model hands the icon
// presentations after each synchronization (the largest application image, full folders and a
// full Trash), and the Trash monitor it runs while any palette shows the Trash. Owned by the
// central model.
//
// - Full folders are never shown only where the system supports folder icon state and the
//   setting asks for it.
// - Absent presentations are skipped; without a Trash monitor it uses an inactive one.
// Main thread only.

#include "central/central_monitors.h"

namespace zelmar {

struct GlobalSettings;

class IconPresentationSettings {
public:
    IconPresentationSettings(ItemIconPresentationConfiguring* iconPresentation,
                             FolderIconStateConfiguring* folderContentsIconPresentation, bool supportsFolderIconState,
                             TrashStateMonitoring* trashStateMonitor);

    IconPresentationSettings(const IconPresentationSettings&) = delete;
    IconPresentationSettings& operator=(const IconPresentationSettings&) = delete;

    void apply(const GlobalSettings& global, bool showsTrash);

private:
    ItemIconPresentationConfiguring* iconPresentation_;
    FolderIconStateConfiguring* folderContentsIconPresentation_;
    bool supportsFolderIconState_;
    InactiveTrashState inactiveTrashState_;
    TrashStateMonitoring* trashStateMonitor_;
};

} // namespace zelmar
