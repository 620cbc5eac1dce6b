#pragma once

// Solvane: the desktop picture of one screen, a small picture of its wallpaper. It runs one capture
// at a time (DesktopScreenCapture): a second request while one is under way waits for it and gets
// its picture. The last picture is handed out again while it is younger than 60 seconds and the
// screen's desktop picture file is still the one it was captured with. A screen without a desktop
// picture file is captured every time.
//
// - `loadDesktopImage` answers the picture or nothing; `forceRefresh` skips the reuse. A capture
//   that gives nothing drops the previous picture, so the next request captures again.
// - `loadDesktopCGImage` answers the picture's largest bitmap.
// - Ages are measured on the environment clock's continuous timeline, so a wall clock set back
//   never keeps a stale picture young; should that clock ever go back, the picture counts as stale.
// - The capture is a task of its own on the main executor, holding the object: cancelling a caller
//   neither stops it nor ends the caller's wait early, and it always finishes and updates the
//   object. Nothing here cancels it.
// Main thread only.

#include "palette/wallpaper/desktop_picture/desktop_picture_environment.h"
#include "palette/wallpaper/desktop_picture/desktop_screen_capture.h"
#include "palette/wallpaper/desktop_picture/solvane_screen_info.h"

#include "foundation/async/spawn.h"
#include "foundation/async/task.h"
#include "foundation/image/image.h"
#include "foundation/url.h"

#include <chrono>
#include <memory>
#include <optional>

namespace zelmar {

class Solvane {
public:
    static constexpr Duration kMaximumImageAge = std::chrono::seconds(60);

    static std::shared_ptr<Solvane> create(platform::ScreenInfo screen,
                                           std::shared_ptr<const DesktopPictureEnvironment> environment);

    static Task<std::optional<Image>> loadDesktopImage(std::shared_ptr<Solvane> solvane, bool forceRefresh);
    static Task<std::optional<ImageRepresentation>> loadDesktopCGImage(std::shared_ptr<Solvane> solvane,
                                                                       bool forceRefresh);
    bool hasCurrentDesktopImage();

    const platform::ScreenInfo& screen() const { return screen_; }
    const std::optional<Image>& desktopImage() const { return desktopImage_; }
    double imageWidth() const { return imageWidth_; }
    void setImageWidth(double width) { imageWidth_ = width; }
    double imageHeight() const { return imageHeight_; }
    // No capture route reads it; it records what the owner asked for.
    void setImageHeight(double height) { imageHeight_ = height; }
    bool verifiesDesktopWindowCopy() const { return verifyDesktopWindowCopy_; }
    void setVerifiesDesktopWindowCopy(bool verifies) { verifyDesktopWindowCopy_ = verifies; }
    int desktopWindowCopyRetries() const { return desktopWindowCopyRetries_; }
    void setDesktopWindowCopyRetries(int retries) { desktopWindowCopyRetries_ = retries; }

private:
    Solvane(platform::ScreenInfo screen, std::shared_ptr<const DesktopPictureEnvironment> environment);

    std::optional<Url> workspaceDesktopImageURL() const;
    // Computed from the workspace the first time it is read before a capture set it.
    const std::optional<Url>& desktopImageURL();
    static Task<void> capture(std::shared_ptr<Solvane> solvane, SolvaneScreenInfo info, std::optional<Url> url);

    platform::ScreenInfo screen_;
    std::shared_ptr<const DesktopPictureEnvironment> environment_;
    std::optional<Image> desktopImage_;
    ContinuousInstant desktopImageDate_;
    bool verifyDesktopWindowCopy_ = false;
    int desktopWindowCopyRetries_ = 1;
    double imageWidth_ = 188;
    double imageHeight_ = 100;
    std::shared_ptr<const DesktopScreenCapture> capture_;
    std::optional<TaskHandle<void>> imageTask_;
    std::optional<std::optional<Url>> desktopImageURL_;
};

} // namespace zelmar
