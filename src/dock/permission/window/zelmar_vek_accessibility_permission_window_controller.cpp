#include "dock/permission/window/zelmar_vek_accessibility_permission_window_controller.h"

#include "platform/windows/window_server.h"

#include <algorithm>
#include <map>

namespace zelmar {

namespace {

// Main thread only, like the controllers.
std::map<platform::WindowNumber, ZelmarVekAccessibilityPermissionWindowController*>& liveControllers() {
    static std::map<platform::WindowNumber, ZelmarVekAccessibilityPermissionWindowController*> controllers;
    return controllers;
}

} // namespace

std::int32_t accessibilityPermissionWindowLevel(std::int32_t dockWindowLevel) {
    return std::max(dockWindowLevel + 1, platform::windowLevel(platform::WindowLevelKey::modalPanel));
}

ZelmarVekAccessibilityPermissionWindowController::ZelmarVekAccessibilityPermissionWindowController(
    std::unique_ptr<platform::OwnWindow> window)
    : window_(std::move(window)) {
    window_->setLevel(windowLevel());
    liveControllers()[window_->windowNumber()] = this;
}

ZelmarVekAccessibilityPermissionWindowController::~ZelmarVekAccessibilityPermissionWindowController() {
    liveControllers().erase(window_->windowNumber());
}

ZelmarVekAccessibilityPermissionWindowController*
ZelmarVekAccessibilityPermissionWindowController::controllerOf(platform::WindowNumber number) {
    const auto& controllers = liveControllers();
    const auto found = controllers.find(number);
    return found == controllers.end() ? nullptr : found->second;
}

std::int32_t ZelmarVekAccessibilityPermissionWindowController::windowLevel() {
    static const std::int32_t level =
        accessibilityPermissionWindowLevel(platform::windowLevel(platform::WindowLevelKey::dock));
    return level;
}

} // namespace zelmar
