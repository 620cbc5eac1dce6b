/*
 * Has the interaction router make the action for the flag, tests it against the cell's context,
 * and for a perform awaits it and logs a failure.
 */
#include "central/actions/trash_item_actions.h"

#include "central/zelmar_model.h"
#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"
#include "items/interaction/item_actions.h"

namespace zelmar::trash_actions {

namespace {

std::unique_ptr<ItemAction> makeAction(bool empty) {
    return ItemInteractionRouter::action(empty ? TrashContextMenuCommand::emptyTrash : TrashContextMenuCommand::open);
}

} // namespace

bool canPerformTrashAction(const ZelmarModel& model, bool empty, const PalettePresentationItem& cell) {
    return makeAction(empty)->isAvailableIn(model.router().context(cell));
}

Task<void> performTrashAction(std::weak_ptr<ZelmarModel> weak, bool empty, PalettePresentationItem cell) {
    const std::unique_ptr<ItemAction> action = makeAction(empty);
    std::optional<ItemActionContext> context;
    // The strong reference ends with this block, before the await, so this coroutine does not keep
    // the model alive while the action runs. With the model gone the context stays empty and the
    // task ends without a log entry.
    if (const std::shared_ptr<ZelmarModel> model = weak.lock()) {
        context = model->router().context(cell);
    }
    if (!context || !action->isAvailableIn(*context)) {
        co_return;
    }
    Expected<void, Error> outcome;
    try {
        outcome = co_await action->perform(std::move(*context));
    } catch (const CancellationError&) {
        // Cancellation takes the path of other failures and is logged as an error.
        outcome = unexpected(Error::cancelled());
    }
    if (!outcome) {
        Loggers::items.error("Trash action %{public}s failed: %{public}@", action->identifier(), outcome.error());
    }
}

} // namespace zelmar::trash_actions
