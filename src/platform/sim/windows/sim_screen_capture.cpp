/*
 * Answers window lists and screenshots from the simulated window server and desktop. Each request
 * takes its fault rule first, works out its whole result during the call and logs it, then hands
 * it to the completion in a main-executor job. Screenshots can also be held back by a latency,
 * with their timers kept in a list guarded by a mutex. A dropped capture is the one case in which
 * the completion is not called at all.
 */
#include "platform/sim/windows/sim_screen_capture.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/system/permissions/world_permissions.h"
#include "platform/sim/windows/world_desktop.h"
#include "platform/sim/windows/world_window_images.h"
#include "platform/sim/windows/world_windows.h"
#include "platform/sim/world.h"
#include "platform/windows/window_server.h"

#include <algorithm>
#include <cmath>

namespace zelmar::platform::sim {

namespace {

Error captureError(std::int64_t code, std::string description) {
    Error error;
    error.domain = kScreenCaptureErrorDomain;
    error.code = code;
    error.description = std::move(description);
    return error;
}

// Gives the size as the log shows it, for example "800x600".
std::string sizeText(const ScreenshotConfiguration& configuration) {
    return std::to_string(configuration.width) + "x" + std::to_string(configuration.height);
}

ShareableWindow shareable(const SimWindow& window, std::optional<ShareableApplication> application) {
    return ShareableWindow{window.number, std::move(application), window.title,
                           window.level,  window.frame,           window.onScreen};
}

} // namespace

// The list is a snapshot taken at the call, so windows that change before the completion runs do
// not alter it. Server windows come first, then the desktop's, both through the same filter.
void SimScreenCapture::shareableContent(ShareableContentOptions options, ContentCompletion completion) {
    Expected<std::vector<ShareableWindow>, Error> content = std::vector<ShareableWindow>{};
    if (std::optional<FaultAction> fault = world_.faults().take("ScreenCapture.shareableContent")) {
        content = unexpected(std::move(fault->error));
    } else {
        const bool excludesDesktop = options.excludingDesktopWindows;
        // The level test includes the desktop level itself, so windows at it or below are dropped
        // while normal windows at level 0 stay.
        const auto wanted = [&](const SimWindow& window) {
            return (!options.onScreenWindowsOnly || window.onScreen) &&
                   !(excludesDesktop && window.level <= windowLevel(WindowLevelKey::desktop));
        };
        for (const SimWindow& window : world_.windows().list()) {
            if (!wanted(window)) {
                continue;
            }
            std::optional<ShareableApplication> application;
            // Our own windows take their identifier from the main bundle, not from the list of
            // applications. A window whose owner has no process is still listed, with no
            // application.
            if (window.owner == world_.windows().ownPid()) {
                application = ShareableApplication{window.owner, world_.mainBundle().identifier};
            } else if (const auto process = world_.apps().process(window.owner)) {
                application = ShareableApplication{window.owner, process->bundleIdentifier};
            }
            content->push_back(shareable(window, std::move(application)));
        }
        for (const DesktopWindow& desktop : world_.desktop().windows()) {
            if (wanted(desktop.window)) {
                content->push_back(
                    shareable(desktop.window, ShareableApplication{desktop.window.owner, desktop.bundleIdentifier}));
            }
        }
    }
    // Logged before the job is built, because the job moves the content away. The log holds the
    // number of windows, such as "3", or the error's description.
    world_.calls().record("ScreenCapture", "shareableContent", {},
                          content ? std::to_string(content->size()) : content.error().description);
    world_.mainExecutor().post(
        world_.guarded([completion = std::move(completion), content = std::move(content)]() mutable {
            completion(std::move(content));
        }));
}

// The checks run in a fixed order and the first that applies decides: fault, permission, size,
// then the picture itself. A fault other than a drop thus gives its own error even when permission
// is missing as well.
void SimScreenCapture::captureImage(WindowNumber window, ScreenshotConfiguration configuration,
                                    ImageCompletion completion) {
    const std::string argument = std::to_string(window);
    // This error stands unless a branch below replaces it, so it also covers a screenshot() that
    // comes back empty.
    Expected<Image, Error> result = unexpected(captureError(-3815, "The window could not be found."));
    std::optional<FaultAction> fault = world_.faults().take("ScreenCapture.captureImage", argument);
    if (fault && fault->kind == FaultAction::Kind::drop) {
        // The capture service took the request and never answers it.
        world_.calls().record("ScreenCapture", "captureImage", {argument, sizeText(configuration)}, "never");
        return;
    }
    if (fault) {
        result = unexpected(std::move(fault->error));
    } else if (!world_.permissions().isGranted(Permission::screenRecording)) {
        // Both sides must lie between 1 and kMaxImagePixels. screenshot() depends on this: it
        // clamps to the range from 1 to the side, which is undefined for a side below 1, and
        // allocates four bytes for every pixel.
        result = unexpected(captureError(kScreenCaptureUserDeclined,
                                         "The user declined TCCs for application, window, display capture"));
    } else if (configuration.width < 1 || configuration.height < 1 || configuration.width > kMaxImagePixels ||
               configuration.height > kMaxImagePixels) {
        result = unexpected(captureError(-3802, "The stream configuration is invalid."));
    } else if (std::optional<Image> shot = screenshot(window, configuration)) {
        result = std::move(*shot);
    }
    world_.calls().record("ScreenCapture", "captureImage", {argument, sizeText(configuration)},
                          result ? "image" : result.error().description);
    Job answer = world_.guarded(
        [completion = std::move(completion), result = std::move(result)]() mutable { completion(std::move(result)); });
    // The picture is already taken at this point. A latency delays only the answer, so changes to
    // the window during the wait do not show in it.
    const Duration latency = world_.windowImages().captureLatency();
    if (latency <= Duration::zero()) {
        world_.mainExecutor().post(std::move(answer));
        return;
    }
    // Timers that are no longer pending are cleared out when the next delayed capture arrives,
    // which keeps the list from growing with every capture.
    const std::lock_guard lock(mutex_);
    std::erase_if(pending_, [](const Timer& timer) { return !timer.isPending(); });
    pending_.push_back(
        world_.clock().schedule(world_.clock().now() + latency, world_.mainExecutor(), std::move(answer)));
}

// Another application's window is drawn at a chosen scale, while our own windows and numbers the
// server does not know are asked of the desktop. An empty answer from here, whether for lack of a
// window or a failed resampling, reaches the caller as the "could not be found" error.
std::optional<Image> SimScreenCapture::screenshot(WindowNumber window, const ScreenshotConfiguration& configuration) {
    const std::optional<SimWindow> application = world_.windows().window(window);
    std::optional<Image> whole;
    if (application && application->owner != world_.windows().ownPid()) {
        // The larger of the two ratios is used, so neither side is drawn smaller than asked. An
        // 800 by 600 window wanted at 400 by 600 gives max(0.5, 1.0) = 1.0 and is narrowed
        // afterwards. Taking each side as at least 1.0 avoids dividing by zero for an empty frame.
        const Size size = application->frame.size;
        // Drawn at the pixels asked for (at least the display's, for the best resolution), then
        // brought to the size.
        double scale = std::max(configuration.width / std::max(size.width, 1.0),
                                configuration.height / std::max(size.height, 1.0));
        if (configuration.captureResolution == CaptureResolution::best) {
            scale = std::max(scale, world_.windowImages().displayScale(window));
        }
        whole = world_.windowImages().image(window, scale);
    } else {
        whole = world_.desktop().copyWindow(window);
    }
    if (!whole) {
        return std::nullopt;
    }
    const ImageRepresentation& pixels = whole->representations().front();
    // Without fitting, the picture is stretched to exactly the size asked for and its aspect may
    // change: 800 by 600 into 400 by 400 halves the width but takes only a third off the height.
    if (!configuration.scalesToFit) {
        const std::optional<ImageRepresentation> scaled = resampled(pixels, configuration.width, configuration.height);
        return scaled ? std::optional<Image>(Image(scaled->size(), {*scaled})) : std::nullopt;
    }
    // Fitted inside the size with the window's aspect, centred, transparent around it.
    const double fit = std::min(configuration.width / static_cast<double>(pixels.pixelsWide()),
                                configuration.height / static_cast<double>(pixels.pixelsHigh()));
    // The lower bound of 1 matters for very thin windows. At 1000 by 1 into 100 by 100 the fit is
    // 0.1, the height rounds to 0, and the clamp keeps one row.
    const int wide = std::clamp(static_cast<int>(std::lround(pixels.pixelsWide() * fit)), 1, configuration.width);
    const int high = std::clamp(static_cast<int>(std::lround(pixels.pixelsHigh() * fit)), 1, configuration.height);
    const std::optional<ImageRepresentation> scaled = resampled(pixels, wide, high);
    if (!scaled) {
        return std::nullopt;
    }
    // Four bytes for each pixel, all zero, which leaves the margins transparent. The cast comes
    // first so that the product is not computed in int.
    Bytes canvas(static_cast<std::size_t>(configuration.width) * configuration.height * 4, 0);
    // For 800 by 600 into 400 by 400 the scaled picture is 400 by 300, so left is 0 and top is 50.
    // When the spare space is odd, the extra pixel ends up on the right or at the bottom.
    const int left = (configuration.width - wide) / 2;
    const int top = (configuration.height - high) / 2;
    const Bytes& source = scaled->pixels();
    for (int y = 0; y < high; ++y) {
        // Copies one row at a time because source and canvas rows differ in length: wide * 4 bytes
        // against configuration.width * 4. In the example above, row 0 lands at byte (50 * 400 +
        // 0) * 4 = 80000.
        std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(y) * wide * 4, static_cast<std::ptrdiff_t>(wide) * 4,
                    canvas.begin() + (static_cast<std::ptrdiff_t>(top + y) * configuration.width + left) * 4);
    }
    const Size size{static_cast<double>(configuration.width), static_cast<double>(configuration.height)};
    std::optional<ImageRepresentation> fitted =
        ImageRepresentation::make(configuration.width, configuration.height, size, std::move(canvas));
    return fitted ? std::optional<Image>(Image(size, {std::move(*fitted)})) : std::nullopt;
}

// The same scale that screenshot() uses as its minimum when the best resolution is asked for.
double SimScreenCapture::pointPixelScale(WindowNumber window) const {
    return world_.windowImages().displayScale(window);
}

} // namespace zelmar::platform::sim
