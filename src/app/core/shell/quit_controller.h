#pragma once

// ZelmarVekQuitController: guards the Quit command. Without a Dock icon, Command-Q asks "Are you sure
// you want to Quit Zelmar Vek?" before quitting; a Quit chosen with the mouse, or Command-Q while
// the Dock icon shows, quits at once. A second Command-Q while the question is open does nothing.
// Main thread only; the delegate creates the one instance and supplies the two operations.

#include "app/core/identity/activation_policy.h"

#include "platform/ui/alerts.h"
#include "platform/windows/input_event.h"

#include <functional>
#include <optional>

namespace zelmar::app {

class ZelmarVekQuitController {
public:
    // Runs the alert modally in front of everything and answers the chosen button.
    using ShowConfirmation = std::function<platform::ModalResponse(const platform::Alert&)>;
    using Terminate = std::function<void()>;

    ZelmarVekQuitController(ShowConfirmation showConfirmation, Terminate terminate)
        : showConfirmation_(std::move(showConfirmation)), terminate_(std::move(terminate)) {}

    // `event` is the application's current event, if any.
    void handleQuitCommand(const std::optional<platform::InputEvent>& event, ActivationPolicy policy);

    bool isShowingConfirmation() const { return isShowingConfirmation_; }

    // Whether the event is Command-Q typed while the application has no Dock icon.
    static bool isCommandQWithoutDockIcon(const std::optional<platform::InputEvent>& event, ActivationPolicy policy);
    static platform::Alert confirmationAlert();

private:
    ShowConfirmation showConfirmation_;
    Terminate terminate_;
    bool isShowingConfirmation_ = false;
};

} // namespace zelmar::app
