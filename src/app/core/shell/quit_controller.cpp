/*
 * Routes a Quit command either straight to termination or through a modal question, depending on
 * the current event and the activation policy. The event test and the alert are static and hold no
 * state; the one piece of state is a flag that guards against re-entry.
 */
#include "app/core/shell/quit_controller.h"

#include "foundation/text/localized_strings.h"

#include <algorithm>
#include <cctype>

namespace zelmar::app {

namespace {

bool isLetterQ(const std::string& text) {
    return text.size() == 1 && std::tolower(static_cast<unsigned char>(text[0])) == 'q';
}

} // namespace

bool ZelmarVekQuitController::isCommandQWithoutDockIcon(const std::optional<platform::InputEvent>& event,
                                                        ActivationPolicy policy) {
    if (!event || policy == ActivationPolicy::regular || event->type != platform::EventType::keyDown) {
        return false;
    }
    // Tested for equality, so a further modifier among these keys rules the event out.
    if (event->modifierFlags.keys().rawValue != platform::ModifierFlags::command) {
        return false;
    }
    return isLetterQ(event->characters) || isLetterQ(event->charactersIgnoringModifiers);
}

platform::Alert ZelmarVekQuitController::confirmationAlert() {
    platform::Alert alert;
    alert.style = platform::AlertStyle::warning;
    alert.messageText = localizedString("Are you sure you want to Quit Zelmar Vek?");
    // The order matters: handleQuitCommand takes the first button as consent to quit.
    alert.buttons = {localizedString("Quit Zelmar Vek"), localizedString("Cancel")};
    return alert;
}

void ZelmarVekQuitController::handleQuitCommand(const std::optional<platform::InputEvent>& event,
                                                ActivationPolicy policy) {
    if (!isCommandQWithoutDockIcon(event, policy)) {
        if (terminate_) {
            terminate_();
        }
        return;
    }
    if (isShowingConfirmation_) {
        return;
    }
    // Set before the modal call, during which another Command-Q may arrive and re-enter this
    // method.
    isShowingConfirmation_ = true;
    const platform::ModalResponse response =
        showConfirmation_ ? showConfirmation_(confirmationAlert()) : platform::kModalResponseAbort;
    if (response == platform::kAlertFirstButtonReturn && terminate_) {
        terminate_();
    }
    // Reached if terminate_ returns, so the question can be asked again.
    isShowingConfirmation_ = false;
}

} // namespace zelmar::app
