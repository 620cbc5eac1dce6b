#include "platform/sim/windows/sim_screen_capture.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/windows/world_desktop.h"
#include "platform/sim/windows/world_windows.h"
#include "platform/sim/world.h"
#include "platform/windows/window_server.h"

#include <algorithm>

namespace zelmar::platform::sim {

namespace {

Error captureError(std::int64_t code, std::string description) {
    Error error;
    error.domain = kScreenCaptureErrorDomain;
    error.code = code;
    error.description = std::move(description);
    return error;
}

ShareableWindow shareable(const SimWindow& window, std::optional<ShareableApplication> application) {
    return ShareableWindow{window.number, std::move(application), window.title,
                           window.level,  window.frame,           window.onScreen};
}

} // namespace

void SimScreenCapture::shareableContent(ShareableContentOptions options, ContentCompletion completion) {
    Expected<std::vector<ShareableWindow>, Error> content = std::vector<ShareableWindow>{};
    if (std::optional<FaultAction> fault = world_.faults().take("ScreenCapture.shareableContent")) {
        content = unexpected(std::move(fault->error));
    } else {
        const bool excludesDesktop = options.excludingDesktopWindows;
        const auto wanted = [&](const SimWindow& window) {
            return (!options.onScreenWindowsOnly || window.onScreen) &&
                   !(excludesDesktop && window.level <= windowLevel(WindowLevelKey::desktop));
        };
        for (const SimWindow& window : world_.windows().list()) {
            if (!wanted(window)) {
                continue;
            }
            std::optional<ShareableApplication> application;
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
    world_.calls().record("ScreenCapture", "shareableContent", {},
                          content ? std::to_string(content->size()) : content.error().description);
    world_.mainExecutor().post(
        world_.guarded([completion = std::move(completion), content = std::move(content)]() mutable {
            completion(std::move(content));
        }));
}

void SimScreenCapture::captureImage(WindowNumber window, ScreenshotConfiguration configuration,
                                    ImageCompletion completion) {
    const std::string argument = std::to_string(window);
    Expected<Image, Error> result = unexpected(captureError(-3815, "The window could not be found."));
    if (std::optional<FaultAction> fault = world_.faults().take("ScreenCapture.captureImage", argument)) {
        result = unexpected(std::move(fault->error));
    } else if (!world_.windows().isScreenCaptureAllowed()) {
        result = unexpected(captureError(kScreenCaptureUserDeclined,
                                         "The user declined TCCs for application, window, display capture"));
    } else if (configuration.width < 1 || configuration.height < 1 || configuration.width > kMaxImagePixels ||
               configuration.height > kMaxImagePixels) {
        result = unexpected(captureError(-3802, "The stream configuration is invalid."));
    } else if (const std::optional<Image> copy = world_.desktop().copyWindow(window)) {
        const std::optional<ImageRepresentation> scaled =
            resampled(copy->representations().front(), configuration.width, configuration.height);
        if (scaled) {
            result = Image(scaled->size(), {*scaled});
        }
    }
    world_.calls().record("ScreenCapture", "captureImage",
                          {argument, std::to_string(configuration.width) + "x" + std::to_string(configuration.height)},
                          result ? "image" : result.error().description);
    world_.mainExecutor().post(world_.guarded(
        [completion = std::move(completion), result = std::move(result)]() mutable { completion(std::move(result)); }));
}

} // namespace zelmar::platform::sim
