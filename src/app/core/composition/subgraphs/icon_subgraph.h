#pragma once

// IconSubgraph: the icon part of the composition: the item icon cache over the host's files,
// bundles, images and workspace (icons read on their own queue, folder state on another, custom
// icons from the asset store and the Icon Composer custom icons, the icon appearance of each cache
// its own system icon appearance) with its presentation, the
// folder-contents icon cache with its presentation, the one wallpaper sampler of the run, and the
// maker of the application lists' own icon caches.
// Folder icon state is supported from system version 26 on.

#include <functional>
#include <memory>

#include "app/core/app_component_inputs.h"
#include "app/core/icon_cache_presentation.h"
#include "dock/presentation/system/trash_state_monitor.h"
#include "icons/cache/item_icon_cache.h"
#include "icons/folder_contents/folder_contents_icon_cache.h"
#include "items/customization/icons/composer/icon_composer_custom_icons.h"
#include "items/customization/icons/custom_icon_asset_store.h"
#include "palette/wallpaper/wallpaper_sampler.h"

namespace zelmar::app {

struct IconSubgraph {
    std::shared_ptr<ItemIconCache> iconCache;
    // The Trash item's icon follows the Trash monitor's published state.
    Connection trashStateChanges;
    std::unique_ptr<IconCachePresentation> iconPresentation;
    std::shared_ptr<FolderContentsIconCache> folderContentsIconCache;
    std::unique_ptr<FolderContentsIconPresentation> folderContentsIconPresentation;
    std::shared_ptr<WallpaperSampler> wallpaperSampler;
    // Makes the item icon cache of one application list: the same services and limits, a budget of
    // its own, no special application or folder providers.
    std::function<std::shared_ptr<ItemIconCache>()> makeApplicationListIconCache;

    static IconSubgraph compose(const CompositionRuntime& runtime, AppQueues& queues, CustomIconAssetStore& assetStore,
                                std::weak_ptr<IconComposerCustomIcons> iconComposerCustomIcons,
                                TrashStateMonitor& trashStateMonitor);
};

} // namespace zelmar::app
