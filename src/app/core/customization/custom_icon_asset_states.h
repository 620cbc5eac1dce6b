#pragma once

// The item icon cache's reader of custom icon asset states: a PNG or icns asset is ready with its
// file in the custom icon asset store; an icon document is what its rendering for the current icon
// appearance is: ready with that variant's rendered PNG, loading while it renders, unavailable once
// it failed or when the renderings are gone. Main thread only.

#include "app/core/stand_ins/icons.h"

#include "icons/cache/state/icon_cache_state.h"
#include "items/customization/icons/custom_icon_asset_store.h"

#include <functional>
#include <memory>

namespace zelmar::app {

// `store` outlives the reader; the renderings are held weakly.
std::function<CustomIconAssetState(const CustomIconAssetReference&)>
customIconAssetStates(const CustomIconAssetStore& store,
                      std::weak_ptr<const stand_in::IconComposerCustomIcons> renderings,
                      std::function<IconComposerVariant()> currentVariant, int osMajorVersion);

} // namespace zelmar::app
