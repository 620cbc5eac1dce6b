#pragma once

// IconCachePresentation: the central model's view of how icons are drawn, applied to the item icon
// cache; a setting that changes redraws what it affects. FolderContentsIconPresentation: the same
// for the folder-contents icon cache. The caches outlive them.

#include "central/central_monitors.h"
#include "icons/cache/item_icon_cache.h"
#include "icons/folder_contents/folder_contents_icon_cache.h"

namespace zelmar::app {

class IconCachePresentation final : public ItemIconPresentationConfiguring {
public:
    explicit IconCachePresentation(ItemIconCache& cache) : cache_(cache) {}

    void setChooseLargestAppIconImage(bool choose) override { cache_.setChooseLargestAppIconImage(choose); }
    void setNeverShowFullFolder(bool never) override { cache_.setNeverShowFullFolder(never); }
    void setNeverShowFullTrash(bool never) override { cache_.setNeverShowFullTrash(never); }

private:
    ItemIconCache& cache_;
};

class FolderContentsIconPresentation final : public FolderIconStateConfiguring {
public:
    explicit FolderContentsIconPresentation(FolderContentsIconCache& cache) : cache_(cache) {}

    void setNeverShowFullFolder(bool never) override { cache_.setNeverShowFullFolder(never); }

private:
    FolderContentsIconCache& cache_;
};

} // namespace zelmar::app
