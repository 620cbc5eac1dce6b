#pragma once

// FolderContentsSessions: the folder-contents sessions of pinned folder and volume items. A session
// starts with the sort settings stored on the item for the popup's view style, the Finder's
// folders-first preference, access to the folder claimed through the item router's operations,
// the router's file operations and the default loader. A sort change made in the popup is stored
// back on the item, for that view style only.
//
// - An item that is missing, in a palette that is missing, or of another kind than "folder" or
//   "volume" gets no session and one "items" error line naming both identifiers.
// - Storing a sort change for an item or palette deleted in the meantime stores nothing.
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "items/folder_contents/folder_contents_session.h"
#include "model/items/folder_contents_settings.h"

namespace zelmar {

class ZelmarStore;

struct FolderContentsServices {
    // Read again for every session; false when not given.
    std::function<bool()> finderSortsFoldersFirst;
    SecurityScopedResourceAccess access;
    FileOperations fileOperations;
    FolderContentsLoader loader;
};

class FolderContentsSessions {
public:
    using OnSortChange = FolderContentsSortState::OnChange;

    FolderContentsSessions(ZelmarStore& store, Executor& mainExecutor, FolderContentsServices services)
        : store_(store), mainExecutor_(mainExecutor), services_(std::move(services)) {}

    // `onSortChange` receives the popup's new sort settings.
    std::shared_ptr<FolderContentsSession> makeSession(const Uuid& itemID, const Uuid& paletteID, const Url& folder,
                                                       FolderContentsStyle style,
                                                       const std::optional<std::string>& title,
                                                       OnSortChange onSortChange) const;

private:
    ZelmarStore& store_;
    Executor& mainExecutor_;
    FolderContentsServices services_;
};

} // namespace zelmar
