#pragma once

// Permissions: what the user granted this process: Accessibility, Screen Recording, listening to
// input events, and sending Apple events to another application (Automation), and the System
// Settings panes where the user changes them.
//
// - Preflights (`isAccessibilityTrusted`, `preflightScreenCapture`, `preflightListenEvent`) never
//   prompt. Nothing is pushed: callers read again when the application becomes active or when they
//   are asked to refresh, and a change the user made in System Settings shows at the next read.
// - Requests may show the system's prompt and block until the user answers (call them off the main
//   thread). What they answer is only a hint: callers judge by a later preflight.
// - `determinePermissionToAutomate` answers an OSStatus: noErr when granted,
//   errAEEventWouldRequireUserConsent when the user has not been asked yet (and `askUserIfNeeded`
//   is false), errAEEventNotPermitted when refused, and anything else (procNotFound for a target
//   that does not run) when the answer cannot be had. With `askUserIfNeeded` it may prompt and
//   block as a request does.
// - `openPane` opens System Settings on the pane; false when it could not be opened.
// On a host that has no such permissions (a Linux desktop) every one reads granted.
// Safe from any thread.

#include <cstdint>
#include <string_view>

namespace zelmar::platform {

enum class PrivacyPane : std::uint8_t { accessibility, automation, screenCapture };

// "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility" and so on.
std::string_view privacyPaneURL(PrivacyPane pane);

class Permissions {
public:
    using OSStatus = std::int32_t;

    virtual ~Permissions() = default;
    virtual bool isAccessibilityTrusted() const = 0;
    virtual bool preflightScreenCapture() const = 0;
    virtual bool preflightListenEvent() const = 0;
    // Prompts when the user has not been asked yet; answers whether the process is trusted now.
    virtual bool requestAccessibility() = 0;
    virtual bool requestScreenCapture() = 0;
    virtual bool requestListenEvent() = 0;
    virtual OSStatus determinePermissionToAutomate(std::string_view bundleIdentifier, bool askUserIfNeeded) = 0;
    virtual bool openPane(PrivacyPane pane) = 0;
};

} // namespace zelmar::platform
