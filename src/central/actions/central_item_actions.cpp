/*
 * Joins the central model's environment to two action objects, one for running applications and
 * one for Shortcuts, and answers drops through the router. The constructor only stores its
 * collaborators; `compose` has to run before any action is asked for, since it fills the router,
 * creates both action objects and moves parts out of the environment. Palette models and live
 * processes are looked up at the moment of a call and not kept, so a palette that has gone in the
 * meantime is noticed.
 */
#include "central/actions/central_item_actions.h"

#include <set>
#include <string>
#include <utility>

#include "central/zelmar_model.h"
#include "foundation/logging/loggers.h"
#include "items/interaction/item_drop_actions.h"
#include "model/items/errors/cancellation_error.h"
#include "running/monitor/running_application_monitor.h"

namespace zelmar {

CentralItemActions::CentralItemActions(Services services, Model model)
    : services_(services), model_(std::move(model)) {}

void CentralItemActions::compose(ZelmarModelEnvironment& environment) {
    router_ = std::move(environment.router);
    // Falls back to comparing standardized URLs, so the stored function is not left empty when the
    // environment brings none.
    fileURLsReferToSameItem_ = environment.fileURLsReferToSameItem
                                   ? std::move(environment.fileURLsReferToSameItem)
                                   : [](const Url& a, const Url& b) { return a.standardized() == b.standardized(); };
    beginFinderItemAction_ = environment.beginFinderItemAction;
    RunningApplicationActions::Environment running;
    running.operations = std::move(environment.runningApplicationOperations);
    running.liveApplication = [&monitor =
                                   services_.runningApplications](const RunningApplicationDescriptor& descriptor) {
        return monitor.liveApplication(descriptor);
    };
    running.mainExecutor = &services_.mainExecutor;
    running.clock = environment.clock;
    // The reveal runs inside `whileAccessing`, so access to the URL spans the call. The router is
    // read when the closure runs, and an empty file operation makes the reveal do nothing.
    running.revealInFinder = [this](const Url& url) {
        router_.access.whileAccessing(url, [&] {
            if (router_.fileOperations.revealInFinder) {
                router_.fileOperations.revealInFinder({url});
            }
        });
    };
    runningApplicationActions_ = RunningApplicationActions::create(std::move(running));
    // The actions live exactly as long as the model, so they may call back through `this`.
    runningApplicationActions_->onAppActivationHandled = [this] { appActivationHandled_.emit(); };

    ShortcutActions::Environment shortcuts;
    shortcuts.mainExecutor = &services_.mainExecutor;
    shortcuts.makeContext = [this](const PalettePresentationItem& cell) { return router_.context(cell); };
    // The palette model is looked up when the failure arrives; if it has gone, the failure is
    // dropped, as there is no palette left to show it.
    shortcuts.showFailure = [this](const Uuid& paletteID, const std::optional<Uuid>& displayRecordID,
                                   ShortcutActionFailure failure) {
        if (const std::shared_ptr<PaletteModel> model = model_.palettes.model(paletteID, displayRecordID)) {
            model->requests().setShortcutFailure(std::move(failure));
        }
    };
    shortcuts.markUnavailable = model_.markShortcutUnavailable;
    shortcuts.runningShortcutsChanged = [this](const std::set<std::string>& shortcutIDs) {
        services_.shortcuts.setRunningShortcutIDs(shortcutIDs);
    };
    shortcutActions_ = ShortcutActions::create(std::move(shortcuts));
}

std::optional<TaskHandle<void>>
CentralItemActions::bringForwardWithAllWindows(const RunningApplicationDescriptor& descriptor,
                                               std::optional<TaskHandle<void>> restoring) {
    // The coroutine is a static function that takes its parameters by value, so the handle, the
    // descriptor and the weak lifetime live in its frame and outlast this call; a lambda's
    // captures would not be kept there. `actions` alone is a reference, and it is touched only
    // under the lock.
    struct AfterRestoring {
        // The actions live exactly as long as the model, so while it lives they may be called.
        static Task<void> run(std::weak_ptr<const void> weak, CentralItemActions& actions, TaskHandle<void> restoring,
                              RunningApplicationDescriptor descriptor) {
            try {
                // A cancelled restoration ends the wait like a finished one, and the application
                // still comes forward. Any other exception leaves the coroutine before the action
                // is reached.
                co_await restoring;
            } catch (const CancellationError&) {
            }
            if (const std::shared_ptr<const void> self = weak.lock()) {
                // Passing no restoration sends this second call down the direct path, so it cannot
                // wait again. Its handle is not awaited: the waiting task covers the wait and the
                // start of the action.
                actions.bringForwardWithAllWindows(descriptor, std::nullopt);
            }
        }
    };
    if (restoring) {
        return spawn(services_.mainExecutor,
                     AfterRestoring::run(model_.lifetime(), *this, std::move(*restoring), descriptor));
    }
    return runningApplicationActions_->performRunningApplicationAction(
        RunningApplicationClickAction::showAllWindows, services_.runningApplications.liveApplication(descriptor),
        descriptor);
}

std::optional<ItemDropOperation> CentralItemActions::dropOperation(const PalettePresentationItem& cell,
                                                                   const DropPayload& payload) const {
    const std::unique_ptr<ItemDropAction> action = router_.dropAction(cell);
    const ItemActionContext context = router_.context(cell, payload);
    if (!action || !action->isAvailableIn(context)) {
        return std::nullopt;
    }
    return action->defaultOperation(context);
}

bool CentralItemActions::performDrop(const PalettePresentationItem& cell, DropPayload payload) {
    const std::unique_ptr<ItemDropAction> action = router_.dropAction(cell);
    ItemActionContext context = router_.context(cell, std::move(payload));
    // Availability is asked again here and does not rest on an earlier `dropOperation` answer.
    // True tells the caller that the drop was started, not that it succeeded; the outcome goes to
    // the log.
    if (!action || !action->isAvailableIn(context)) {
        return false;
    }
    action->initiateDrop(std::move(context), [identifier = action->identifier()](Expected<void, Error> outcome) {
        if (outcome) {
            return;
        }
        if (isCancellationError(outcome.error())) {
            Loggers::items.info("Drop action %{public}s cancelled: %{public}@", identifier, outcome.error());
        } else {
            Loggers::items.error("Drop action %{public}s failed: %{public}@", identifier, outcome.error());
        }
    });
    return true;
}

bool CentralItemActions::handleRunningApplicationClick(const PalettePresentationItem& cell,
                                                       const PaletteInstanceID& instance, std::uint64_t modifierFlags) {
    const auto* running = std::get_if<PalettePresentationItem::RunningApplication>(&cell.content.value());
    if (!running) {
        return false;
    }
    const std::shared_ptr<PaletteModel> model = model_.palettes.model(instance.paletteID, instance.displayRecordID);
    if (!model) {
        Loggers::items.error("Cannot perform primary action for %{public}s because palette %{public}s is unavailable",
                             describeRunningApplication(*running->application), instance.paletteID.uuidString());
        // Counts as handled although nothing was done, so false keeps its one meaning: the cell is
        // no running application.
        return true;
    }
    std::function<void()> finderCompletion;
    if (cell.isFinder() && beginFinderItemAction_) {
        // The action is worked out here just to tell the Finder's bracket whether the Finder will
        // come forward; `handleClick` gets the configuration and the flags themselves.
        const RunningApplicationClickAction action =
            runningApplicationClickActionFor(model->configuration(), modifierFlags);
        const bool activatesFinder = action == RunningApplicationClickAction::showAllWindows ||
                                     action == RunningApplicationClickAction::activate ||
                                     action == RunningApplicationClickAction::reopen ||
                                     action == RunningApplicationClickAction::reopenAndShowAll ||
                                     action == RunningApplicationClickAction::revealInFinder;
        // An answer without a completion leaves `finderCompletion` empty, and the click goes ahead
        // either way.
        if (std::optional<std::function<void()>> completion = beginFinderItemAction_(activatesFinder)) {
            finderCompletion = std::move(*completion);
        }
    }
    runningApplicationActions_->handleClick(model->configuration(), *running->application, modifierFlags,
                                            std::move(finderCompletion));
    return true;
}

TaskHandle<void> CentralItemActions::performShortcutAction(ShortcutContextMenuCommand command,
                                                           const PalettePresentationItem& cell, const Uuid& paletteID,
                                                           const std::optional<Uuid>& displayRecordID) {
    return shortcutActions_->performShortcutAction(command, cell, paletteID, displayRecordID);
}

} // namespace zelmar
