/*
 * Chooses the alert a palette window should present and clears the failure behind it once the
 * alert closes. `update` takes in a new keep failure, asks `next` for the alert of highest
 * priority and, if none is open, records its kind in `open_`. The caller then presents it and must
 * report its closing through `close`, because `open_` holds back further alerts until then. `next`
 * changes nothing, so the choice is made afresh in every `update`.
 */
#include "palette/root_view/alerts/palette_alerts.h"

#include "foundation/text/localized_strings.h"

namespace zelmar {
namespace {

// Index into the button list that `next` gives the Shortcut alert; the two must stay in step.
constexpr std::size_t kChooseAnotherShortcut = 0;

platform::Alert alertOf(std::string title, std::string message, std::vector<std::string> buttons) {
    platform::Alert alert;
    alert.messageText = std::move(title);
    alert.informativeText = std::move(message);
    alert.buttons = std::move(buttons);
    return alert;
}

} // namespace

PaletteAlerts::PaletteAlerts()
    : keepFailures_([this](const std::optional<KeepRunningApplicationFailure>&,
                           const std::optional<KeepRunningApplicationFailure>& current) {
          if (current) {
              presentedKeep_ = current;
          }
      }) {}

std::optional<PaletteAlerts::Presentation> PaletteAlerts::next(const PaletteModel& model) const {
    const ItemRequests& requests = model.requests();
    if (const auto& failure = requests.shortcutFailure()) {
        // The message is the Shortcut's own text, shown as it is.
        return Presentation{Kind::shortcut,
                            alertOf(localizedString("Shortcut Action Failed"), failure->message,
                                    {localizedString("Choose Another Shortcut…"), localizedString("OK")})};
    }
    if (presentedKeep_) {
        return Presentation{Kind::keepRunningApplication,
                            alertOf(localizedString("Application Could Not Be Kept"),
                                    localizedString("Zelmar could not save persistent access to %@, so the "
                                                    "application was not kept in this palette. Please try again.",
                                                    {presentedKeep_->displayName}),
                                    {localizedString("OK")})};
    }
    if (const auto& purpose = requests.itemFileSelectionFailure()) {
        const bool replace = *purpose == ItemFileSelectionRequest::Purpose::replaceItem;
        return Presentation{
            Kind::fileSelection,
            replace
                ? alertOf(localizedString("Item Could Not Be Replaced"),
                          localizedString("Zelmar could not replace the item with the selected file, folder, app, or "
                                          "volume. Please try again."),
                          {localizedString("OK")})
                : alertOf(localizedString("Access Could Not Be Restored"),
                          localizedString("Zelmar could not save access to the selected item. Please try selecting it "
                                          "again."),
                          {localizedString("OK")})};
    }
    return std::nullopt;
}

std::optional<PaletteAlerts::Presentation> PaletteAlerts::update(const PaletteModel& model) {
    // This comes first because `next` reads `presentedKeep_`, which the callback fills. `next` in
    // turn runs before the test of `open_`, so that its reads are made while an alert is open too.
    keepFailures_.update(model.requests().keepRunningApplicationFailure());
    std::optional<Presentation> presentation = next(model);
    if (open_ || !presentation) {
        return std::nullopt;
    }
    open_ = presentation->kind;
    return presentation;
}

void PaletteAlerts::close(PaletteModel& model, const PaletteRootActions& actions, Kind kind, std::size_t buttonIndex) {
    // A close that names another kind than the open one leaves `open_` as it is, but still clears
    // that other kind's failure below.
    if (open_ == kind) {
        open_.reset();
    }
    ItemRequests& requests = model.requests();
    switch (kind) {
    case Kind::shortcut: {
        const std::optional<ShortcutActionFailure> failure = requests.shortcutFailure();
        // Button 0 with a failure present opens the editor and then asks for the picker; button 1
        // or a dismissal goes straight to clearing.
        if (failure && buttonIndex == kChooseAnotherShortcut) {
            const PaletteInstanceID instance{model.configuration().id, model.displayRecordID()};
            if (actions.editPalette) {
                actions.editPalette(instance);
            }
            if (actions.requestShortcutPicker) {
                actions.requestShortcutPicker(instance, failure->itemID);
            }
        }
        // Cleared whatever the button, since this failure ranks first in `next`: left in place, it
        // would be presented again at the next `update`, ahead of the other two.
        requests.setShortcutFailure(std::nullopt);
        return;
    }
    case Kind::keepRunningApplication:
        if (presentedKeep_) {
            // The id is read from the copy, so this must come before the reset.
            requests.dismissKeepRunningApplicationFailure(presentedKeep_->id);
            presentedKeep_.reset();
        }
        return;
    case Kind::fileSelection:
        if (requests.itemFileSelectionFailure()) {
            requests.setItemFileSelectionFailure(std::nullopt);
        }
        return;
    }
}

} // namespace zelmar
