#pragma once

// ItemAuthorization: recovery of pinned items whose security-scoped access is lost. The model asks
// the item's palette to let the user pick the file again; once picked, the item's access is saved
// again (or the item is replaced by the picked file), the palette's items are resolved again and,
// after a restored access, the item's primary action runs once more with the modifier keys of the
// click that led to the request.
//
// - `requestItemAuthorization` places a request only while the item is still stored in the palette;
//   a request already pending on that palette model stays as it is.
// - `recoverAfterFailedAction` is what a primary action does when it failed for lost access: with
//   `refreshesFirst` it first resolves every palette again and then asks for the refreshed item.
//   A cancelled task only logs.
// - Completing a selection whose palette is gone only logs. A failed replacement or restoration is
//   shown through the palette model's `itemFileSelectionFailure`; a restoration succeeds only when
//   the item resolves afterwards.
// - The tasks hold the model weakly: once it is gone they end, answering false or nothing.
// Main thread only.

#include <memory>
#include <optional>

#include "foundation/async/task.h"
#include "foundation/url.h"
#include "foundation/uuid.h"
#include "model/items/resolved_item.h"
#include "model/placement/palette_instance_id.h"
#include "palette_model/palette_model_values.h"

namespace zelmar {

class ZelmarModel;

struct ItemAuthorization {
    using Weak = std::weak_ptr<ZelmarModel>;

    static void requestItemAuthorization(ZelmarModel& model, const ResolvedItem& item, const Uuid& paletteID,
                                         const std::optional<Uuid>& displayRecordID,
                                         platform::ModifierFlags modifierFlags);
    static Task<void> recoverAfterFailedAction(Weak weak, ResolvedItem item, Uuid paletteID,
                                               std::optional<Uuid> displayRecordID,
                                               platform::ModifierFlags modifierFlags, bool refreshesFirst);
    static Task<void> completeItemFileSelection(Weak weak, ItemFileSelectionRequest request, PaletteInstanceID instance,
                                                Url url);
    static Task<bool> replaceItemFromSelection(Weak weak, Uuid itemID, Uuid paletteID, Url url);
    static Task<std::optional<ResolvedItem>> reauthorizeItemFromSelection(Weak weak, Uuid itemID, Uuid paletteID,
                                                                          std::optional<Uuid> displayRecordID, Url url);
};

} // namespace zelmar
