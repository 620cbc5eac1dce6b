/*
 * Holds the answers a facility gives when it overrides nothing optional, refusing actions and
 * reporting no changes, next to record equality and a bundle identifier filter over the facility's
 * own list.
 */
#include "platform/apps/running_applications.h"

namespace zelmar::platform {

bool isSameApplication(const RunningApplication& a, const RunningApplication& b) {
    if (&a == &b) {
        return true;
    }
    // The launch date tells apart two processes that held the same identifier in turn: 500
    // launched at 9:00 differs from 500 launched at 10:00. Two absent dates compare equal.
    return a.processIdentifier > 0 && a.processIdentifier == b.processIdentifier && a.launchDate == b.launchDate;
}

std::vector<RunningApplicationRef> RunningApplications::runningApplications(std::string_view bundleIdentifier) const {
    std::vector<RunningApplicationRef> matching;
    for (RunningApplicationRef& application : runningApplications()) {
        // A record without an identifier never matches, not even when the empty string is asked
        // for.
        if (application->bundleIdentifier == bundleIdentifier) {
            matching.push_back(std::move(application));
        }
    }
    return matching;
}

ApplicationMessages& RunningApplications::applicationMessages() {
    // Never emitted: a facility without messages hands out connections that stay silent.
    static ApplicationMessages silent;
    return silent;
}

Connection RunningApplications::observe(const RunningApplicationRef&, RunningApplicationProperty,
                                        std::function<void()>) {
    return {};
}

bool RunningApplications::activate(const RunningApplicationRef&, ActivationOptions) {
    return false;
}

bool RunningApplications::hide(const RunningApplicationRef&) {
    return false;
}

bool RunningApplications::unhide(const RunningApplicationRef&) {
    return false;
}

bool RunningApplications::terminate(const RunningApplicationRef&) {
    return false;
}

bool RunningApplications::forceTerminate(const RunningApplicationRef&) {
    return false;
}

} // namespace zelmar::platform
