#pragma once

// The customization popover of a palette cell and the request to replace an application's
// squircled icon with its own, as the application controller carries them out.
//
// - `customizationTarget`: the target a pinned item's customization is stored under: the
//   application identity of an application item, else the palette item itself; none for any other
//   kind of cell, a divider, or an item or palette that is not stored.
// - The current target, evaluated afresh each time an action runs: a pinned item's request stays
//   on its target while the cell on screen still stands for it and the stored item kept the target
//   it had when the request was made (or now carries the request's own); any other cell while the
//   cell on screen still stands for the request's target. Otherwise, and once the controller is
//   gone, there is none, and every action does nothing (reads answer nothing, false or an empty
//   preview; the asynchronous ones fail with a cancellation error).
// - A session refreshes the Icon Composer renderings of the target's icons when it is made: one
//   that fell back while Icon Composer's tool was missing renders again once the tool is found,
//   and a failed one is forgotten so that its next preview renders again.
// - Icon changes invalidate the custom icons of the icon cache: after a successful import, and
//   after every clearing, also a failed one.
// - `performSquircleJailbreak` proceeds only while the current target has no custom icon at all;
//   otherwise, or when the import is cancelled, it only logs ("items", info). Any other failure is
//   logged and shown in an alert. Access to the bundle is held while importing, when it could be
//   started.
// Main thread only; the actions and the task hold their services weakly: the controller that owns
// them hands out a handle that expires with it.

#include "app/core/composition/subgraphs/central_model_subgraph.h"
#include "app/core/composition/subgraphs/icon_subgraph.h"
#include "app/core/composition/subgraphs/item_service_subgraph.h"
#include "app/core/composition/subgraphs/palette_window_subgraph.h"
#include "items/interaction/item_customization_popover_session.h"
#include "model/customization/squircle_jailbreak_candidate.h"
#include "model/placement/palette_instance_id.h"
#include "palette_model/content/palette_item_customization_request.h"

#include "foundation/async/task.h"

#include <functional>
#include <memory>
#include <optional>

namespace zelmar::app {

// What the popovers and the own-icon request read. The application controller owns it.
struct ItemCustomizationServices {
    const platform::Host& host;
    MainExecutor& mainExecutor;
    AppQueues& queues;
    ZelmarStore& store;
    const ItemServiceSubgraph& items;
    const IconSubgraph& icons;
    const CentralModelSubgraph& central;
    const PaletteWindowSubgraph& paletteWindows;
    // Runs a failure's alert.
    std::function<Task<platform::ModalResponse>(platform::Alert)> runModalAlert;
};

std::optional<ItemCustomizationTarget> customizationTarget(const ZelmarStore& store,
                                                           const PalettePresentationItemID& itemID,
                                                           const Uuid& paletteID, const SymbolicLinkReads& linkReads);

using CurrentCustomizationTarget = std::function<std::optional<ItemCustomizationTarget>()>;

CurrentCustomizationTarget currentCustomizationTarget(std::weak_ptr<const ItemCustomizationServices> services,
                                                      PaletteItemCustomizationRequest request,
                                                      PaletteInstanceID instance,
                                                      std::optional<ItemCustomizationTarget> recordedTarget);

std::shared_ptr<ItemCustomizationPopoverSession>
makeItemCustomizationPopoverSession(const std::shared_ptr<const ItemCustomizationServices>& services,
                                    const PaletteItemCustomizationRequest& request, const PaletteInstanceID& instance);

Task<void> performSquircleJailbreak(std::weak_ptr<const ItemCustomizationServices> services,
                                    SquircleJailbreakCandidate candidate, PaletteItemCustomizationRequest request,
                                    PaletteInstanceID instance, std::optional<ItemCustomizationTarget> recordedTarget);

} // namespace zelmar::app
