#pragma once

// SimScreenCapture: the screen capture of the simulated Mac. The shareable windows are the window
// server's (WorldWindows), owned by their processes' applications (ours by our bundle), followed by
// the desktop's own windows (WorldDesktop); screenshots exist of the desktop's windows only, drawn
// from the display's picture at the asked size.
//
// - Completions come through the main executor, once, after the call has returned.
// - Without the Screen Recording permission (WorldWindows) a screenshot fails with the system's
//   "user declined" error; an unknown window or an empty size fails too.
// - Fault rules on "ScreenCapture.shareableContent" and "ScreenCapture.captureImage" (argument: the
//   window number) make those calls fail with the rule's error. Every call is logged.

#include "platform/windows/screen_capture.h"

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

private:
    World& world_;
};

} // namespace zelmar::platform::sim
