#pragma once

// DockScreenshotCapture: the state of hiding the Dock while a screen capture runs: the failure of
// the last attempt (kept until one succeeds) and the one retry that a failure starts.
//
// - The retry runs once, as soon as the main thread is free, unless it was cancelled first; a new
//   capture call, switching protection off and the controller's teardown cancel it.
// - `hidesAtOnce` is the immediate hiding: the live auto-hide call, then the stored value proved
//   by reading it back; the Dock cannot take it live: `completionUnavailable` for "autohide".
// Main thread only.

#include "dock/preferences/access/dock_settings_access.h"

#include <functional>
#include <optional>

namespace zelmar {

class DockScreenshotCapture {
public:
    explicit DockScreenshotCapture(DockReloadScheduler scheduler) : scheduler_(std::move(scheduler)) {}
    ~DockScreenshotCapture() { cancelRetry(); }

    DockScreenshotCapture(const DockScreenshotCapture&) = delete;
    DockScreenshotCapture& operator=(const DockScreenshotCapture&) = delete;

    const std::optional<Error>& failure() const { return failure_; }
    void setFailure(std::optional<Error> failure) { failure_ = std::move(failure); }
    bool hasRetry() const { return static_cast<bool>(cancelRetry_); }
    void startRetry(std::function<void()> retry);
    // The retry drops its own handle when it runs.
    void retryStarted() { cancelRetry_ = nullptr; }
    void cancelRetry();

    static Expected<void, Error> hidesAtOnce(const DockSettingsAccess& access);

private:
    DockReloadScheduler scheduler_;
    std::optional<Error> failure_;
    std::function<void()> cancelRetry_;
};

} // namespace zelmar
