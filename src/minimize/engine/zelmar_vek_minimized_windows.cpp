#include "minimize/engine/zelmar_vek_minimized_windows.h"

#include "minimize/capture/zelmar_vek_minimization_window_capture.h"
#include "minimize/engine/zelmar_vek_minimization_request_batch.h"
#include "minimize/engine/zelmar_vek_minimization_restore_batch.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/continuation.h"
#include "foundation/logging/loggers.h"

#include <algorithm>
#include <utility>

namespace zelmar {

namespace {

bool precedesInDescriptorOrder(const ZelmarVekMinimizedWindowDescriptor& lhs,
                               const ZelmarVekMinimizedWindowDescriptor& rhs) {
    if (lhs.sequence != rhs.sequence) {
        return lhs.sequence < rhs.sequence;
    }
    return lhs.id.generation.uuidString() < rhs.id.generation.uuidString();
}

} // namespace

std::shared_ptr<ZelmarVekMinimizedWindows> ZelmarVekMinimizedWindows::create(Environment environment) {
    return std::shared_ptr<ZelmarVekMinimizedWindows>(new ZelmarVekMinimizedWindows(std::move(environment)));
}

ZelmarVekMinimizedWindows::ZelmarVekMinimizedWindows(Environment environment)
    : environment_(std::move(environment)),
      captureQueue_(ZelmarVekMinimizationCaptureQueue<Image>::create(environment_.main, environment_.clock)),
      destinationWait_(environment_.main, environment_.clock),
      restoreLayoutReadiness_(ZelmarVekMinimizationDestinationReadiness::create(environment_.main, environment_.clock)),
      restoreStartGate_(ZelmarVekMinimizationRestoreGate::create(environment_.main)) {}

ZelmarVekMinimizedWindows::~ZelmarVekMinimizedWindows() {
    for (auto& [token, task] : tasks_) {
        task.cancel();
    }
    for (auto& [window, flight] : flights_) {
        flight->close();
    }
}

void ZelmarVekMinimizedWindows::start(bool monitorsWindows, bool interceptsEvents,
                                      ZelmarVekMinimizationCompatibility::Policy policy,
                                      const std::vector<std::string>& commandMPassthroughApps,
                                      const std::string& reason) {
    const platform::Permissions* permissions = environment_.permissions;
    if (!monitorsWindows || !permissions || !permissions->isAccessibilityTrusted() ||
        !permissions->preflightScreenCapture()) {
        stop("enableOrPermissionGate, " + reason);
        return;
    }
    if (monitoring_.begin(reason)) {
        if (environment_.tracking.snapshots) {
            receiveSnapshots(environment_.tracking.snapshots());
        }
        if (environment_.keyboardMonitor) {
            environment_.keyboardMonitor->start(
                [weak = weak_from_this()](const ZelmarVekMinimizationKeyboardLayout& layout) {
                    const auto self = weak.lock();
                    if (self && self->monitoring_.isEnabled() && self->environment_.tracking.setKeyboardLayout) {
                        self->environment_.tracking.setKeyboardLayout(layout);
                    }
                });
        }
    }
    if (monitoring_.setInterceptsEvents(interceptsEvents)) {
        // Flights waiting for their palette end now; their batches minimize the system's way.
        destinationWait_.cancelAll();
        for (const auto& [window, operation] : operations_) {
            if (operation.phase == ZelmarVekMinimizationOperation::Phase::minimizing) {
                endTransition(window);
            }
        }
    }
    if (environment_.tracking.configureInterception) {
        environment_.tracking.configureInterception(
            {std::move(policy), ZelmarVekMinimizationCommandMPolicy::make(commandMPassthroughApps), interceptsEvents});
    }
    for (auto& [window, record] : records_) {
        const auto snapshot = snapshots_.find(window);
        record.descriptor.displayID = displayOf(snapshot == snapshots_.end() ? std::nullopt : snapshot->second.frame);
    }
    publishDescriptors();
}

void ZelmarVekMinimizedWindows::stop(const std::string& reason) {
    if (!monitoring_.end(reason, snapshots_.size(), operations_.size())) {
        return;
    }
    // A window whose gesture was taken but that is not minimized yet still goes.
    for (const auto& [window, operation] : operations_) {
        const auto snapshot = snapshots_.find(window);
        if (operation.phase == ZelmarVekMinimizationOperation::Phase::minimizing && !operation.nativeCommandInFlight &&
            snapshot != snapshots_.end() && !snapshot->second.isMinimized && environment_.tracking.setMinimized) {
            environment_.tracking.setMinimized(true, window, true, [](bool) {});
        }
    }
    if (environment_.tracking.configureInterception) {
        environment_.tracking.configureInterception(
            {ZelmarVekMinimizationCompatibility::Policy::none(), ZelmarVekMinimizationCommandMPolicy::make({}), false});
    }
    represented_.clear();
    hovered_.clear();
    if (environment_.keyboardMonitor) {
        environment_.keyboardMonitor->stop();
    }
    for (auto& [token, task] : std::exchange(tasks_, {})) {
        task.cancel();
    }
    captureQueue_->cancelAll();
    destinationWait_.cancelAll();
    restoreLayoutReadiness_->cancelAll();
    restoreStartGate_->reset();
    latestRestoreRequest_.reset();
    std::vector<ZelmarVekMinimizedWindowID> flying;
    for (const auto& [window, flight] : flights_) {
        flying.push_back(window);
    }
    for (const ZelmarVekMinimizedWindowID& window : flying) {
        endTransition(window);
    }
    operations_.clear();
    records_.clear();
    snapshots_.clear();
    publishDescriptors();
}

void ZelmarVekMinimizedWindows::receiveSnapshots(std::vector<ZelmarVekMinimizationWindowSnapshot> snapshots) {
    if (!monitoring_.isEnabled()) {
        return;
    }
    std::unordered_set<ZelmarVekMinimizedWindowID> present;
    for (const ZelmarVekMinimizationWindowSnapshot& snapshot : snapshots) {
        present.insert(snapshot.id);
    }
    std::vector<ZelmarVekMinimizedWindowID> gone;
    for (const auto& [window, snapshot] : snapshots_) {
        if (!present.contains(window)) {
            gone.push_back(window);
        }
    }
    for (const ZelmarVekMinimizedWindowID& window : gone) {
        endTransition(window);
        operations_.erase(window);
        snapshots_.erase(window);
        forgetWindow(window);
    }
    for (const ZelmarVekMinimizationWindowSnapshot& snapshot : snapshots) {
        applySnapshot(snapshot);
    }
    publishDescriptors();
}

void ZelmarVekMinimizedWindows::applySnapshot(const ZelmarVekMinimizationWindowSnapshot& snapshot) {
    const auto previous = snapshots_.find(snapshot.id);
    const std::optional<ZelmarVekMinimizationWindowSnapshot> before =
        previous == snapshots_.end() ? std::nullopt : std::optional(previous->second);
    snapshots_[snapshot.id] = snapshot;
    if (snapshot.isMinimized) {
        ensureRecord(snapshot);
        Record& record = records_.at(snapshot.id);
        record.descriptor.isMinimized = true;
        record.descriptor.title = snapshot.title;
        record.descriptor.displayID = displayOf(snapshot.frame);
        if (!operations_.contains(snapshot.id)) {
            adoptNativeMinimize(snapshot);
        }
        return;
    }
    const auto operation = operations_.find(snapshot.id);
    if (operation != operations_.end() && operation->second.phase == ZelmarVekMinimizationOperation::Phase::restoring) {
        endTransition(snapshot.id);
        operations_.erase(operation);
    }
    if (!operations_.contains(snapshot.id)) {
        forgetWindow(snapshot.id);
    }
}

void ZelmarVekMinimizedWindows::ensureRecord(const ZelmarVekMinimizationWindowSnapshot& snapshot) {
    if (records_.contains(snapshot.id)) {
        return;
    }
    Record record;
    record.descriptor.id = snapshot.id;
    record.descriptor.title = snapshot.title;
    record.descriptor.applicationName = snapshot.application.name;
    record.descriptor.applicationBundleURL = snapshot.application.bundleURL;
    record.descriptor.displayID = displayOf(snapshot.frame);
    record.descriptor.sequence = ++sequence_;
    record.descriptor.isMinimized = snapshot.isMinimized;
    records_.emplace(snapshot.id, std::move(record));
}

void ZelmarVekMinimizedWindows::adoptNativeMinimize(const ZelmarVekMinimizationWindowSnapshot& snapshot) {
    Record& record = records_.at(snapshot.id);
    if (record.capturingThumbnail || record.images.artwork()) {
        return;
    }
    record.capturingThumbnail = true;
    const Uuid token = Uuid::random();
    tasks_.emplace(token, spawn(environment_.main, captureThumbnail(weak_from_this(), snapshot, monitoring_.epoch())));
}

Task<void> ZelmarVekMinimizedWindows::captureThumbnail(std::weak_ptr<ZelmarVekMinimizedWindows> weak,
                                                       ZelmarVekMinimizationWindowSnapshot snapshot,
                                                       std::uint64_t epoch) {
    std::optional<Image> image;
    if (const auto self = weak.lock()) {
        image = co_await self->captureWindow(snapshot);
    }
    const auto self = weak.lock();
    if (!self || self->monitoring_.epoch() != epoch || currentTaskIsCancelled()) {
        co_return;
    }
    const auto record = self->records_.find(snapshot.id);
    if (record != self->records_.end()) {
        record->second.capturingThumbnail = false;
        if (image) {
            self->storeCapture(snapshot.id, *image);
            self->publishDescriptors();
        }
    }
}

void ZelmarVekMinimizedWindows::forgetWindow(const ZelmarVekMinimizedWindowID& window) {
    records_.erase(window);
    for (auto entry = hovered_.begin(); entry != hovered_.end();) {
        entry = entry->second == window ? hovered_.erase(entry) : std::next(entry);
    }
}

void ZelmarVekMinimizedWindows::publishDescriptors() {
    std::vector<ZelmarVekMinimizedWindowDescriptor> published;
    for (const auto& [window, record] : records_) {
        const auto operation = operations_.find(window);
        if (operation != operations_.end() && operation->second.hasStartedRestoreAnimation) {
            continue;
        }
        ZelmarVekMinimizedWindowDescriptor descriptor = record.descriptor;
        descriptor.isAnimating = operation != operations_.end();
        published.push_back(std::move(descriptor));
    }
    std::sort(published.begin(), published.end(), precedesInDescriptorOrder);
    if (published == descriptors_) {
        return;
    }
    descriptors_ = std::move(published);
    if (onChange) {
        onChange();
    }
}

void ZelmarVekMinimizedWindows::endTransition(const ZelmarVekMinimizedWindowID& window) {
    inboundDestinations_.erase(window);
    if (const auto flight = flights_.find(window); flight != flights_.end()) {
        const std::shared_ptr<Flight> closing = std::move(flight->second);
        flights_.erase(flight);
        closing->close();
    }
    if (const auto hidden = hiddenArtwork_.find(window); hidden != hiddenArtwork_.end()) {
        const PaletteInstanceID palette = hidden->second;
        hiddenArtwork_.erase(hidden);
        if (setArtworkHidden) {
            setArtworkHidden(window, palette, false);
        }
    }
}

std::uint32_t ZelmarVekMinimizedWindows::displayOf(const std::optional<Rect>& frame) const {
    const std::vector<ZelmarVekMinimizedWindowGeometry::Display> displays =
        environment_.attachedDisplays ? environment_.attachedDisplays()
                                      : std::vector<ZelmarVekMinimizedWindowGeometry::Display>{};
    return ZelmarVekMinimizedWindowGeometry::displayID(frame, displays,
                                                       environment_.mainDisplayID ? environment_.mainDisplayID() : 0);
}

std::optional<Rect> ZelmarVekMinimizedWindows::screenFrame(const std::optional<Rect>& frame) const {
    if (!frame || !ZelmarVekMinimizedWindowGeometry::isUsableFrame(*frame) || !environment_.attachedDisplays) {
        return std::nullopt;
    }
    const std::vector<ZelmarVekMinimizedWindowGeometry::Display> displays = environment_.attachedDisplays();
    const std::uint32_t mainID = environment_.mainDisplayID ? environment_.mainDisplayID() : 0;
    std::optional<double> mainHeight;
    bool onScreen = false;
    for (const ZelmarVekMinimizedWindowGeometry::Display& display : displays) {
        if (display.id == mainID) {
            mainHeight = display.frame.height();
        }
        onScreen = onScreen || display.frame.intersects(*frame);
    }
    if (!mainHeight || !onScreen) {
        return std::nullopt;
    }
    return Rect(frame->minX(), *mainHeight - frame->maxY(), frame->width(), frame->height());
}

ZelmarVekMinimizationAnimationStyle ZelmarVekMinimizedWindows::styleOf(const PaletteInstanceID& palette) const {
    return animationStyle ? animationStyle(palette) : ZelmarVekMinimizationAnimationStyle::of(std::nullopt);
}

bool ZelmarVekMinimizedWindows::animates(double duration) const {
    return duration > 0 && environment_.makeFlight && !(environment_.reduceMotion && environment_.reduceMotion());
}

const ZelmarVekMinimizationOperation*
ZelmarVekMinimizedWindows::operation(const ZelmarVekMinimizedWindowID& window) const {
    const auto found = operations_.find(window);
    return found == operations_.end() ? nullptr : &found->second;
}

bool ZelmarVekMinimizedWindows::owns(const ZelmarVekMinimizedWindowID& window, const Uuid& token) const {
    const ZelmarVekMinimizationOperation* current = operation(window);
    return current && current->token == token;
}

void ZelmarVekMinimizedWindows::finishOperation(const ZelmarVekMinimizedWindowID& window, const Uuid& token) {
    if (owns(window, token)) {
        endTransition(window);
        operations_.erase(window);
    }
}

std::optional<Image> ZelmarVekMinimizedWindows::imageForWindow(const ZelmarVekMinimizedWindowID& window) const {
    const auto record = records_.find(window);
    if (record == records_.end()) {
        return std::nullopt;
    }
    return record->second.images.artwork();
}

void ZelmarVekMinimizedWindows::storeCapture(const ZelmarVekMinimizedWindowID& window, const Image& image) {
    const auto record = records_.find(window);
    if (record == records_.end()) {
        return;
    }
    const std::string context = "window " + std::to_string(window.windowID);
    const ZelmarVekMinimizationImages::Prepared prepared = ZelmarVekMinimizationImages::prepare(
        image, ZelmarVekMinimizationImages::Purpose::animation, record->second.images.thumbnailPixels(), context);
    if (record->second.images.apply(prepared, ZelmarVekMinimizationImages::Purpose::animation) &&
        !prepared.matchingThumbnail) {
        ++record->second.descriptor.imageVersion;
    }
}

Task<std::optional<Image>> ZelmarVekMinimizedWindows::captureWindow(ZelmarVekMinimizationWindowSnapshot snapshot) {
    const platform::Permissions* permissions = environment_.permissions;
    if (!monitoring_.isEnabled() || !permissions || !permissions->preflightScreenCapture()) {
        return [](std::optional<Image> none) -> Task<std::optional<Image>> { co_return none; }(std::nullopt);
    }
    const platform::WindowServer* server = environment_.windowServer;
    platform::ScreenCapture* screenCapture = environment_.screenCapture;
    Executor* queue = environment_.captureExecutor;
    const int majorVersion = environment_.systemMajorVersion;
    const std::string context = "window " + std::to_string(snapshot.id.windowID) + ", pid " +
                                std::to_string(snapshot.id.processIdentifier) + ", purpose animation, backend " +
                                "coreGraphicsArray";
    const ZelmarVekMinimizedWindowID id = snapshot.id;
    const Size pixels = ZelmarVekMinimizationImages::pixelSize(true, snapshot.frame ? snapshot.frame->width() : 0,
                                                               snapshot.frame ? snapshot.frame->height() : 0);
    std::weak_ptr<ZelmarVekMinimizedWindows> weak = weak_from_this();
    auto operation = [server, screenCapture, queue, majorVersion, context, id, pixels,
                      weak]() -> Task<std::optional<Image>> {
        namespace capture = ZelmarVekMinimizationWindowCapture;
        const capture::Capture coreGraphics = [server, queue, id] {
            if (!server) {
                return [](std::optional<Image> none) -> Task<std::optional<Image>> { co_return none; }(std::nullopt);
            }
            return capture::captureUsingCoreGraphics(
                queue, id, [server](platform::WindowNumber window) { return capture::windowOwnerPID(*server, window); },
                capture::resolveCreateImage(*server));
        };
        const capture::Capture screenCaptureKit = [screenCapture, id, pixels, context] {
            if (!screenCapture) {
                return [](std::optional<Image> none) -> Task<std::optional<Image>> { co_return none; }(std::nullopt);
            }
            return capture::captureUsingScreenCaptureKit(screenCapture, id.windowID, pixels, context);
        };
        const auto targetIsMinimized = [weak, id]() -> std::optional<bool> {
            const auto self = weak.lock();
            if (!self) {
                return std::nullopt;
            }
            const auto found = self->snapshots_.find(id);
            return found == self->snapshots_.end() ? std::nullopt : std::optional(found->second.isMinimized);
        };
        return capture::captureImage(false, targetIsMinimized, majorVersion, context, coreGraphics, screenCaptureKit);
    };
    return captureQueue_->capture(context, std::move(operation), [] {});
}

void ZelmarVekMinimizedWindows::receiveRequest(const ZelmarVekMinimizationRequest& request) {
    if (!monitoring_.isEnabled()) {
        // The tap took the gesture before interception was switched off.
        minimizeNatively(request.id, "monitoring is off");
        return;
    }
    handleRequest(request);
}

void ZelmarVekMinimizedWindows::minimizeNatively(const ZelmarVekMinimizedWindowID& window, const char* why) {
    Loggers::windows.notice("Minimization request for window %{public}u not taken into a palette (%{public}s), "
                            "using native minimization",
                            window.windowID, why);
    if (environment_.tracking.setMinimized) {
        environment_.tracking.setMinimized(true, window, true, [](bool) {});
    }
}

void ZelmarVekMinimizedWindows::handleRequest(const ZelmarVekMinimizationRequest& request) {
    const auto requested = snapshots_.find(request.id);
    if (requested == snapshots_.end()) {
        // The tap's windows and the engine's snapshots are published separately.
        minimizeNatively(request.id, "no snapshot of the window yet");
        return;
    }
    if (requested->second.isMinimized || !requested->second.canMinimize) {
        return;
    }
    if (const ZelmarVekMinimizationOperation* open = operation(request.id)) {
        if (open->phase != ZelmarVekMinimizationOperation::Phase::minimizing) {
            // A restore still open for a window that already came back.
            minimizeNatively(request.id, "its restore is still open");
        }
        return;
    }
    std::vector<ZelmarVekMinimizationRequestBatch::Candidate> candidates =
        ZelmarVekMinimizationRequestBatch::candidates(request, snapshots_, operations_);
    if (candidates.empty()) {
        return;
    }
    const Uuid token = Uuid::random();
    for (const ZelmarVekMinimizationRequestBatch::Candidate& candidate : candidates) {
        operations_[candidate.snapshot.id] = {token, ZelmarVekMinimizationOperation::Phase::minimizing, false, false};
        ensureRecord(candidate.snapshot);
    }
    publishDescriptors();
    if (reserve) {
        reserve(descriptors_);
    }
    auto batch = std::make_shared<ZelmarVekMinimizationRequestBatch>(std::move(candidates), request, token,
                                                                     monitoring_.epoch(), environment_.tracking);
    tasks_.emplace(
        token, spawn(environment_.main, ZelmarVekMinimizationRequestBatch::run(std::move(batch), weak_from_this())));
}

void ZelmarVekMinimizedWindows::receiveInterceptionFailure(const std::optional<std::string>& message) {
    if (!monitoring_.isEnabled()) {
        return;
    }
    (void)monitoring_.setInterceptsEvents(false);
    if (onInterceptionFailure) {
        onInterceptionFailure(message.value_or(kInterceptionFailure));
    }
}

void ZelmarVekMinimizedWindows::receiveKeyboardTypeRequest(std::uint32_t keyboardType) {
    if (monitoring_.isEnabled() && environment_.keyboardMonitor) {
        environment_.keyboardMonitor->requestKeyboardType(keyboardType);
    }
}

Task<bool> ZelmarVekMinimizedWindows::setMinimizedIn(Tracking tracking, bool minimized,
                                                     ZelmarVekMinimizedWindowID window, bool focusOnRestore) {
    if (!tracking.setMinimized) {
        co_return false;
    }
    const auto send = [&tracking, minimized, &window, focusOnRestore](Continuation<bool> continuation) {
        tracking.setMinimized(minimized, window, focusOnRestore,
                              [continuation](bool done) { continuation.resume(done); });
    };
    co_return co_await withCheckedContinuation<bool>(send);
}

Task<void> ZelmarVekMinimizedWindows::fly(std::shared_ptr<Flight> flight, double duration) {
    co_await flight->animate(duration);
}

bool ZelmarVekMinimizedWindows::canRestore(const ZelmarVekMinimizedWindowID& window) const {
    const auto snapshot = snapshots_.find(window);
    return !operations_.contains(window) && snapshot != snapshots_.end() && snapshot->second.isMinimized &&
           records_.contains(window);
}

std::optional<TaskHandle<void>>
ZelmarVekMinimizedWindows::restoreWindows(std::vector<ZelmarVekMinimizedWindowID> windows,
                                          const ZelmarVekMinimizedWindowID& primary, const PaletteInstanceID& palette) {
    if (!monitoring_.isEnabled() || std::find(windows.begin(), windows.end(), primary) == windows.end()) {
        return std::nullopt;
    }
    auto [restorable, earlier] = ZelmarVekMinimizationRestoreBatch::plan(*this, windows);
    if (restorable.empty() && earlier.empty()) {
        return std::nullopt;
    }
    const Uuid token = Uuid::random();
    const std::uint64_t epoch = monitoring_.epoch();
    latestRestoreRequest_ = token;
    for (const ZelmarVekMinimizedWindowID& window : restorable) {
        operations_[window] = {token, ZelmarVekMinimizationOperation::Phase::restoring, false, false};
    }
    publishDescriptors();
    auto batch = std::make_shared<ZelmarVekMinimizationRestoreBatch>(std::move(restorable), primary, palette, token,
                                                                     epoch, std::move(earlier));
    TaskHandle<void> task =
        spawn(environment_.main, ZelmarVekMinimizationRestoreBatch::run(std::move(batch), weak_from_this()));
    tasks_.emplace(token, task);
    return task;
}

std::optional<TaskHandle<void>>
ZelmarVekMinimizedWindows::restoreAllWindows(platform::Pid pid,
                                             std::optional<std::chrono::system_clock::time_point> launchDate,
                                             const PaletteInstanceID& palette) {
    if (!monitoring_.isEnabled() || pid <= 0) {
        return std::nullopt;
    }
    std::vector<Uuid> running;
    std::vector<TaskHandle<void>> earlier;
    for (const auto& [window, open] : operations_) {
        if (window.processIdentifier != pid || window.processLaunchDate != launchDate ||
            std::find(running.begin(), running.end(), open.token) != running.end()) {
            continue;
        }
        running.push_back(open.token);
        if (const auto task = tasks_.find(open.token); task != tasks_.end()) {
            earlier.push_back(task->second);
        }
    }
    return spawn(environment_.main,
                 runRestoreAll(weak_from_this(), pid, launchDate, palette, monitoring_.epoch(), std::move(earlier)));
}

Task<void> ZelmarVekMinimizedWindows::runRestoreAll(std::weak_ptr<ZelmarVekMinimizedWindows> weak, platform::Pid pid,
                                                    std::optional<std::chrono::system_clock::time_point> launchDate,
                                                    PaletteInstanceID palette, std::uint64_t epoch,
                                                    std::vector<TaskHandle<void>> earlier) {
    co_await ZelmarVekMinimizationRestoreBatch::waitFor(std::move(earlier));
    std::optional<TaskHandle<void>> batch;
    if (const auto self = weak.lock(); self && self->monitoring_.isCurrent(epoch) && !currentTaskIsCancelled()) {
        std::vector<ZelmarVekMinimizedWindowID> windows;
        for (const ZelmarVekMinimizedWindowDescriptor& descriptor : self->descriptors_) {
            if (descriptor.isMinimized && descriptor.id.processIdentifier == pid &&
                descriptor.id.processLaunchDate == launchDate) {
                windows.push_back(descriptor.id);
            }
        }
        if (!windows.empty()) {
            const ZelmarVekMinimizedWindowID primary = windows.front();
            batch = self->restoreWindows(std::move(windows), primary, palette);
        }
    }
    if (batch) {
        std::vector<TaskHandle<void>> restoring;
        restoring.push_back(*batch);
        co_await ZelmarVekMinimizationRestoreBatch::waitFor(std::move(restoring));
    }
}

void ZelmarVekMinimizedWindows::setThumbnailDemand(std::unordered_set<ZelmarVekMinimizedWindowID> represented, bool,
                                                   double) {
    represented_ = std::move(represented);
}

void ZelmarVekMinimizedWindows::setHoveredWindow(const PaletteInstanceID& palette,
                                                 const std::optional<ZelmarVekMinimizedWindowID>& window) {
    if (window) {
        hovered_[palette] = *window;
    } else {
        hovered_.erase(palette);
    }
}

void ZelmarVekMinimizedWindows::revalidateDestinations() {
    destinationWait_.refresh();
    restoreLayoutReadiness_->refresh();
    std::vector<ZelmarVekMinimizedWindowID> flying;
    for (const auto& [window, destination] : inboundDestinations_) {
        flying.push_back(window);
    }
    for (const ZelmarVekMinimizedWindowID& window : flying) {
        const ZelmarVekMinimizedWindowDestination old = inboundDestinations_.at(window);
        const std::uint32_t display = records_.contains(window) ? records_.at(window).descriptor.displayID : 0;
        const bool eligible = destinationIsEligible && destinationIsEligible(old.instanceID, display);
        const std::optional<ZelmarVekMinimizedWindowDestination> updated =
            destination ? destination(window, display) : std::nullopt;
        if (!eligible ||
            (updated && (updated->instanceID != old.instanceID || updated->displayFrame != old.displayFrame ||
                         updated->paletteEdge != old.paletteEdge))) {
            endTransition(window);
            continue;
        }
        if (updated && *updated != old) {
            inboundDestinations_[window] = *updated;
            if (const auto flight = flights_.find(window); flight != flights_.end()) {
                flight->second->update(updated->artworkFrame,
                                       updated->isHidden ? std::optional(updated->displayFrame) : std::nullopt);
            }
        }
    }
}

} // namespace zelmar
