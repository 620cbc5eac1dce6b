#pragma once

// RegisteredPermissionWindowContent: a permission window that only stands in the window registry,
// for headless runs: its content is the model itself, read by whoever drives it, and its height a
// fixed one at the window's width. Centring uses the primary screen's visible frame.
// Main thread only.

#include "dock/permission/window/zelmar_vek_accessibility_permission_window_controller.h"

#include "platform/windows/registered_window.h"

namespace zelmar {

class RegisteredPermissionWindowContent final : public ZelmarVekAccessibilityPermissionWindowContent {
public:
    static constexpr double height = 220;

    RegisteredPermissionWindowContent(platform::WindowRegistry& registry, const platform::Screens* screens)
        : window_(registry, false), screens_(screens) {
        window_.setFrame(Rect(0, 0, width, height));
    }

    platform::OwnWindow& window() override { return window_; }
    void centre() override { window_.setFrame(centredOnPrimaryScreen(window_.frame(), screens_)); }
    void close() override { window_.orderOut(); }

private:
    platform::RegisteredWindow window_;
    const platform::Screens* screens_;
};

} // namespace zelmar
