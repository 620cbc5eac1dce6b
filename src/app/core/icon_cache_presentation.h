#pragma once

// IconCachePresentation: the central model's view of how icons are drawn, applied to the item icon
// cache; a setting that changes redraws what it affects. The cache outlives it.

#include "central/central_monitors.h"
#include "icons/cache/item_icon_cache.h"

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

} // namespace zelmar::app
