/*
 * Turns a request for a window's picture into a queued job that captures the window, then scales
 * and compares the pixels on another executor. A request passes through submit, which refuses it
 * early or queues it; captureWindowImages then runs the capture with one of two backends, and
 * prepare makes the final pictures. Jobs hold this object weakly and ask the wanted test again at
 * several stages, because a request may lose its purpose while it waits. An empty result stands
 * for refusal, cancellation and failure alike.
 */
#include "minimize/engine/images/zelmar_vek_minimization_capture_jobs.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"

#include <utility>

namespace zelmar {

namespace Capture = ZelmarVekMinimizationWindowCapture;

namespace {

// Gives the backend closures a task to return when they decline to capture, so that their callers
// can await them in the same way.
Task<std::optional<Image>> nothing() {
    co_return std::nullopt;
}

} // namespace

// The object must be owned by a shared_ptr, because submit takes weak_from_this. Otherwise that
// handle would be empty and each queued job would end with nothing.
std::shared_ptr<ZelmarVekMinimizationCaptureJobs>
ZelmarVekMinimizationCaptureJobs::create(Executor& main, Clock& clock, Facilities facilities, Engine engine) {
    return std::shared_ptr<ZelmarVekMinimizationCaptureJobs>(
        new ZelmarVekMinimizationCaptureJobs(main, clock, std::move(facilities), std::move(engine)));
}

ZelmarVekMinimizationCaptureJobs::ZelmarVekMinimizationCaptureJobs(Executor& main, Clock& clock, Facilities facilities,
                                                                   Engine engine)
    : main_(main), environment_(std::move(facilities)), engine_(std::move(engine)),
      prefersScreenCaptureKit_(Capture::screenCaptureKitPreferred(environment_.systemMajorVersion)),
      queue_(ZelmarVekMinimizationCaptureQueue<Prepared>::create(main, clock)) {
    // Resolved once here and copied into each Core Graphics closure. Without a window server those
    // closures decline before they would use it.
    if (environment_.windowServer) {
        createImage_ = Capture::resolveCreateImage(*environment_.windowServer);
    }
}

// For window 42 of process 812 this gives "window=42, pid=812, purpose=thumbnail,
// preferredBackend=coreGraphicsArray". The backend is the preferred one, not necessarily the one
// that delivers the image.
std::string ZelmarVekMinimizationCaptureJobs::describe(const ZelmarVekMinimizedWindowID& window, Purpose purpose,
                                                       bool preferScreenCaptureKit) {
    return "window=" + std::to_string(window.windowID) + ", pid=" + std::to_string(window.processIdentifier) +
           ", purpose=" + (purpose == Purpose::animation ? "animation" : "thumbnail") +
           ", preferredBackend=" + (preferScreenCaptureKit ? "screenCaptureKit" : "coreGraphicsArray");
}

Task<std::optional<ZelmarVekMinimizationImages::Prepared>>
ZelmarVekMinimizationCaptureJobs::captureImages(ZelmarVekMinimizationWindowSnapshot snapshot, Purpose purpose,
                                                bool preferScreenCaptureKit) {
    // An empty test means that the capture is wanted without condition.
    return submit(std::move(snapshot), purpose, preferScreenCaptureKit, {});
}

Task<std::optional<ZelmarVekMinimizationImages::Prepared>>
ZelmarVekMinimizationCaptureJobs::captureImagesIfWanted(ZelmarVekMinimizationWindowSnapshot snapshot, Purpose purpose,
                                                        bool preferScreenCaptureKit, Wanted wanted) {
    // An empty test from this caller means the opposite: it is replaced by one that refuses, since
    // submit would otherwise take it for no condition at all.
    return submit(std::move(snapshot), purpose, preferScreenCaptureKit,
                  wanted ? std::move(wanted) : Wanted([] { return false; }));
}

// The arguments are taken by value because a coroutine may outlive its caller's variables.
Task<std::optional<ZelmarVekMinimizationImages::Prepared>>
ZelmarVekMinimizationCaptureJobs::submit(ZelmarVekMinimizationWindowSnapshot snapshot, Purpose purpose,
                                         bool preferScreenCaptureKit, Wanted wanted) {
    // These tests come before the permission check, so a request that is cancelled, unwanted or
    // made while monitoring is off does not report Screen Recording as lost. An engine without
    // isEnabled counts as disabled.
    if (currentTaskIsCancelled() || !engine_.isEnabled || !engine_.isEnabled() || (wanted && !wanted())) {
        co_return std::nullopt;
    }
    if (!environment_.permissions || !environment_.permissions->preflightScreenCapture()) {
        Loggers::windows.error("Screen Recording access was lost during minimized-window capture");
        if (engine_.onScreenRecordingLost) {
            engine_.onScreenRecordingLost();
        }
        co_return std::nullopt;
    }
    std::string description = describe(snapshot.id, purpose, preferScreenCaptureKit);
    // From here on the test can be called without asking whether it is empty; calling an empty
    // std::function would throw.
    const Wanted test = wanted ? std::move(wanted) : Wanted([] { return true; });
    // The description is copied into the closure before the next statement moves it away. The weak
    // handle keeps a waiting job from prolonging the life of the object that owns the queue.
    auto operation = [weak = weak_from_this(), test, snapshot, purpose, preferScreenCaptureKit, description] {
        return captureWindowImages(weak, test, snapshot, purpose, preferScreenCaptureKit, description);
    };
    co_return co_await queue_->capture(std::move(description), std::move(operation), [] {});
}

// The closure copies what it needs instead of this object, so it can run after the jobs are gone,
// but the window server and the executor must still exist then. The wanted test is asked when the
// closure is called, which may be well after it was made.
Capture::Capture ZelmarVekMinimizationCaptureJobs::coreGraphics(const ZelmarVekMinimizedWindowID& window,
                                                                Wanted wanted) const {
    const platform::WindowServer* server = environment_.windowServer;
    Executor* queue = environment_.captureExecutor ? environment_.captureExecutor : &main_;
    return [server, queue, window, wanted = std::move(wanted), createImage = createImage_]() {
        if (!server || !wanted() || currentTaskIsCancelled()) {
            return nothing();
        }
        return Capture::captureUsingCoreGraphics(
            queue, window, [server](platform::WindowNumber number) { return Capture::windowOwnerPID(*server, number); },
            createImage);
    };
}

Task<std::optional<ZelmarVekMinimizationImages::Prepared>> ZelmarVekMinimizationCaptureJobs::captureWindowImages(
    std::weak_ptr<ZelmarVekMinimizationCaptureJobs> weak, Wanted wanted, ZelmarVekMinimizationWindowSnapshot snapshot,
    Purpose purpose, bool preferScreenCaptureKit, std::string description) {
    // Time may have passed in the queue since submit asked, so the test is repeated before work
    // begins.
    if (!wanted()) {
        co_return std::nullopt;
    }
    // The task is built while the strong handle is held and awaited after it is released, so a
    // long capture does not keep the jobs alive.
    std::optional<Task<std::optional<Image>>> capturing;
    int majorVersion = 0;
    if (const auto self = weak.lock()) {
        majorVersion = self->environment_.systemMajorVersion;
        platform::ScreenCapture* screenCapture = self->environment_.screenCapture;
        const ZelmarVekMinimizedWindowID window = snapshot.id;
        const bool animation = purpose == Purpose::animation;
        // Asks the test again at the moment this backend is tried, as the other one may have run
        // first, and passes it on for the capture itself.
        const Capture::Capture screenCaptureKit = [screenCapture, window, animation, wanted] {
            if (!screenCapture || !wanted()) {
                return nothing();
            }
            return Capture::captureUsingScreenCaptureKit(screenCapture, window, animation, wanted);
        };
        // Looked up when asked and not read from the snapshot, which may be out of date by now. No
        // value means that the state is unknown.
        const auto isMinimized = [weak, window]() -> std::optional<bool> {
            const auto jobs = weak.lock();
            return jobs && jobs->engine_.isMinimized ? jobs->engine_.isMinimized(window) : std::nullopt;
        };
        capturing.emplace(Capture::captureImage(preferScreenCaptureKit, isMinimized, majorVersion, description,
                                                self->coreGraphics(window, wanted), screenCaptureKit));
    } else {
        co_return std::nullopt;
    }
    std::optional<Image> image = co_await std::move(*capturing);
    if (!image) {
        co_return std::nullopt;
    }
    std::optional<ImageRepresentation> previous;
    Executor* preparation = nullptr;
    // The stored thumbnail is read after the capture, so the comparison uses the one in place now
    // and not one replaced during the wait. It must be read before prepare changes executor,
    // because the engine's state belongs to the main thread.
    if (const auto self = weak.lock()) {
        if (self->engine_.storedThumbnail) {
            previous = self->engine_.storedThumbnail(snapshot.id);
        }
        preparation = self->environment_.preparationExecutor ? self->environment_.preparationExecutor : &self->main_;
    } else {
        co_return std::nullopt;
    }
    co_return co_await prepare(preparation, std::move(*image), purpose, std::move(previous), std::move(description));
}

// Scaling and comparing pixels stays off the main thread; the caller continues on its own.
Task<std::optional<ZelmarVekMinimizationImages::Prepared>>
ZelmarVekMinimizationCaptureJobs::prepare(Executor* queue, Image captured, Purpose purpose,
                                          std::optional<ImageRepresentation> previous, std::string description) {
    // Beyond this point the coroutine runs on the given executor and touches only its own
    // arguments, not the engine or the jobs.
    co_await resumeOn(*queue);
    if (currentTaskIsCancelled()) {
        co_return std::nullopt;
    }
    Prepared prepared = ZelmarVekMinimizationImages::prepare(captured, purpose, previous, description);
    // Preparing is not interrupted by a cancellation, so a result finished after one is dropped
    // here.
    if (currentTaskIsCancelled()) {
        co_return std::nullopt;
    }
    co_return prepared;
}

} // namespace zelmar
