/*
 * Tells whether two application records stand for one process, and filters the running list by
 * bundle identifier, keeping its order.
 */
#include "platform/running_applications.h"

namespace zelmar::platform {

bool isSameApplication(const RunningApplication& a, const RunningApplication& b) {
    if (&a == &b) {
        return true;
    }
    return a.processIdentifier > 0 && a.processIdentifier == b.processIdentifier && a.launchDate == b.launchDate;
}

std::vector<RunningApplicationRef> RunningApplications::runningApplications(std::string_view bundleIdentifier) const {
    std::vector<RunningApplicationRef> matching;
    for (RunningApplicationRef& application : runningApplications()) {
        // A record without a bundle identifier matches nothing, not even an empty string.
        if (application->bundleIdentifier == bundleIdentifier) {
            matching.push_back(std::move(application));
        }
    }
    return matching;
}

} // namespace zelmar::platform
