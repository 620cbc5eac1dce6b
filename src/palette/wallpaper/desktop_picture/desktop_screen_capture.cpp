/*
 * Gets a picture of a screen's wallpaper by one of two routes, chosen in captureDesktopImage by
 * the environment's system flag. The newer route asks captureWallpaperWindow for a screenshot
 * once; the older one loops over attemptWindowCopy, which finds and copies the window through
 * copyDesktopWindowImage, redraws it with scaledToWidth and may check its corners. Both end in
 * fileFallback when they give nothing, provided there is a picture file and the task was not found
 * cancelled. The object's own state is set in the constructor and only read afterwards, so the
 * capture methods are const or static.
 */
#include "palette/wallpaper/desktop_picture/desktop_screen_capture.h"

#include "palette/wallpaper/desktop_picture/desktop_picture_file_thumbnail.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/continuation.h"
#include "foundation/logging/loggers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

namespace zelmar {

namespace {

constexpr std::string_view kWindowManagerBundleIdentifier = "com.apple.WindowManager";

// Clamps before the cast, since casting a double outside int's range is undefined. NaN and the
// infinities become 0, which scaledToWidth then rejects as no size.
int roundedPixels(double value) {
    if (!std::isfinite(value)) {
        return 0;
    }
    return static_cast<int>(std::clamp(std::round(value), 0.0, static_cast<double>(kMaxImagePixels)));
}

// A zero, negative, infinite or NaN scale counts as 1, so pictureOf never divides by zero.
double usableScale(double scale) {
    return std::isfinite(scale) && scale > 0 ? scale : 1;
}

enum class PointRounding { exact, truncated };

// A picture of `pixels` whose points are its pixels divided by `scale`; a decoded file's are
// truncated to whole points.
Image pictureOf(const ImageRepresentation& pixels, double scale, PointRounding rounding) {
    const double divisor = usableScale(scale);
    const auto points = [&](int pixelCount) {
        // 375 pixels at scale 2 are 187.5 points when exact and 187 when truncated. The lower
        // bound of 1 matters for a single pixel at scale 2, whose 0.5 would otherwise truncate to
        // 0 points.
        const double exact = pixelCount / divisor;
        return rounding == PointRounding::truncated ? std::max(1.0, std::trunc(exact)) : exact;
    };
    const Size size{points(pixels.pixelsWide()), points(pixels.pixelsHigh())};
    return Image(size, {pixels.withSize(size)});
}

// The copy redrawn `width` points wide in the screen's pixels, its aspect ratio kept.
std::optional<Image> scaledToWidth(const ImageRepresentation& copy, double width, double scale) {
    // A 3840 by 2160 copy at width 188 becomes 188 by 105.75 points; at scale 2 that is 376 by
    // 211.5 pixels, redrawn as 376 by 212. The picture keeps the fractional point height, and only
    // the pixels are rounded.
    const Size target{width, copy.pixelsHigh() * width / copy.pixelsWide()};
    const int wide = roundedPixels(target.width * usableScale(scale));
    const int high = roundedPixels(target.height * usableScale(scale));
    // A zero, negative or NaN width arrives here as 0 pixels, and so does the height of a copy so
    // flat that it rounds down to 0.
    if (wide < 1 || high < 1) {
        return std::nullopt;
    }
    const std::optional<ImageRepresentation> redrawn = resampled(copy, wide, high);
    if (!redrawn) {
        return std::nullopt;
    }
    return Image(target, {redrawn->withSize(target)});
}

// A window that passed desktopWindowOf. Its number lies within the range of a window identifier,
// which the cast in copyDesktopWindowImage relies on.
struct DesktopWindowEntry {
    std::int64_t number = 0;
    Rect bounds;
};

// The window passes when every value has its type, it stands at the desktop level or below, has the
// screen's size and place, and is the Dock's.
std::optional<DesktopWindowEntry> desktopWindowOf(const PlistDictionary& window, const SolvaneScreenInfo& info) {
    const PlistValue* owner = window.find(platform::kCGWindowOwnerName);
    const PlistValue* bounds = window.find(platform::kCGWindowBounds);
    const PlistValue* number = window.find(platform::kCGWindowNumber);
    const PlistValue* layer = window.find(platform::kCGWindowLayer);
    // Each pointer is tested before the value behind it, and the dereferences further down rely on
    // all these tests having passed.
    if (!owner || !owner->asString() || !bounds || !bounds->asDictionary() || !number || !number->asInt64() || !layer ||
        !layer->asInt64()) {
        return std::nullopt;
    }
    const PlistDictionary& values = *bounds->asDictionary();
    // One value that is not a number rejects the window, even under a key that is not read here.
    // This also makes the asNumber dereferences below valid.
    for (const auto& [key, value] : values) {
        if (!value.asNumber()) {
            return std::nullopt;
        }
    }
    const PlistValue* height = values.find("Height");
    const PlistValue* width = values.find("Width");
    const PlistValue* x = values.find("X");
    const PlistValue* y = values.find("Y");
    // The four null tests must stay ahead of the comparisons that dereference the same values.
    // Sizes are compared exactly, so a window half a point off the screen's size does not match.
    if (*layer->asInt64() > platform::windowLevel(platform::WindowLevelKey::desktop) || !height || !width || !x || !y ||
        *height->asNumber() != info.frame.height() || *width->asNumber() != info.frame.width() ||
        *owner->asString() != "Dock") {
        return std::nullopt;
    }
    const Rect rect(*x->asNumber(), *y->asNumber(), *width->asNumber(), *height->asNumber());
    const std::int64_t windowNumber = *number->asInt64();
    // Window numbers beyond a window identifier's range never come from the window list.
    if (rect != info.fullScreenWindowFrame || windowNumber < 0 ||
        windowNumber > std::numeric_limits<platform::WindowNumber>::max()) {
        return std::nullopt;
    }
    return DesktopWindowEntry{windowNumber, rect};
}

// Turns the callback call into something to co_await: the coroutine stays suspended until the
// callback resumes the continuation. `screenCapture` is taken by value, so the frame keeps it
// alive through the wait.
Task<Expected<std::vector<platform::ShareableWindow>, Error>>
shareableContent(std::shared_ptr<platform::ScreenCapture> screenCapture) {
    co_return co_await withCheckedContinuation<Expected<std::vector<platform::ShareableWindow>, Error>>(
        [&](Continuation<Expected<std::vector<platform::ShareableWindow>, Error>> continuation) {
            screenCapture->shareableContent({false, true},
                                            [continuation](auto content) { continuation.resume(std::move(content)); });
        });
}

// The same bridge for a picture of one window; a failure reported to the callback comes back as
// the Expected's error.
Task<Expected<Image, Error>> screenshot(std::shared_ptr<platform::ScreenCapture> screenCapture,
                                        platform::WindowNumber window,
                                        platform::ScreenshotConfiguration configuration) {
    co_return co_await withCheckedContinuation<Expected<Image, Error>>(
        [&](Continuation<Expected<Image, Error>> continuation) {
            screenCapture->captureImage(window, configuration,
                                        [continuation](auto image) { continuation.resume(std::move(image)); });
        });
}

// `info.desktopImageURL` must be set, as it is dereferenced without a test; captureDesktopImage
// checks it on both routes before coming here.
Task<std::optional<Image>> fileFallback(std::shared_ptr<const DesktopPictureEnvironment> environment,
                                        SolvaneScreenInfo info, double width) {
    const std::optional<ImageRepresentation> decoded =
        co_await fileThumbnailCGImage(std::move(environment), *info.desktopImageURL, width);
    co_return decoded ? std::optional<Image>(pictureOf(*decoded, info.backingScaleFactor, PointRounding::truncated))
                      : std::nullopt;
}

} // namespace

std::optional<ImageRepresentation> largestRepresentation(const Image& image) {
    const auto& representations = image.representations();
    const auto largest =
        std::max_element(representations.begin(), representations.end(), [](const auto& one, const auto& other) {
            // The areas are multiplied in 64 bits: 50000 by 50000 pixels is 2.5 billion, more than
            // a 32-bit int holds.
            return std::int64_t{one.pixelsWide()} * one.pixelsHigh() <
                   std::int64_t{other.pixelsWide()} * other.pixelsHigh();
        });
    return largest == representations.end() ? std::nullopt : std::optional<ImageRepresentation>(*largest);
}

// The image call is read through `environment_`, as the parameter has already been moved from.
// This needs `environment_` to stay declared before `legacyCreateImage_`, because members are
// initialised in declaration order.
DesktopScreenCapture::DesktopScreenCapture(std::shared_ptr<const DesktopPictureEnvironment> environment)
    : environment_(std::move(environment)), legacyCreateImage_(environment_->windowServer->windowImageCall()) {}

// Static with a shared pointer rather than a plain method, so the coroutine frame owns the capture
// object across every suspension.
Task<std::optional<Image>>
DesktopScreenCapture::captureDesktopImage(std::shared_ptr<const DesktopScreenCapture> capture, SolvaneScreenInfo info,
                                          double width, int retries, bool verifiesWindowCopy) {
    co_await resumeOn(*capture->environment_->captureQueue);
    if (capture->environment_->isMacOS27OrLater) {
        const std::optional<ImageRepresentation> image =
            co_await captureWallpaperWindow(capture->environment_, info, width);
        // A screenshot that fails the check is not taken again: `retries` counts only for the
        // window copies further down.
        if (image && (!verifiesWindowCopy || passesTransparencySpotCheck(*image, info))) {
            co_return pictureOf(*image, info.backingScaleFactor, PointRounding::exact);
        }
        if (!info.desktopImageURL || currentTaskIsCancelled()) {
            co_return std::nullopt;
        }
        co_return co_await fileFallback(capture->environment_, info, width);
    }
    // Tested before the first window copy, so on this route a screen without a picture file gives
    // nothing and the window list is not read.
    if (!info.desktopImageURL) {
        co_return std::nullopt;
    }
    // Zero or negative retries still mean one attempt, and 500 becomes 100. The loop below ends
    // only by returning or by reaching this count, so it must be at least 1.
    const int attempts = std::clamp(retries, 1, kMaximumWindowCopyAttempts);
    if (currentTaskIsCancelled()) {
        co_return std::nullopt;
    }
    for (int attempt = 1;; ++attempt) {
        if (std::optional<Image> picture = capture->attemptWindowCopy(info, width, verifiesWindowCopy)) {
            co_return picture;
        }
        // Comes before the cancellation test, so a failed last attempt goes straight on to the
        // file.
        if (attempt == attempts) {
            break;
        }
        if (currentTaskIsCancelled()) {
            co_return std::nullopt;
        }
    }
    co_return co_await fileFallback(capture->environment_, info, width);
}

std::optional<Image> DesktopScreenCapture::attemptWindowCopy(const SolvaneScreenInfo& info, double width,
                                                             bool verifies) const {
    const std::optional<ImageRepresentation> copy = copyDesktopWindowImage(info);
    // A missing copy is logged here and again at the end, which a failed redraw and a failed check
    // reach as well.
    if (!copy) {
        Loggers::solvaneCapture.error("Could not create CGImage from desktop window for %{public}s", info.name);
    } else if (std::optional<Image> scaled = scaledToWidth(*copy, width, info.backingScaleFactor)) {
        if (!verifies) {
            return scaled;
        }
        // The corners are read from the redrawn bitmap, not from the full-size copy, so the check
        // sees alpha values after resampling.
        const std::optional<ImageRepresentation> drawn = largestRepresentation(*scaled);
        if (!drawn || passesTransparencySpotCheck(*drawn, info)) {
            return scaled;
        }
    }
    Loggers::solvaneCapture.error("No suitable desktop window found in window list for %{public}s", info.name);
    return std::nullopt;
}

std::optional<ImageRepresentation> DesktopScreenCapture::copyDesktopWindowImage(const SolvaneScreenInfo& info) const {
    const std::optional<std::vector<PlistValue>> list =
        environment_->windowServer->copyWindowInfo({platform::WindowListScope::onScreenOnly, false});
    // A single entry that is not a dictionary rejects the whole list, which lets the loop
    // dereference asDictionary untested. An empty list passes and simply finds no window.
    const bool dictionaries =
        list && std::all_of(list->begin(), list->end(), [](const PlistValue& entry) { return entry.asDictionary(); });
    if (!dictionaries) {
        Loggers::solvaneCapture.error("No info returned from CGWindowListCopyWindowInfo for %{public}s", info.name);
        return std::nullopt;
    }
    for (const PlistValue& entry : *list) {
        const std::optional<DesktopWindowEntry> window = desktopWindowOf(*entry.asDictionary(), info);
        if (!window) {
            continue;
        }
        // Tested only once a window has matched, so a missing image call is logged only when there
        // was something to copy.
        if (!legacyCreateImage_) {
            Loggers::solvaneCapture.error(
                "CGWindowListCreateImage is unavailable while capturing the desktop image for %{public}s", info.name);
            return std::nullopt;
        }
        // The first matching window decides: if its copy fails, no later entry is tried.
        const std::optional<Image> image = legacyCreateImage_(static_cast<platform::WindowNumber>(window->number));
        return image ? largestRepresentation(*image) : std::nullopt;
    }
    return std::nullopt;
}

bool DesktopScreenCapture::passesTransparencySpotCheck(const ImageRepresentation& image,
                                                       const SolvaneScreenInfo& info) {
    const int bottom = image.pixelsHigh() - 1;
    // One corner with any alpha at all is enough to pass: alphas of 0 and 1 pass, 0 and 0 fail.
    if (image.pixel(0, bottom).alpha != 0 || image.pixel(image.pixelsWide() - 1, bottom).alpha != 0) {
        return true;
    }
    Loggers::solvaneCapture.error("Transparent pixel spot-check may indicate a partially loaded image in the desktop "
                                  "window for screen %{public}s",
                                  info.name);
    return false;
}

Task<std::optional<ImageRepresentation>>
DesktopScreenCapture::captureWallpaperWindow(std::shared_ptr<const DesktopPictureEnvironment> environment,
                                             SolvaneScreenInfo info, double width) {
    // Moves to the concurrent executor by itself, so the window search stays off the capture queue
    // although captureDesktopImage calls from there.
    co_await resumeOn(*environment->concurrent);
    // The pointer is tested before the permission call, and the permission before any request to
    // screen capture.
    if (!environment->permissions || !environment->permissions->preflightScreenCapture() ||
        !environment->screenCapture) {
        co_return std::nullopt;
    }
    const Expected<std::vector<platform::ShareableWindow>, Error> content =
        co_await shareableContent(environment->screenCapture);
    if (!content) {
        Loggers::solvaneCapture.error(
            "ScreenCaptureKit failed to capture the wallpaper window for screen %{public}s: %{public}@", info.name,
            content.error());
        co_return std::nullopt;
    }
    // The iterator points into `content`, which must therefore outlive the screenshot below; as a
    // local of the coroutine it does.
    const auto wallpaper = std::find_if(content->begin(), content->end(), [&](const platform::ShareableWindow& window) {
        return window.owningApplication &&
               window.owningApplication->bundleIdentifier == kWindowManagerBundleIdentifier &&
               window.title == "Wallpaper" &&
               window.layer <= platform::windowLevel(platform::WindowLevelKey::desktop) &&
               window.frame == info.fullScreenWindowFrame;
    });
    if (wallpaper == content->end()) {
        Loggers::solvaneCapture.error("No suitable wallpaper window found by ScreenCaptureKit for screen %{public}s",
                                      info.name);
        co_return std::nullopt;
    }
    // Width 188 at scale 2 asks for 376 pixels; for a 1920 by 1080 window the height is 211.5,
    // rounded to 212. The height is worked out from the unrounded width, so rounding happens once
    // for each side.
    const double pixelWidth = width * info.backingScaleFactor;
    const platform::ScreenshotConfiguration configuration{
        .width = roundedPixels(pixelWidth),
        .height = roundedPixels(pixelWidth * wallpaper->frame.height() / wallpaper->frame.width()),
        .showsCursor = false};
    const Expected<Image, Error> shot =
        co_await screenshot(environment->screenCapture, wallpaper->windowID, configuration);
    if (!shot) {
        Loggers::solvaneCapture.error(
            "ScreenCaptureKit failed to capture the wallpaper window for screen %{public}s: %{public}@", info.name,
            shot.error());
        co_return std::nullopt;
    }
    co_return largestRepresentation(*shot);
}

} // namespace zelmar
