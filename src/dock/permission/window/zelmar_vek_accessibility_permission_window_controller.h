#pragma once

// ZelmarVekAccessibilityPermissionWindowController: the controller of the window that asks the user
// for Accessibility permission, which runs as the application's modal window. Other windows ask two
// things of it: whether a window is a permission window (`controllerOf`, as the platform's window
// controller of a window), and the level that keeps the window above the Dock and the palettes.
//
// - `controllerOf(number)` is the live controller whose window has that number; none otherwise.
// - The window stands at `windowLevel()` from creation.
// - `windowLevel()` is computed once per process from the Dock's level: one above it (palettes sit
//   at the Dock's level), but never below the modal-panel level.
// Main thread only.

#include "platform/identifiers.h"
#include "platform/windows/own_window.h"

#include <cstdint>
#include <memory>

namespace zelmar {

// The permission window's level for a Dock at `dockWindowLevel`.
std::int32_t accessibilityPermissionWindowLevel(std::int32_t dockWindowLevel);

class ZelmarVekAccessibilityPermissionWindowController {
public:
    explicit ZelmarVekAccessibilityPermissionWindowController(std::unique_ptr<platform::OwnWindow> window);
    ~ZelmarVekAccessibilityPermissionWindowController();
    ZelmarVekAccessibilityPermissionWindowController(const ZelmarVekAccessibilityPermissionWindowController&) = delete;
    ZelmarVekAccessibilityPermissionWindowController&
    operator=(const ZelmarVekAccessibilityPermissionWindowController&) = delete;

    static ZelmarVekAccessibilityPermissionWindowController* controllerOf(platform::WindowNumber number);
    static std::int32_t windowLevel();

    platform::OwnWindow& window() const { return *window_; }

private:
    std::unique_ptr<platform::OwnWindow> window_;
};

} // namespace zelmar
