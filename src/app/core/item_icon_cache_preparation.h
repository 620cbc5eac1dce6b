#pragma once

// ItemIconCachePreparation: the item icon cache as the window coordination's first presentation
// asks for it. Preparing a palette's cells starts loading each one's icon now (outside any
// observation tracking, so that a loaded icon does not count as a change the layout depends on).
// A window does not wait for them: its cells show their placeholder until each icon arrives, so
// nothing is reported pending. It follows no icon sources yet, so it is not given them. Main thread
// only.

#include "icons/cache/item_icon_cache.h"
#include "palette/coordination/presentation/item_icon_preparing.h"

#include "foundation/observation/observation_tracking.h"

namespace zelmar::app {

class ItemIconCachePreparation final : public ItemIconPreparing {
public:
    explicit ItemIconCachePreparation(ItemIconCache& cache) : cache_(cache) {}

    bool prepareIcons(const Cells& cells, double size, std::optional<double> ceiling,
                      ItemCustomizationAppearance appearance, bool) override {
        const double renderingSize = ceiling ? std::min(size, *ceiling) : size;
        withoutObservationTracking([&] {
            for (const PalettePresentationItem& cell : cells) {
                (void)cache_.resolveIcon(cell, size, appearance, false, false, renderingSize);
            }
        });
        return true;
    }
    std::vector<std::string> pendingItemDescriptions(const Cells&) override { return {}; }
    void allowFallbackArtwork(const Cells&) override {}
    void updateIconSources(const Cells&) override {}
    bool followsIconSources() const override { return false; }

private:
    ItemIconCache& cache_;
};

} // namespace zelmar::app
