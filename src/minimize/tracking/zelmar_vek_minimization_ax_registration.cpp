#include "minimize/tracking/zelmar_vek_minimization_ax_registration.h"

#include "minimize/tracking/zelmar_vek_minimization_uptime.h"

#include <algorithm>
#include <chrono>

namespace zelmar {

void ZelmarVekMinimizationAXRegistration::resetPending() {
    pending.clear();
    for (const std::string& name : notifications) {
        if (!unsupported.contains(name)) {
            pending.push_back(name);
        }
    }
}

std::vector<ZelmarVekMinimizationAXRegistration::Failure>
ZelmarVekMinimizationAXRegistration::registerPending(double budget, const Add& add, const Clock& clock) {
    std::vector<Failure> failures;
    const double deadline = uptimeSeconds(clock) + budget;
    const std::vector<std::string> walk = pending;
    const auto takeOff = [this](const std::string& name) { std::erase(pending, name); };
    for (const std::string& name : walk) {
        const double remaining = deadline - uptimeSeconds(clock);
        if (!(remaining > 0)) {
            break;
        }
        const double before = uptimeSeconds(clock);
        const platform::AXError result = add(name, static_cast<float>(remaining));
        const double after = uptimeSeconds(clock);
        if (result == platform::kAXErrorSuccess || result == platform::kAXErrorNotificationAlreadyRegistered) {
            takeOff(name);
            continue;
        }
        failures.push_back({name, result, static_cast<float>(remaining), after - before});
        if (result != platform::kAXErrorNotImplemented && result != platform::kAXErrorNotificationUnsupported) {
            break;
        }
        unsupported.insert(name);
        takeOff(name);
    }
    return failures;
}

} // namespace zelmar
