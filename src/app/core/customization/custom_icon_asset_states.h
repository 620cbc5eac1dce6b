#pragma once

// The item icon cache's reader of custom icon asset states: a PNG or icns asset is ready with its
// file in the custom icon asset store; an icon document is what its rendering for the current icon
// appearance is: ready with that variant's rendered PNG, loading while it renders, unavailable once
// it failed or when the renderings are gone. Main thread only.

#include "icons/cache/state/icon_cache_state.h"
#include "items/customization/icons/composer/icon_composer_custom_icons.h"
#include "items/customization/icons/custom_icon_asset_store.h"

#include <functional>
#include <memory>

namespace zelmar::app {

// `store` outlives the reader; the renderings are held weakly.
std::function<CustomIconAssetState(const CustomIconAssetReference&)>
customIconAssetStates(const CustomIconAssetStore& store, std::weak_ptr<IconComposerCustomIcons> renderings);

} // namespace zelmar::app
