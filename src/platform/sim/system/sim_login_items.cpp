/*
 * Turns the host's autostart entry into a login item that fault rules and an approval switch can
 * influence. Both registration calls go through change, which asks for a fault first, then edits
 * the entry, and logs either outcome.
 */
#include "platform/sim/system/sim_login_items.h"

#include "platform/sim/world.h"

#include <string>

namespace zelmar::platform::sim {

SimLoginItems::SimLoginItems(World& world)
    : world_(world), entry_(world.mainBundle().identifierOrDevelopment(), world.mainBundle().executablePath()) {}

Expected<void, Error> SimLoginItems::registerMainApp() {
    return change("register");
}

Expected<void, Error> SimLoginItems::unregisterMainApp() {
    return change("unregister");
}

Expected<void, Error> SimLoginItems::change(const char* operation) {
    const std::string name = operation;
    if (std::optional<FaultAction> fault = world_.faults().take("LoginItems." + name)) {
        // The description is logged before the error is moved into the result.
        world_.calls().record("LoginItems", name, {}, fault->error.description);
        return unexpected(std::move(fault->error));
    }
    Expected<void, Error> result = name == "register" ? entry_.registerMainApp() : entry_.unregisterMainApp();
    world_.calls().record("LoginItems", name, {}, result ? "" : result.error().description);
    return result;
}

LoginItemStatus SimLoginItems::status() const {
    // The approval switch hides only an enabled entry; other statuses pass through unchanged.
    const LoginItemStatus status = entry_.status();
    return requiresApproval_ && status == LoginItemStatus::enabled ? LoginItemStatus::requiresApproval : status;
}

} // namespace zelmar::platform::sim
