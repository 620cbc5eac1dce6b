/*
 * Schedules one cancellable retry with zero delay, and hides the Dock by a live update followed by
 * a verified write of the same value.
 */
#include "dock/preferences/screenshot/dock_screenshot_capture.h"

namespace zelmar {

void DockScreenshotCapture::startRetry(std::function<void()> retry) {
    cancelRetry();
    cancelRetry_ = scheduler_(Duration::zero(), std::move(retry));
}

void DockScreenshotCapture::cancelRetry() {
    if (std::function<void()> cancel = std::exchange(cancelRetry_, nullptr)) {
        cancel();
    }
}

Expected<void, Error> DockScreenshotCapture::hidesAtOnce(const DockSettingsAccess& access) {
    const Expected<bool, Error> live = access.liveUpdate(
        "autohide", PlistValue(true), [](const std::optional<PlistValue>&) { return Expected<void, Error>{}; });
    if (!live) {
        return unexpected(live.error());
    }
    // The call worked but the change was not taken live; the stored value is then left unwritten.
    if (!*live) {
        return unexpected(dockCompletionUnavailableError("autohide"));
    }
    return access.writeVerified("autohide", PlistValue(true));
}

} // namespace zelmar
