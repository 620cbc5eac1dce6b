#pragma once

// The folder-contents icon cache over this system's facilities, beside the item icon cache's: a
// budget of its own (128 MiB, following memory pressure), folder rows drawn by
// ZelmarVekFolderContentsIconLoader over the workspace's native icons (one loader for the cache's
// whole life, re-armed with a fresh chain at every invalidation), the kinds' generic artwork as
// placeholders, and invalidation on every folder colour and tag colour change.

#include "icons/cache/composition/item_icon_cache_services.h"
#include "icons/folder_contents/folder_contents_icon_cache.h"

namespace zelmar {

// The rows' folder configurations are read on `loaderQueue`, which outlives the cache.
FolderContentsIconCache::Services folderContentsIconServices(const ItemIconCacheServices& services,
                                                             Executor& loaderQueue);

} // namespace zelmar
