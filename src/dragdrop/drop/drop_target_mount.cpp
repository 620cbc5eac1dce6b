/*
 * Carries one mount through to its outcome and reports that to the central model or the log.
 */
#include "dragdrop/drop/drop_target_mount.h"

#include "central/zelmar_model.h"
#include "foundation/logging/loggers.h"
#include "model/items/errors/cancellation_error.h"

namespace zelmar {

// The parameters are taken by value because the coroutine frame must keep them alive across the
// co_await, after the caller has moved on.
Task<void> mountDragTarget(DropTargetMount mount, Url url, ResolvedItem resolved, Uuid itemID,
                           std::shared_ptr<ZelmarModel> model) {
    if (!mount || !model) {
        co_return;
    }
    const Expected<void, Error> mounted = co_await mount(url);
    if (mounted) {
        co_await model->refreshApplicationCustomizationIdentities(ItemResolutionTrigger::dropTargetMount);
        co_return;
    }
    // Tested before the error path, so that a cancelled mount is not marked as failed.
    if (isCancellationError(mounted.error())) {
        Loggers::items.info("Mount cancelled for drag target %{public}s on %{public}s: %{public}@", resolved.item->path,
                            url.absoluteString(), mounted.error());
        co_return;
    }
    Loggers::items.error("Could not mount %{public}s for drag target %{public}s: %{public}@", url.absoluteString(),
                         resolved.item->path, mounted.error());
    model->markMountAttemptFailed(itemID);
}

} // namespace zelmar
