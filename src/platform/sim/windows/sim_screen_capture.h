#pragma once

// SimScreenCapture: the screen capture of the simulated Mac. The shareable windows are the window
// server's (WorldWindows), owned by their processes' applications (ours by our bundle), followed by
// the desktop's own windows (WorldDesktop). Screenshots exist of other applications' windows (their
// pixels, WorldWindowImages, on screen, off screen and minimized) and of the desktop's windows
// (the display's picture), at the asked size; of our own windows none.
//
// - Completions come through the main executor, once, after the call has returned; later by the
//   capture latency (WorldWindowImages).
// - Without the Screen Recording permission (WorldPermissions) a screenshot fails with the system's
//   "user declined" error; an unknown window or an empty size fails too.
// - Fault rules on "ScreenCapture.shareableContent" and "ScreenCapture.captureImage" (argument: the
//   window number) make those calls fail with the rule's error; a rule that drops a screenshot
//   leaves it unanswered for ever. Every call is logged.

#include "platform/windows/screen_capture.h"

#include "foundation/async/clocks/clock.h"

#include <mutex>
#include <optional>
#include <vector>

namespace zelmar::platform::sim {

class World;

// The system's error domain and code for a capture the user did not allow.
inline constexpr std::string_view kScreenCaptureErrorDomain = "com.apple.ScreenCaptureKit.SCStreamErrorDomain";
inline constexpr std::int64_t kScreenCaptureUserDeclined = -3801;

class SimScreenCapture final : public ScreenCapture {
public:
    explicit SimScreenCapture(World& world) : world_(world) {}

    void shareableContent(ShareableContentOptions options, ContentCompletion completion) override;
    void captureImage(WindowNumber window, ScreenshotConfiguration configuration, ImageCompletion completion) override;
    double pointPixelScale(WindowNumber window) const override;

private:
    std::optional<Image> screenshot(WindowNumber window, const ScreenshotConfiguration& configuration);

    World& world_;
    std::mutex mutex_;
    // Answers waiting for the capture latency.
    std::vector<Timer> pending_;
};

} // namespace zelmar::platform::sim
