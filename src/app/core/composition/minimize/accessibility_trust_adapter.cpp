#include "app/core/composition/minimize/accessibility_trust_adapter.h"

#include <utility>

namespace zelmar::app {

namespace {

// How a request of the coordinator ended, as the restoration reads it. It holds the coordinator
// itself, not the adapter.
Task<AccessibilityTrust::Authorization>
authorizeRestoring(std::shared_ptr<ZelmarVekAccessibilityPermissionCoordinator> permissions, std::string name) {
    using Authorization = AccessibilityTrust::Authorization;
    ZelmarVekAccessibilityPermissionPurpose purpose =
        ZelmarVekAccessibilityPermissionPurpose::unminimizeAllWindows(std::move(name));
    const Expected<void, Error> authorized =
        co_await ZelmarVekAccessibilityPermissionCoordinator::authorize(std::move(permissions), std::move(purpose));
    if (authorized) {
        co_return Authorization{};
    }
    if (isCancellation(authorized.error())) {
        co_return Authorization{Authorization::Outcome::cancelled, {}};
    }
    co_return Authorization{Authorization::Outcome::failed, authorized.error().debugDescription()};
}

} // namespace

Task<AccessibilityTrust::Authorization> AccessibilityTrustAdapter::authorize(std::string applicationName) {
    return authorizeRestoring(permissions_, std::move(applicationName));
}

} // namespace zelmar::app
