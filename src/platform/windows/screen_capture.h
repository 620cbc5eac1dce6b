#pragma once

// ScreenCapture: the system's screen capture of windows: the list of windows that can be shared and
// a screenshot of one of them alone, as the window server draws it.
//
// - Both calls answer through their completion exactly once, on a thread of the capture's choosing
//   (callers bridge it onto a continuation), with the value or with the system's error. Nothing is
//   cancelled once asked.
// - Window frames are in window-server space (origin at the top left of the primary display).
// - A screenshot is made at the configuration's pixel size; without the Screen Recording
//   permission (see Permissions::preflightScreenCapture, which never asks) the system refuses.
// Safe from any thread.

#include "platform/identifiers.h"

#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/geometry.h"
#include "foundation/image/image.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zelmar::platform {

struct ShareableApplication {
    Pid processIdentifier = 0;
    std::optional<std::string> bundleIdentifier;

    bool operator==(const ShareableApplication&) const = default;
};

struct ShareableWindow {
    WindowNumber windowID = 0;
    std::optional<ShareableApplication> owningApplication;
    std::optional<std::string> title;
    std::int32_t layer = 0;
    Rect frame;
    bool isOnScreen = false;

    bool operator==(const ShareableWindow&) const = default;
};

struct ShareableContentOptions {
    bool excludingDesktopWindows = false;
    bool onScreenWindowsOnly = true;
};

enum class CaptureResolution : std::uint8_t { automatic, best, nominal };

struct ScreenshotConfiguration {
    int width = 0;
    int height = 0;
    // Keep the window's aspect within the size (else it fills the size).
    bool scalesToFit = false;
    bool showsCursor = false;
    CaptureResolution captureResolution = CaptureResolution::automatic;
    bool ignoreShadowsSingleWindow = false;
    // Transparent where the window is, rather than on black.
    bool opaque = false;
};

class ScreenCapture {
public:
    using ContentCompletion = std::function<void(Expected<std::vector<ShareableWindow>, Error>)>;
    using ImageCompletion = std::function<void(Expected<Image, Error>)>;

    virtual ~ScreenCapture() = default;

    virtual void shareableContent(ShareableContentOptions options, ContentCompletion completion) = 0;
    // A screenshot of `window` alone, wherever it stands and whatever covers it, on screen, off
    // screen or minimized.
    virtual void captureImage(WindowNumber window, ScreenshotConfiguration configuration,
                              ImageCompletion completion) = 0;
    // Pixels per point of the content filter made of `window` alone: its display's scale.
    virtual double pointPixelScale(WindowNumber window) const = 0;
};

} // namespace zelmar::platform
