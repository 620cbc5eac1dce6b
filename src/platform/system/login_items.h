#pragma once

// LoginItems: whether the main application opens when the user logs in, as the system keeps it.
//
// - `registerMainApp` and `unregisterMainApp` change the registration and fail with an error the
//   user can read; neither touches what another program keeps.
// - `status` reads the registration now; only `enabled` means the application will open at login.
//   `requiresApproval` and `notFound` exist where the system asks the user to approve an item or
//   cannot find the application.
// - `changeRefusal` says, in words the user can read, why any change would be refused now (what
//   another program keeps stands in the way); none when a change may go ahead.
// Main thread only.

#include "foundation/error.h"
#include "foundation/expected.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zelmar::platform {

enum class LoginItemStatus : std::uint8_t { notRegistered, enabled, requiresApproval, notFound };

class LoginItems {
public:
    virtual ~LoginItems() = default;
    virtual Expected<void, Error> registerMainApp() = 0;
    virtual Expected<void, Error> unregisterMainApp() = 0;
    virtual LoginItemStatus status() const = 0;
    virtual std::optional<std::string> changeRefusal() const = 0;
};

} // namespace zelmar::platform
