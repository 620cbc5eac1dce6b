#pragma once

// AccessibilityTrustAdapter: window tracking's Accessibility trust, answered by the program's one
// permission coordinator; the restoring of all windows of an application asks it with the purpose
// "Unminimize All Windows".

#include "minimize/coordination/accessibility_trust.h"

#include "dock/permission/zelmar_vek_accessibility_permission_coordinator.h"

#include <memory>
#include <string>
#include <utility>

namespace zelmar::app {

class AccessibilityTrustAdapter final : public AccessibilityTrust {
public:
    explicit AccessibilityTrustAdapter(std::shared_ptr<ZelmarVekAccessibilityPermissionCoordinator> permissions)
        : permissions_(std::move(permissions)) {}

    bool isTrusted() override { return permissions_->isTrusted(); }
    Signal<bool>& trustChanged() override { return permissions_->trustChanged(); }
    Task<Authorization> authorize(std::string applicationName) override;

private:
    std::shared_ptr<ZelmarVekAccessibilityPermissionCoordinator> permissions_;
};

} // namespace zelmar::app
