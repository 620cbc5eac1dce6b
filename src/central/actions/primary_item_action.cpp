/*
 * Runs the default click of a palette cell from start to end as a coroutine. performPrimaryClick
 * sorts cells by content and sends pinned items to performPrimaryAction, which picks the action
 * from the palette configuration and modifier keys, opens the launch request and the Finder hook,
 * checks authorization and availability, and then awaits the action. The strong model pointer is
 * dropped before that wait, so later steps reach the model through the weak pointer. RunEnd
 * carries the two things to close: each return after its creation ends the Finder hook, and each
 * but the successful one also ends the launch request.
 */
#include "central/actions/primary_item_action.h"

#include "central/actions/folder_contents_presentation.h"
#include "central/actions/trash_item_actions.h"
#include "central/requests/item_authorization.h"
#include "central/zelmar_model.h"
#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"
#include "foundation/text/text.h"
#include "items/interaction/item_actions.h"
#include "model/items/errors/cancellation_error.h"
#include "running/monitor/running_application_monitor.h"

#include <algorithm>

namespace zelmar::primary_action {

namespace {

using Status = ResolvedItem::Status;
using FinderEnd = std::optional<std::function<void()>>;

constexpr std::string_view kFinderBundleIdentifier = "com.apple.finder";

// Only app items count, so an item of another kind with this identifier is not bracketed by the
// hook. The exact comparison comes first and spares the lowercased copy; "com.apple.Finder" still
// matches through the second one.
bool isFinder(const ResolvedItem& item) {
    const std::optional<std::string>& identifier = item.applicationBundleIdentifier;
    return item.item->kind == PaletteItemKind::app && identifier &&
           (*identifier == kFinderBundleIdentifier || lowercased(*identifier) == kFinderBundleIdentifier);
}

// Everything a run ends with: its launch request and the Finder hook, the hook last.
struct RunEnd {
    ApplicationLaunchFeedback* feedback = nullptr;
    LaunchRequest request;
    // Empty when the item is not the Finder or the model has no hook bound, and empty again once
    // the hook's end has run.
    FinderEnd finderEnd;

