/*
 * Builds one browsing session for a pinned folder or volume out of what the store holds at the
 * moment of the call. The item is found by palette and then by identifier, and its kind is checked
 * before anything else is made. The sort state, the title and the access lease are then gathered
 * into one parameter bundle that the session takes over. The factory keeps no record of the
 * sessions it hands out, so their lifetime rests with whoever holds the returned pointer.
 */
#include "central/folder_contents_sessions.h"

#include <algorithm>

#include "foundation/logging/loggers.h"
#include "store/zelmar_store.h"

namespace zelmar {

namespace {

// The result points into `palette.items`, so it is valid only while that configuration lives and
// its item list stays unchanged.
const PaletteItem* findItem(const PaletteConfiguration& palette, const Uuid& itemID) {
    const auto found = std::find_if(palette.items.begin(), palette.items.end(),
                                    [&](const PaletteItem& item) { return item.id == itemID; });
    return found == palette.items.end() ? nullptr : &*found;
}

// A given title wins even when it is empty; only a missing one falls back to the folder's name.
std::string sessionTitle(const std::optional<std::string>& title, const Url& folder) {
    if (title) {
        return *title;
    }
    // A URL without a last component, such as the root folder, would give a blank title, so "/"
    // stands in for it.
    std::string last = folder.lastPathComponent();
    return last.empty() ? "/" : last;
}

} // namespace

std::shared_ptr<FolderContentsSession> FolderContentsSessions::makeSession(const Uuid& itemID, const Uuid& paletteID,
                                                                           const Url& folder, FolderContentsStyle style,
                                                                           const std::optional<std::string>& title,
                                                                           OnSortChange onSortChange) const {
    // `item` points into this local copy, which therefore has to stay in scope until the sort
    // settings have been read below.
    std::optional<PaletteConfiguration> palette = store_.palette(paletteID);
    const PaletteItem* item = palette ? findItem(*palette, itemID) : nullptr;
    if (!item || (item->kind != PaletteItemKind::folder && item->kind != PaletteItemKind::volume)) {
        Loggers::items.error("Could not browse missing folder item %{public}s in palette %{public}s",
                             itemID.uuidString(), paletteID.uuidString());
        return nullptr;
    }
    // The function is tested before the call because calling an empty std::function throws
    // std::bad_function_call.
    const bool foldersFirst = services_.finderSortsFoldersFirst && services_.finderSortsFoldersFirst();
    auto sortState = std::make_shared<FolderContentsSortState>(item->folderContentsSettings.viewSettings(style).sort,
                                                               foldersFirst, std::move(onSortChange));
    FolderContentsSession::Parameters parameters{folder,
                                                 sessionTitle(title, folder),
                                                 folder,
                                                 std::move(sortState),
                                                 SecurityScopedResourceAccessLease::make(services_.access, folder),
                                                 services_.fileOperations,
                                                 services_.loader,
                                                 &mainExecutor_};
    return FolderContentsSession::make(std::move(parameters));
}

} // namespace zelmar
