#pragma once

// A login-item service whose answers a test sets: what registering leaves as the status, an error
// that fails the next changes and the refusal it tells before any change. It records the changes asked of it.

#include "platform/system/login_items.h"

#include <optional>
#include <string>
#include <vector>

namespace zelmar::test_support {

class FakeLoginItems final : public platform::LoginItems {
public:
    Expected<void, Error> registerMainApp() override { return change(true); }
    Expected<void, Error> unregisterMainApp() override { return change(false); }
    platform::LoginItemStatus status() const override { return current; }
    std::optional<std::string> changeRefusal() const override { return refusal; }

    platform::LoginItemStatus current = platform::LoginItemStatus::notRegistered;
    platform::LoginItemStatus afterRegistering = platform::LoginItemStatus::enabled;
    std::optional<Error> failure;
    std::optional<std::string> refusal;
    std::vector<std::string> calls;

private:
    Expected<void, Error> change(bool registering) {
        calls.push_back(registering ? "register" : "unregister");
        if (failure) {
            return unexpected(*failure);
        }
        current = registering ? afterRegistering : platform::LoginItemStatus::notRegistered;
        return {};
    }
};

} // namespace zelmar::test_support
