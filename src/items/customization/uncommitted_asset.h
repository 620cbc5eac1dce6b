#pragma once

// Removing an icon file that was imported but whose reference was never stored: a failed or
// abandoned import leaves nothing behind. Callers hold the asset-mutation gate.

#include "foundation/async/task.h"
#include "items/customization/icons/custom_icon_asset_store.h"
#include "model/customization/item_customization.h"

namespace zelmar {

// Removes the asset; a failure is logged only. The removal works on the asset store's fixed state,
// so the task needs nothing else to stay alive.
Task<void> discardUncommittedAsset(CustomIconAssetStore& assetStore, CustomIconAssetReference reference);

} // namespace zelmar
