#pragma once

// IconCachePresentation: the central model's view of how icons are drawn, applied to the item icon
// cache. The model sets each global setting on its own; the cache takes them as one value so that
// a change redraws once. The cache outlives it.

#include "central/central_monitors.h"
#include "icons/cache/item_icon_cache.h"

namespace zelmar::app {

class IconCachePresentation final : public ItemIconPresentationConfiguring {
public:
    explicit IconCachePresentation(ItemIconCache& cache) : cache_(cache) {}

    void setChooseLargestAppIconImage(bool choose) override {
        change([choose](ItemIconCache::PresentationSettings& s) { s.chooseLargestAppIconImage = choose; });
    }
    void setNeverShowFullFolder(bool never) override {
        change([never](ItemIconCache::PresentationSettings& s) { s.neverShowFullFolder = never; });
    }
    void setNeverShowFullTrash(bool never) override {
        change([never](ItemIconCache::PresentationSettings& s) { s.neverShowFullTrash = never; });
    }

private:
    template <typename Edit> void change(Edit edit) {
        ItemIconCache::PresentationSettings settings = cache_.presentationSettings();
        edit(settings);
        cache_.setPresentationSettings(settings);
    }

    ItemIconCache& cache_;
};

} // namespace zelmar::app
