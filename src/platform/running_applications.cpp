#include "platform/running_applications.h"

namespace zelmar::platform {

std::vector<RunningApplicationRef> RunningApplications::runningApplications(std::string_view bundleIdentifier) const {
    std::vector<RunningApplicationRef> matching;
    for (RunningApplicationRef& application : runningApplications()) {
        if (application->bundleIdentifier == bundleIdentifier) {
            matching.push_back(std::move(application));
        }
    }
    return matching;
}

} // namespace zelmar::platform
