#pragma once

// Shows a folder's contents for a primary action: only while the item's palette is not being
// edited and still shows the item's cell, and only when the application core listens
// (`folderContentsRequested`); otherwise it logs ("items") that the palette is unavailable and
// shows nothing. The central model is held weakly. Main thread only.

#include "foundation/url.h"
#include "foundation/uuid.h"
#include "model/items/folder_contents_settings.h"
#include "model/items/resolved_item.h"

#include <memory>
#include <optional>

namespace zelmar {

class ZelmarModel;

void presentFolderContents(const std::weak_ptr<ZelmarModel>& model, const Uuid& paletteID,
                           const std::optional<Uuid>& displayRecordID, const ResolvedItem& item, const Url& folder,
                           FolderContentsStyle style);

} // namespace zelmar
