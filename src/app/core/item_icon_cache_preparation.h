#pragma once

// ItemIconCachePreparation: the item icon cache as the window coordination asks for it. A window
// about to be shown registers its waiting cells, whose deadlines later allow their fallback; other
// refreshes only check, outside observation tracking, so that a loaded icon does not count as a
// change the layout depends on. The presented cells are the cache's retention set.
// Main thread only.

#include "icons/cache/item_icon_cache.h"
#include "palette/coordination/presentation/item_icon_preparing.h"

#include "foundation/observation/observation_tracking.h"

namespace zelmar::app {

class ItemIconCachePreparation final : public ItemIconPreparing {
public:
    explicit ItemIconCachePreparation(ItemIconCache& cache) : cache_(cache) {}

    bool prepareIcons(const Cells& cells, double size, std::optional<double> ceiling,
                      ItemCustomizationAppearance appearance, bool isFirstPresentation) override {
        if (isFirstPresentation) {
            // Read under the caller's tracking: a waiting window is asked again when an icon it
            // waits for changes.
            return cache_.prepareIconsForDisplay(cells, ceiling, appearance, IconPreparationMode::registerPending,
                                                 size);
        }
        return withoutObservationTracking(
            [&] { return cache_.prepareIcons(cells, ceiling, appearance, IconPreparationMode::checkOnly, size); });
    }
    FirstWindowIcons prepareFirstWindowIcons(const Cells& cells, double size, std::optional<double> ceiling,
                                             ItemCustomizationAppearance appearance, TurnShare* share) override {
        DrawingShare drawing{share};
        if (cache_.prepareIconsForDisplay(cells, ceiling, appearance, IconPreparationMode::registerPending, size,
                                          &drawing)) {
            return FirstWindowIcons::ready;
        }
        return drawing.leftCellsToDraw ? FirstWindowIcons::drawnInPart : FirstWindowIcons::pending;
    }
    std::vector<std::string> pendingItemDescriptions(const Cells& cells) override {
        return cache_.pendingItemDescriptions(cells);
    }
    void allowFallbackArtwork(const Cells& cells) override { cache_.allowFallbackIcons(cells); }
    void updateIconSources(const Cells& cells) override { cache_.retainPresentedItems(cells); }

private:
    ItemIconCache& cache_;
};

} // namespace zelmar::app
