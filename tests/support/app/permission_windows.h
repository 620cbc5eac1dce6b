#pragma once

// The program's Accessibility permission windows as a user meets them: the one in front, its
// title and primary button, and its buttons pressed.

#include "dock/permission/window/zelmar_vek_accessibility_permission_window_controller.h"

#include <string>

namespace zelmar::test_support {

// The newest open permission window; null when none is open.
inline ZelmarVekAccessibilityPermissionWindowController* frontPermissionWindow() {
    const auto open = ZelmarVekAccessibilityPermissionWindowController::openControllers();
    return open.empty() ? nullptr : open.back();
}

// What the primary button reads.
inline std::string primaryButtonTitle(const ZelmarVekAccessibilityPermissionWindowController& window) {
    return window.model().phase() == ZelmarVekAccessibilityPermissionModel::Phase::ready ? "Continue"
                                                                                         : "Open System Settings";
}

inline void pressPrimaryButton(ZelmarVekAccessibilityPermissionWindowController& window) {
    window.model().performPrimaryAction();
}

inline void pressCancel(ZelmarVekAccessibilityPermissionWindowController& window) {
    window.model().finish(false);
}

} // namespace zelmar::test_support