    void endLaunch() const {
        if (feedback != nullptr && request) {
            feedback->endLaunch(request);
        }
    }
    // The reset makes a later call do nothing. The inner test covers an engaged optional that
    // holds an empty function, whose call would throw std::bad_function_call.
    void endFinderAction() {
        if (finderEnd && *finderEnd) {
            (*finderEnd)();
        }
        finderEnd.reset();
    }
};

// Extends the router's context with callbacks that belong to this one click. The folder callback
// may run after the coroutine has let go of the model, so it captures the model weakly and takes
// copies of the item and identifiers.
ItemActionContext primaryContext(ZelmarModel& model, const ResolvedItem& item, const Uuid& paletteID,
                                 const std::optional<Uuid>& displayRecordID, const LaunchRequest& request) {
    ItemActionContext context = model.router().context(item);
    context.showFolderContents = [weak = model.weak_from_this(), paletteID, displayRecordID,
                                  item](const Url& folder, FolderContentsStyle style) {
        presentFolderContents(weak, paletteID, displayRecordID, item, folder, style);
    };
    context.onApplicationOpened = [feedback = model.applicationLaunchFeedback(),
                                   request](const platform::RunningApplicationRef& application) {
        if (feedback != nullptr) {
            feedback->attachOpenedApplication(application, request);
        }
    };
    return context;
}

// Resolves every palette's items again; false when the model has gone meanwhile.
Task<bool> refreshAllPalettes(std::weak_ptr<ZelmarModel> weak) {
    // The strong pointer lives only inside the if, so this coroutine does not keep the model alive
    // while it awaits the refresh.
    std::optional<Task<void>> refresh;
    if (const std::shared_ptr<ZelmarModel> model = weak.lock()) {
        refresh = model->refreshApplicationCustomizationIdentities(ItemResolutionTrigger::primaryAction);
    }
    if (!refresh) {
        co_return false;
    }
    co_await std::move(*refresh);
    co_return !weak.expired();
}

} // namespace

// Begins feedback only for a click that is expected to start an application. The result is empty
// without launch feedback, for other kinds of item, for background applications, when the
// application cannot be opened, and when it is already running.
LaunchRequest makeLaunchFeedbackRequest(ZelmarModel& model, const ResolvedItem& item) {
    ApplicationLaunchFeedback* feedback = model.applicationLaunchFeedback();
    if (feedback == nullptr || item.item->kind != PaletteItemKind::app || item.applicationLaunchesInBackground) {
        return std::nullopt;
    }
    // Asks the default action of the app kind, not the one the modifier keys select, which this
    // function is not given.
    if (!ItemInteractionRouter::defaultAction(PaletteItemKind::app)->isAvailableIn(model.router().context(item))) {
        return std::nullopt;
    }
    const auto& sameItem = model.fileURLsReferToSameItem();
    // Bundles are compared through the model's same-item test instead of plain URL equality. A
    // running application without a bundle URL cannot match and so does not hold back the
    // feedback.
    for (const RunningApplicationDescriptor& application : model.runningApplicationMonitor().applications()) {
        if (application.bundleURL && sameItem(item.url, *application.bundleURL)) {
            return std::nullopt;
        }
    }
    return feedback->beginLaunch(item.url);
}

Task<void> performPrimaryClick(std::weak_ptr<ZelmarModel> weak, PalettePresentationItem cell, Uuid paletteID,
                               std::optional<Uuid> displayRecordID, std::uint64_t modifierFlags,
                               LaunchRequest request) {
    // The pointer leads into cell, which lives in this coroutine's frame, and performPrimaryAction
    // takes the item by value, so neither depends on the caller's data during the wait.
    if (const ResolvedItem* item = cell.resolvedItem()) {
        co_await performPrimaryAction(std::move(weak), *item, paletteID, displayRecordID, modifierFlags,
                                      std::move(request));
        co_return;
    }
    const std::shared_ptr<ZelmarModel> model = weak.lock();
    if (!model) {
        co_return;
    }
    if (std::holds_alternative<PalettePresentationItem::Shortcut>(cell.content.value())) {
        TaskHandle<void> run =
            model->performShortcutAction(ShortcutContextMenuCommand::run, cell, paletteID, displayRecordID);
        co_await run;
    } else if (std::holds_alternative<PalettePresentationItem::Trash>(cell.content.value())) {
        co_await trash_actions::performTrashAction(weak, false, std::move(cell));
    }
}

Task<void> performPrimaryAction(std::weak_ptr<ZelmarModel> weak, ResolvedItem item, Uuid paletteID,
                                std::optional<Uuid> displayRecordID, std::uint64_t modifierFlags,
                                LaunchRequest request) {
    std::shared_ptr<ZelmarModel> model = weak.lock();
    if (!model) {
        co_return;
    }
    // Stays empty when the palette has no model, and the router then chooses without palette
    // settings.
    std::optional<PaletteConfiguration> configuration;
    if (const std::shared_ptr<PaletteModel> paletteModel = model->paletteModel(paletteID, displayRecordID)) {
        configuration = paletteModel->configuration();
    }
    const std::unique_ptr<ItemAction> action = model->router().primaryAction(item, modifierFlags, configuration);
    // Leaves before RunEnd exists, so a do-nothing choice neither creates a launch request nor
    // starts the Finder hook.
    if (dynamic_cast<const DoNothingItemAction*>(action.get()) != nullptr) {
        co_return;
    }
    RunEnd end{model->applicationLaunchFeedback(), std::move(request), std::nullopt};
    if (isFinder(item) && model->beginFinderItemAction) {
        end.finderEnd = model->beginFinderItemAction(true);
    }
    // A request the caller already began is kept, so one click does not begin two.
    if (!end.request) {
        end.request = makeLaunchFeedbackRequest(*model, item);
    }
    if (item.status == Status::authorizationRequired) {
        ItemAuthorization::requestItemAuthorization(*model, item, paletteID, displayRecordID,
                                                    platform::ModifierFlags{modifierFlags});
        end.endLaunch();
        end.endFinderAction();
        co_return;
    }
    // Built only after end.request is settled, because onApplicationOpened takes a copy of it. An
    // earlier copy could be empty, and the opened application would not be tied to this launch.
    ItemActionContext context = primaryContext(*model, item, paletteID, displayRecordID, end.request);
    if (!action->isAvailableIn(context)) {
        Loggers::items.error("Primary action %{public}s rejected for %{public}s, kind %{public}s, status %{public}s, "
                             "palette %{public}s: action is unavailable for the current item state",
                             action->identifier(), item.item->path,
                             "PaletteItemKind(rawValue: \"" + item.item->kind.rawValue + "\")", statusName(item.status),
                             paletteID.uuidString());
        // An unmounted volume is the one rejected case that also asks for the item again; the
        // others end with the log entry.
        if (item.item->kind == PaletteItemKind::volume && item.status == Status::unmounted) {
            ItemAuthorization::requestItemAuthorization(*model, item, paletteID, displayRecordID,
                                                        platform::ModifierFlags{modifierFlags});
        }
        end.endLaunch();
        end.endFinderAction();
        co_return;
    }
    // Placed after the availability check, so a rejected click is not noted as a handled
    // activation.
    if (item.item->kind == PaletteItemKind::app) {
        model->noteAppActivationHandled();
    }
    // Worked out before the action runs and used for success and failure alike. A volume gives
    // true whatever its status; a missing file gives true with a volumeRemountURL and false
    // without one.
    const bool refreshes = item.item->kind == PaletteItemKind::volume ||
                           (item.status == Status::missing && item.volumeRemountURL.has_value());
    // The action may outlive the model; nothing here keeps it alive while the action runs.
    model.reset();

    Expected<void, Error> outcome;
    // An action can report cancellation by throwing or by returning an error. Turning the
    // exception into an error value lets one branch below deal with both.
    try {
        outcome = co_await action->perform(std::move(context));
    } catch (const CancellationError&) {
        outcome = unexpected(Error::cancelled());
    }
    if (outcome) {
        if (refreshes) {
            // Awaited before the hook's end so that the hook stays last. The result can be ignored
            // because nothing after it touches the model.
            co_await refreshAllPalettes(weak);
        }
        end.endFinderAction();
        co_return;
    }
    const Error& error = outcome.error();
    if (isCancellationError(error)) {
        Loggers::items.info("Primary action %{public}s cancelled for %{public}s: %{public}@", action->identifier(),
                            item.item->path, error);
        end.endLaunch();
        end.endFinderAction();
        co_return;
    }
    Loggers::items.error("Primary action %{public}s failed for %{public}s: %{public}@", action->identifier(),
                         item.item->path, error);
    const std::optional<ItemActionError> actionError = itemActionError(error);
    // The recovery receives refreshes, so this branch does no refresh of its own.
    if (actionError == ItemActionError::authorizationRequired) {
        co_await ItemAuthorization::recoverAfterFailedAction(weak, item, paletteID, displayRecordID,
                                                             platform::ModifierFlags{modifierFlags}, refreshes);
    } else {
        // The mark is set before the refresh, so the resolution that follows can already take the
        // failed mount into account. The model is locked anew because it may have gone while the
        // action ran.
        if (actionError == ItemActionError::volumeMountFailed) {
            if (const std::shared_ptr<ZelmarModel> current = weak.lock()) {
                current->markMountAttemptFailed(item.item->id);
            }
        }
        if (refreshes) {
            co_await refreshAllPalettes(weak);
        }
    }
    end.endLaunch();
    end.endFinderAction();
}

} // namespace zelmar::primary_action
