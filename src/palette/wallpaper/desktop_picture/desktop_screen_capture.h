#pragma once

// DesktopScreenCapture: a small picture of a screen's wallpaper as the system draws it. From
// macOS 27 on the wallpaper is the window manager's "Wallpaper" window, shot through screen capture
// (only while Screen Recording is already granted: the capture never asks for it). Before, the Dock
// draws it into a desktop-level window, found in the window list and copied with the window-list
// image call, which may be missing. A window copy may be checked for a half-drawn window (both
// bottom corners fully transparent) and tried again, at once, up to 100 times. When no copy is to be
// had, the screen's desktop picture file is decoded instead (desktop_picture_file_thumbnail.h).
//
// - The picture is `width` points wide, its height following the wallpaper; window copies are
//   redrawn at that width in the screen's pixels, screenshots are asked for at that pixel size, and a
//   decoded file gives a picture of its pixels divided by the screen's backing scale.
// - Every failure is "nothing", logged on the module's log at error level (a missing permission is
//   silent). No error leaves it.
// - The capture runs on the environment's capture queue and the caller continues on its own
//   executor; the screenshot route runs on the concurrent executor. The calling task's cancellation
//   is looked at before the window copies, between them and before a file decode that follows a
//   failed screenshot; a screenshot already asked for is not cancelled.
// - The window-list image call is looked up once, when the object is made.

#include "palette/wallpaper/desktop_picture/desktop_picture_environment.h"
#include "palette/wallpaper/desktop_picture/solvane_screen_info.h"

#include "foundation/async/task.h"
#include "foundation/image/image.h"

#include <memory>
#include <optional>

namespace zelmar {

// The image's bitmap with the most pixels (the first among equals), as the system hands out a
// picture's bitmap; nothing for an image without one.
std::optional<ImageRepresentation> largestRepresentation(const Image& image);

class DesktopScreenCapture {
public:
    static constexpr int kMaximumWindowCopyAttempts = 100;

    explicit DesktopScreenCapture(std::shared_ptr<const DesktopPictureEnvironment> environment);

    bool hasLegacyCreateImage() const { return static_cast<bool>(legacyCreateImage_); }

    static Task<std::optional<Image>> captureDesktopImage(std::shared_ptr<const DesktopScreenCapture> capture,
                                                          SolvaneScreenInfo info, double width, int retries,
                                                          bool verifiesWindowCopy);
    static Task<std::optional<ImageRepresentation>>
    captureWallpaperWindow(std::shared_ptr<const DesktopPictureEnvironment> environment, SolvaneScreenInfo info,
                           double width);
    std::optional<ImageRepresentation> copyDesktopWindowImage(const SolvaneScreenInfo& info) const;
    static bool passesTransparencySpotCheck(const ImageRepresentation& image, const SolvaneScreenInfo& info);

private:
    // One window copy, scaled to `width`; logged when it fails.
    std::optional<Image> attemptWindowCopy(const SolvaneScreenInfo& info, double width, bool verifies) const;

    std::shared_ptr<const DesktopPictureEnvironment> environment_;
    platform::WindowImageCall legacyCreateImage_;
};

} // namespace zelmar
