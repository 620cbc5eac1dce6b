/*
 * Runs a shortcut command as a main-executor task, from the cell's saved reference to its logged
 * or shown outcome. The task holds the object weakly: it locks it to check and mark the run,
 * releases it for the length of the perform, and locks it again to deal with the result. The set
 * of running identifiers is the shared state. A run enters it before its context is made, and the
 * paths that follow the perform take it out again while the object still lives.
 */
#include "central/actions/shortcut_actions.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"

#include <variant>

namespace zelmar {

std::shared_ptr<ShortcutActions> ShortcutActions::create(Environment environment) {
    return std::make_shared<ShortcutActions>(Private{}, std::move(environment));
}

ShortcutActions::ShortcutActions(Private, Environment environment) : environment_(std::move(environment)) {}

TaskHandle<void> ShortcutActions::performShortcutAction(ShortcutContextMenuCommand command,
                                                        PalettePresentationItem cell, Uuid paletteID,
                                                        std::optional<Uuid> displayRecordID) {
    return spawn(*environment_.mainExecutor,
                 perform(weak_from_this(), command, std::move(cell), std::move(paletteID), std::move(displayRecordID)));
}

// Commands other than run never enter the set, so finishing an edit leaves the mark of a run of
// the same shortcut in place.
void ShortcutActions::endShortcutRun(ShortcutContextMenuCommand command, const std::string& shortcutID) {
    if (command == ShortcutContextMenuCommand::run) {
        setRunning(shortcutID, false);
    }
}

void ShortcutActions::setRunning(const std::string& shortcutID, bool running) {
    // insert tells whether the identifier is new and erase how many it removed (0 or 1), so
    // clearing an absent mark publishes nothing.
    const bool changed =
        running ? runningShortcutIDs_.insert(shortcutID).second : runningShortcutIDs_.erase(shortcutID);
    if (changed && environment_.runningShortcutsChanged) {
        environment_.runningShortcutsChanged(runningShortcutIDs_);
    }
}

void ShortcutActions::showFailure(const Uuid& paletteID, const std::optional<Uuid>& displayRecordID, const Uuid& itemID,
                                  std::string message) const {
    if (environment_.showFailure) {
        environment_.showFailure(paletteID, displayRecordID, ShortcutActionFailure{Uuid::random(), itemID, message});
    }
}

Task<void> ShortcutActions::perform(std::weak_ptr<ShortcutActions> weak, ShortcutContextMenuCommand command,
                                    PalettePresentationItem cell, Uuid paletteID, std::optional<Uuid> displayRecordID) {
    std::shared_ptr<ShortcutActions> self = weak.lock();
    if (!self) {
        co_return;
    }
    const std::optional<PaletteItem> item = cell.paletteItem();
    if (!item) {
        Loggers::items.error("Cannot perform shortcut action without a persisted item");
        co_return;
    }
    const auto* shortcutCell = std::get_if<PalettePresentationItem::Shortcut>(&cell.content.value());
    if (!shortcutCell || !shortcutCell->item->shortcut) {
        Loggers::items.error("Shortcut item %{public}s has no saved reference", item->id.uuidString());
        self->showFailure(paletteID, displayRecordID, item->id,
                          std::string(description(ShortcutServiceError::missing)));
        co_return;
    }
    const ShortcutReference reference = *shortcutCell->item->shortcut;
    if (command == ShortcutContextMenuCommand::run) {
        // No suspension lies between this test and the mark, so two quick clicks on the main
        // executor cannot both pass.
        if (self->runningShortcutIDs_.contains(reference.id)) {
            co_return;
        }
        self->setRunning(reference.id, true);
    }
    const ItemActionContext context = self->environment_.makeContext(cell);
    // Without this release the coroutine would keep the object alive for as long as the shortcut
    // runs.
    self.reset();

    Expected<void, Error> outcome;
    try {
        // A thrown cancellation becomes a failed outcome; left to escape, it would skip the code
        // below that clears the running mark.
        outcome = co_await ShortcutItemAction(command).perform(context);
    } catch (const CancellationError&) {
        outcome = unexpected(Error::cancelled());
    }
    self = weak.lock();
    // The running set went with the object, so no mark is left to clear.
    if (!self) {
        co_return;
    }
    if (outcome) {
        self->endShortcutRun(command, reference.id);
        co_return;
    }
    const Error& error = outcome.error();
    if (error.domain == ErrorDomain::task) {
        Loggers::items.debug("Shortcut action cancelled for %{public}s", reference.id);
        self->endShortcutRun(command, reference.id);
        co_return;
    }
    Loggers::items.error("Shortcut action failed for %{public}s (%{public}s): %{public}@", reference.name, reference.id,
                         error);
    // A cancel by the user is matched by domain and code together: −128 alone means something else in
    // other domains, and such a failure must still be shown.
    if (isCancellation(error)) {
        self->endShortcutRun(command, reference.id);
        co_return;
    }
    // A missing shortcut is both marked and shown: this branch does not return.
    if (shortcutServiceError(error) == ShortcutServiceError::missing && self->environment_.markUnavailable) {
        self->environment_.markUnavailable(reference.id);
    }
    self->showFailure(paletteID, displayRecordID, item->id, error.localizedDescription());
    self->endShortcutRun(command, reference.id);
}

} // namespace zelmar
