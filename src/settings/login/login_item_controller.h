#pragma once

// LoginItemController: opens the application at login, or stops it, through the system's login
// items, and tells its views whether the application is registered now and why the last change
// failed. The system is the authority: `isEnabled` is only ever what the system reports.
//
// - `setEnabled` clears the last error, always asks the system (also for the state already shown),
//   records and logs a failure, then reads the status again; only `enabled` counts as registered.
// - `refresh` reads the status without changing anything; the owner calls it when its view comes on
//   screen and whenever the application becomes active. With the status it reads `changeRefusal`:
//   why the system would refuse any change now (another program's entry in the way), so that the
//   view can say so before the user tries.
// - The properties notify only when their value changes.
// Main thread only; the login items must outlive the controller.

#include "platform/system/login_items.h"

#include "foundation/observation/observed.h"

#include <optional>
#include <string>

namespace zelmar::settings {

class LoginItemController {
public:
    explicit LoginItemController(platform::LoginItems& loginItems) : loginItems_(loginItems) {}

    bool isEnabled() const { return isEnabled_.get(); }
    const std::optional<std::string>& lastErrorDescription() const { return lastErrorDescription_.get(); }
    const std::optional<std::string>& changeRefusal() const { return changeRefusal_.get(); }

    void setEnabled(bool enabled);
    void refresh();

private:
    platform::LoginItems& loginItems_;
    Observed<bool> isEnabled_{false};
    Observed<std::optional<std::string>> lastErrorDescription_;
    Observed<std::optional<std::string>> changeRefusal_;
};

} // namespace zelmar::settings
