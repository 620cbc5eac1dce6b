#pragma once

// ItemResolving: what the central model asks of the item store when items must be resolved again.
// The item store satisfies it; the central model reaches it only through this interface.
//
// - `resolveItems` runs one pass for a palette (all of its items, or the given ones), reusing the
//   given resolutions where nothing changed; results arrive through `onProgress` and
//   `onCompletion` on the main thread before the task ends. Cancelling the awaiting task cancels
//   the pass. A request joins a pass already under way that covers it unless it `forcesRefresh`.
// - `itemIDsAffectedByVolumeChanges` names the items of a palette that volume changes affect.
// - The callback given to `setOnApplicationCustomizationOverrideChanged` hears of every item whose
//   application customization override a pass found changed, on the main thread.
// Main thread only.

#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "foundation/async/task.h"
#include "foundation/uuid.h"
#include "items/item_resolution_trigger.h"
#include "items/volumes/volume_change.h"
#include "model/items/application_customization_override.h"
#include "model/items/resolved_item.h"

namespace zelmar {

struct ItemResolutionRequest {
    Uuid paletteID;
    std::optional<std::set<Uuid>> itemIDs;
    std::vector<ResolvedItem> reusableItems;
    bool forcesRefresh = false;
    ItemResolutionTrigger trigger = ItemResolutionTrigger::requested;
    std::function<void(std::vector<ResolvedItem>)> onProgress;
    std::function<void(std::vector<ResolvedItem>)> onCompletion;
};

class ItemResolving {
public:
    using OverrideChanged = std::function<void(const Uuid& itemID, const ApplicationCustomizationOverride&)>;

    virtual ~ItemResolving() = default;

    virtual Task<std::vector<ResolvedItem>> resolveItems(ItemResolutionRequest request) = 0;
    virtual std::set<Uuid> itemIDsAffectedByVolumeChanges(const std::vector<VolumeChange>& changes,
                                                          const Uuid& paletteID,
                                                          const std::vector<ResolvedItem>& resolvedItems) = 0;
    virtual void setOnApplicationCustomizationOverrideChanged(OverrideChanged callback) = 0;
};

} // namespace zelmar
