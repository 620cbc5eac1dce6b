#pragma once

// FolderItemSettings: the per-item settings of folder and volume items that the folder-contents
// popup and the item context menu change: the popup's sort per view style, its contents style, the
// folder icon style and a volume's visibility while it is not mounted.
//
// - Each reads the stored palette, changes the first item with the identifier, clamps the
//   palette's sections, saves the palette, writes the store at once and synchronizes the palette
//   models. The folder settings take folders and volumes and save only a real change; the
//   visibility toggle takes volumes only, cancels the palette's resolution first and then resolves
//   its items again.
// - A palette or item that is missing, or of another kind, is logged ("items") and changes nothing.
// Main thread only.

#include <optional>

#include "foundation/uuid.h"
#include "model/items/folder_contents_settings.h"

namespace zelmar {

class ZelmarModel;

struct FolderItemSettings {
    static void saveFolderContentsSortSettings(ZelmarModel& model, const Uuid& itemID, const Uuid& paletteID,
                                               FolderContentsStyle style, const FolderContentsSortSettings& sort);
    static void setFolderContentsStyle(ZelmarModel& model, const Uuid& itemID, const Uuid& paletteID,
                                       std::optional<FolderContentsStyle> style);
    static void setFolderIconStyle(ZelmarModel& model, const Uuid& itemID, const Uuid& paletteID,
                                   FolderIconStyle style);
    static void toggleVolumeVisibility(ZelmarModel& model, const Uuid& itemID, const Uuid& paletteID);
};

} // namespace zelmar
