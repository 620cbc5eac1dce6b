#pragma once

// ZelmarVekMinimizationAXRegistration: the Accessibility notifications one target (an application or
// one of its windows) should be registered for, and those still to register.
//
// - `resetPending` puts every notification back that the application has not declared unsupported.
// - `registerPending` registers what is pending within a time budget on the uptime clock, each call
//   given the time that remains as its time-out. Success and "already registered" take a name off
//   the list; "not implemented" and "unsupported" take it off for good; any other error stops the
//   walk, leaving that name and the rest pending. Returns the failures in the order they happened.

#include "platform/windows/accessibility.h"

#include "foundation/async/clocks/clock.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace zelmar {

struct ZelmarVekMinimizationAXRegistration {
    struct Failure {
        std::string notification;
        platform::AXError error = platform::kAXErrorSuccess;
        float timeout = 0;
        double elapsed = 0;

        bool operator==(const Failure&) const = default;
    };
    // Registers one notification with a time-out in seconds.
    using Add = std::function<platform::AXError(const std::string& notification, float timeout)>;

    std::vector<std::string> pending;
    std::set<std::string> unsupported;
    std::vector<std::string> notifications;

    void resetPending();
    std::vector<Failure> registerPending(double budget, const Add& add, const Clock& clock);
};

} // namespace zelmar
