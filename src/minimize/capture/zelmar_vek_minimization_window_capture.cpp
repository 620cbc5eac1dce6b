/*
 * Captures a picture of one window by either of two routes and decides which route runs. The Core
 * Graphics route hops to a capture executor, confirms that the window still belongs to the
 * expected process and then makes one image call. The ScreenCaptureKit route asks for the
 * shareable windows, finds the target among them and only then requests a screenshot sized for its
 * purpose; the service's callbacks become awaitable results that resume once. The chooser receives
 * both routes as callables and tests for cancellation around each wait.
 */
#include "minimize/capture/zelmar_vek_minimization_window_capture.h"

#include "minimize/capture/zelmar_vek_minimization_images.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/continuation.h"
#include "foundation/logging/loggers.h"

#include <algorithm>
#include <memory>
#include <mutex>

namespace zelmar::ZelmarVekMinimizationWindowCapture {

std::optional<platform::Pid> windowOwnerPID(const platform::WindowServer& server, platform::WindowNumber window) {
    // A missing list, an empty list and a first entry that is no dictionary are answered alike: no
    // owner could be read. The empty test must come before front(), which is undefined on an empty
    // vector.
    const std::optional<std::vector<PlistValue>> descriptions = server.copyWindowDescriptions({window});
    if (!descriptions || descriptions->empty() || !descriptions->front().asDictionary()) {
        return std::nullopt;
    }
    const PlistValue* owner = descriptions->front().find(platform::kCGWindowOwnerPID);
    if (!owner || !owner->isInteger()) {
        return std::nullopt;
    }
    const std::optional<std::int64_t> pid = owner->asInt64();
    if (!pid) {
        return std::nullopt;
    }
    return static_cast<platform::Pid>(static_cast<std::int32_t>(*pid));
}

CreateImage resolveCreateImage(const platform::WindowServer& server) {
    platform::WindowImageCall call = server.windowImageCall();
    if (!call) {
        Loggers::windows.error("Resolving CGWindowListCreateImageFromArray failed: %{public}s",
                               std::string("No loader diagnostic"));
        // An empty function is a valid answer: copyImageUsingCoreGraphics tests it before calling,
        // so a failed lookup turns into a capture without an image.
        return {};
    }
    return call;
}

std::optional<Image> copyImageUsingCoreGraphics(const ZelmarVekMinimizedWindowID& id, const OwnerPID& ownerPID,
                                                const CreateImage& createImage) {
    if (id.windowID == 0) {
        Loggers::windows.error("Core Graphics capture received a null window ID for PID %{public}d",
                               id.processIdentifier);
        return std::nullopt;
    }
    // The owner is read just before the image call, because a window can close and its number pass
    // to another process after the id was recorded. With an expected PID of 410 and an owner of
    // 522, nothing is captured and the log names both.
    const std::optional<platform::Pid> owner = ownerPID(id.windowID);
    if (!owner || *owner != id.processIdentifier) {
        Loggers::windows.error("Core Graphics capture target is missing or has changed owner, window=%{public}u, "
                               "expectedPID=%{public}d, actualPID=%{public}s",
                               id.windowID, id.processIdentifier,
                               owner ? std::to_string(*owner) : std::string("missing"));
        return std::nullopt;
    }
    // Calling an empty std::function would throw, so a missing call takes the same path and the
    // same log line as a call that returns no image.
    std::optional<Image> image = createImage ? createImage(id.windowID) : std::nullopt;
    if (!image) {
        Loggers::windows.error("CGWindowListCreateImageFromArray returned no image for window %{public}u in PID "
                               "%{public}d",
                               id.windowID, id.processIdentifier);
    }
    return image;
}

// The id and both callables are taken by value so that the coroutine frame owns them across the
// suspension. The queue is a bare pointer and must outlive the wait.
Task<std::optional<Image>> captureUsingCoreGraphics(Executor* queue, ZelmarVekMinimizedWindowID id, OwnerPID ownerPID,
                                                    CreateImage createImage) {
    co_await resumeOn(*queue);
    co_return copyImageUsingCoreGraphics(id, ownerPID, createImage);
}

namespace {

// Answers the waiting capture once: with what the service sends, or with a failure when the
// service lets its completion go unanswered, so that no capture waits on an answer that cannot come.
template <typename T> class OnceAnswer {
public:
    explicit OnceAnswer(Continuation<Expected<T, Error>> continuation) : continuation_(std::move(continuation)) {}
    // Runs when the last copy of the service's callback is released. No other holder remains to
    // call answer() by then, so the flag is read without the lock.
    ~OnceAnswer() {
        if (!answered_) {
            Error error;
            error.domain = "ZelmarVekMinimization";
            error.description = "The capture service ended without an answer.";
            continuation_.resume(unexpected(std::move(error)));
        }
    }
    OnceAnswer(const OnceAnswer&) = delete;
    OnceAnswer& operator=(const OnceAnswer&) = delete;

    void answer(Expected<T, Error> result) {
        // The flag is tested and set under one lock, so of two answers arriving on different
        // threads the first resumes the continuation and the second is dropped. A continuation may
        // be resumed only once.
        const std::lock_guard lock(mutex_);
        if (answered_) {
            return;
        }
        answered_ = true;
        continuation_.resume(std::move(result));
    }

private:
    std::mutex mutex_;
    bool answered_ = false;
    Continuation<Expected<T, Error>> continuation_;
};

using Content = std::vector<platform::ShareableWindow>;

Task<Expected<Content, Error>> shareableContent(platform::ScreenCapture* capture) {
    const auto ask = [capture](Continuation<Expected<Content, Error>> continuation) {
        // Shared ownership lets the callback be copied while all copies use one flag. Once this
        // lambda returns, only the callback keeps the object alive, so dropping the callback
        // triggers the destructor's failure.
        auto answer = std::make_shared<OnceAnswer<Content>>(std::move(continuation));
        capture->shareableContent({true, false},
                                  [answer](Expected<Content, Error> result) { answer->answer(std::move(result)); });
    };
    co_return co_await withCheckedContinuation<Expected<Content, Error>>(ask);
}

Task<Expected<Image, Error>> screenshot(platform::ScreenCapture* capture, platform::WindowNumber window,
                                        platform::ScreenshotConfiguration configuration) {
    // The configuration is captured by reference from this coroutine's own frame, which stays
    // alive while the coroutine waits for the answer.
    const auto ask = [capture, window, &configuration](Continuation<Expected<Image, Error>> continuation) {
        auto answer = std::make_shared<OnceAnswer<Image>>(std::move(continuation));
        capture->captureImage(window, configuration,
                              [answer](Expected<Image, Error> result) { answer->answer(std::move(result)); });
    };
    co_return co_await withCheckedContinuation<Expected<Image, Error>>(ask);
}

void logFailure(platform::WindowNumber window, const Error& error) {
    Loggers::windows.error("Capturing minimized window %{public}u failed: %{public}s", window, error.description);
}

} // namespace

Task<std::optional<Image>> captureUsingScreenCaptureKit(platform::ScreenCapture* capture, ZelmarVekMinimizedWindowID id,
                                                        bool animation, Wanted wanted) {
    const Expected<Content, Error> content = co_await shareableContent(capture);
    if (!content) {
        logFailure(id.windowID, content.error());
        co_return std::nullopt;
    }
    // An empty `wanted` counts as yes. Testing between the two service calls spares an outdated
    // request its screenshot; cancellation during the screenshot itself is caught by captureImage.
    if (currentTaskIsCancelled() || (wanted && !wanted())) {
        co_return std::nullopt;
    }
    // A window without an owning application never matches, even when its number is right.
    const auto target = std::find_if(content->begin(), content->end(), [&id](const platform::ShareableWindow& window) {
        return window.windowID == id.windowID && window.owningApplication &&
               window.owningApplication->processIdentifier == id.processIdentifier;
    });
    if (target == content->end()) {
        Loggers::windows.error("ScreenCaptureKit has no capture target for window %{public}u in PID %{public}d",
                               id.windowID, id.processIdentifier);
        co_return std::nullopt;
    }
    const double scale = capture->pointPixelScale(id.windowID);
    // The frame is in points, so it is scaled to pixels before the bound applies. A 1600 × 1000
    // frame at scale 2 gives 3200 × 2000 pixels: kept as is for an animation, reduced to 256 × 160
    // for a thumbnail.
    const Size pixels = ZelmarVekMinimizationImages::pixelSize(animation, target->frame.width() * scale,
                                                               target->frame.height() * scale);
    platform::ScreenshotConfiguration configuration;
    configuration.width = static_cast<int>(pixels.width);
    configuration.height = static_cast<int>(pixels.height);
    configuration.scalesToFit = true;
    configuration.showsCursor = false;
    configuration.captureResolution = platform::CaptureResolution::best;
    configuration.ignoreShadowsSingleWindow = true;
    configuration.opaque = false;
    Expected<Image, Error> image = co_await screenshot(capture, id.windowID, configuration);
    if (!image) {
        logFailure(id.windowID, image.error());
        co_return std::nullopt;
    }
    co_return std::move(*image);
}

bool screenCaptureKitPreferred(int majorVersion) {
    return majorVersion != 15;
}

Task<std::optional<Image>> captureImage(bool preferScreenCaptureKit,
                                        std::function<std::optional<bool>()> targetIsMinimized, int majorVersion,
                                        std::string context, Capture captureWithCoreGraphics,
                                        Capture captureWithScreenCaptureKit) {
    if (currentTaskIsCancelled()) {
        co_return std::nullopt;
    }
    if (preferScreenCaptureKit) {
        // This branch has no fallback: when ScreenCaptureKit gives no image, Core Graphics is not
        // tried.
        std::optional<Image> image = co_await captureWithScreenCaptureKit();
        co_return currentTaskIsCancelled() ? std::nullopt : std::move(image);
    }
    std::optional<Image> image = co_await captureWithCoreGraphics();
    // Tested before the image is looked at, so a cancelled task neither returns a picture nor
    // starts the fallback.
    if (currentTaskIsCancelled()) {
        co_return std::nullopt;
    }
    if (image) {
        co_return image;
    }
    // On version 15 the fallback runs only for a target known not to be minimized: false goes on,
    // while true and nothing both stop here. The question is asked after the first capture has
    // failed, so it reflects the window's state at that moment.
    if (majorVersion == 15) {
        const std::optional<bool> minimized = targetIsMinimized();
        if (!minimized || *minimized) {
            Loggers::windows.log("Core Graphics capture failed, skipping ScreenCaptureKit fallback on macOS 15 "
                                 "because target is %{public}s, %{public}s",
                                 std::string(minimized ? "minimized" : "no longer tracked"), context);
            co_return std::nullopt;
        }
    }
    Loggers::windows.log("Core Graphics capture failed, trying ScreenCaptureKit, %{public}s", context);
    std::optional<Image> fallback = co_await captureWithScreenCaptureKit();
    co_return currentTaskIsCancelled() ? std::nullopt : std::move(fallback);
}

} // namespace zelmar::ZelmarVekMinimizationWindowCapture
