/*
 * Changes the login item on request, then publishes the status the system reports, not the one
 * asked for.
 */
#include "settings/login/login_item_controller.h"

#include "foundation/logging/loggers.h"

namespace zelmar::settings {

void LoginItemController::setEnabled(bool enabled) {
    // Cleared first, so an error from an earlier attempt does not outlast a successful one.
    lastErrorDescription_.set(std::nullopt);
    const Expected<void, Error> changed = enabled ? loginItems_.registerMainApp() : loginItems_.unregisterMainApp();
    if (!changed) {
        Loggers::storage.error("Could not %{public}s the login item: %{public}@", enabled ? "register" : "unregister",
                               changed.error());
        lastErrorDescription_.set(changed.error().localizedDescription());
    }
    // Runs after a failure too, so the published value returns to what is really registered.
    refresh();
}

void LoginItemController::refresh() {
    isEnabled_.set(loginItems_.status() == platform::LoginItemStatus::enabled);
    changeRefusal_.set(loginItems_.changeRefusal());
}

} // namespace zelmar::settings
