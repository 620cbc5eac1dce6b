#include "minimize/engine/zelmar_vek_minimized_windows.h"

#include "minimize/engine/batches/zelmar_vek_minimization_request_batch.h"
#include "minimize/engine/batches/zelmar_vek_minimization_restore_batch.h"
#include "minimize/engine/zelmar_vek_minimized_window_order.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"

#include <algorithm>
#include <utility>

namespace zelmar {

std::shared_ptr<ZelmarVekMinimizedWindows> ZelmarVekMinimizedWindows::create(Environment environment) {
    std::shared_ptr<ZelmarVekMinimizedWindows> engine(new ZelmarVekMinimizedWindows(std::move(environment)));
    const Environment& made = engine->environment_;
    const std::weak_ptr<ZelmarVekMinimizedWindows> weak = engine;
    ZelmarVekMinimizationCaptureJobs::Engine access;
    access.isEnabled = [weak] {
        const auto self = weak.lock();
        return self && self->monitoring_.isEnabled();
    };
    access.isMinimized = [weak](const ZelmarVekMinimizedWindowID& window) -> std::optional<bool> {
        const auto self = weak.lock();
        if (!self) {
            return std::nullopt;
        }
        const auto snapshot = self->snapshots_.find(window);
        return snapshot == self->snapshots_.end() ? std::nullopt : std::optional(snapshot->second.isMinimized);
    };
    access.storedThumbnail = [weak](const ZelmarVekMinimizedWindowID& window) -> std::optional<ImageRepresentation> {
        const auto self = weak.lock();
        const Record* record = self ? self->record(window) : nullptr;
        return record ? record->images.thumbnailPixels() : std::nullopt;
    };
    access.onScreenRecordingLost = [weak] {
        const auto self = weak.lock();
        if (self && self->onInterceptionFailure) {
            self->onInterceptionFailure(ZelmarVekMinimizationCaptureJobs::kScreenRecordingLost);
        }
    };
    engine->captureJobs_ =
        ZelmarVekMinimizationCaptureJobs::create(made.main, made.clock, made.capture, std::move(access));
    // Every native command goes through the engine, which carries out those on its own windows.
    engine->ownWindows_.routeCommands(engine->environment_.tracking.setMinimized,
                                      engine->environment_.tracking.focusWindow);
    return engine;
}

ZelmarVekMinimizedWindows::ZelmarVekMinimizedWindows(Environment environment)
    : environment_(std::move(environment)),
      destinationReadiness_(ZelmarVekMinimizationDestinationReadiness::create(environment_.main, environment_.clock)),
      restoreLayoutReadiness_(ZelmarVekMinimizationDestinationReadiness::create(environment_.main, environment_.clock)),
      restoreStartGate_(ZelmarVekMinimizationRestoreGate::create(environment_.main)) {}

ZelmarVekMinimizedWindows::~ZelmarVekMinimizedWindows() {
    for (auto& [token, task] : tasks_) {
        task.cancel();
    }
}

void ZelmarVekMinimizedWindows::start(bool monitorsWindows, bool interceptsEvents,
                                      ZelmarVekMinimizationCompatibility::Policy policy,
                                      const std::vector<std::string>& commandMPassthroughApps,
                                      const std::string& reason) {
    const platform::Permissions* permissions = environment_.capture.permissions;
    if (!monitorsWindows || !permissions || !permissions->isAccessibilityTrusted() ||
        !permissions->preflightScreenCapture()) {
        // The owner, which learns of permission changes only when it asks, would otherwise go on
        // saying interception runs: a loss while monitoring is told like a loss during a capture.
        const bool lostScreenRecording =
            monitorsWindows && monitoring_.isEnabled() && permissions && !permissions->preflightScreenCapture();
        stop("enableOrPermissionGate, " + reason);
        if (lostScreenRecording && onInterceptionFailure) {
            onInterceptionFailure(ZelmarVekMinimizationCaptureJobs::kScreenRecordingLost);
        }
        return;
    }
    if (monitoring_.begin(reason)) {
        observers_.install();
        if (environment_.tracking.beginMonitoring) {
            environment_.tracking.beginMonitoring(monitoring_.epoch());
        }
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
        destinationReadiness_->cancelAll();
        for (const auto& [window, operation] : operations_) {
            if (operation.phase == ZelmarVekMinimizationOperation::Phase::minimizing) {
                flights_.end(window);
            }
        }
    }
    if (environment_.tracking.configureInterception) {
        environment_.tracking.configureInterception(
            {std::move(policy), ZelmarVekMinimizationCommandMPolicy::make(commandMPassthroughApps), interceptsEvents});
    }
    ownWindows_.refresh();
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
    // A window whose gesture was taken but that is not minimized yet still goes. An own window's
    // command looks at the own windows again, which may end operations: they are picked first.
    std::vector<ZelmarVekMinimizedWindowID> interrupted;
    for (const auto& [window, operation] : operations_) {
        const auto snapshot = snapshots_.find(window);
        if (operation.phase == ZelmarVekMinimizationOperation::Phase::minimizing && !operation.nativeCommandInFlight &&
            snapshot != snapshots_.end() && !snapshot->second.isMinimized) {
            interrupted.push_back(window);
        }
    }
    for (const ZelmarVekMinimizedWindowID& window : interrupted) {
        sendNativeCommand(true, window, true, [](bool) {});
    }
    if (environment_.tracking.configureInterception) {
        environment_.tracking.configureInterception(
            {ZelmarVekMinimizationCompatibility::Policy::none(), ZelmarVekMinimizationCommandMPolicy::make({}), false});
    }
    // Commands sent above still reach the windows: the monitor runs what it was given before its stop.
    if (environment_.tracking.endMonitoring) {
        environment_.tracking.endMonitoring();
    }
    ownWindows_.clear();
    observers_.remove();
    thumbnails_.clear();
    if (environment_.keyboardMonitor) {
        environment_.keyboardMonitor->stop();
    }
    for (auto& [token, task] : std::exchange(tasks_, {})) {
        task.cancel();
    }
    captureJobs_->cancelAll();
    destinationReadiness_->cancelAll();
    restoreLayoutReadiness_->cancelAll();
    restoreStartGate_->reset();
    latestRestoreRequest_.reset();
    flights_.endAll();
    operations_.clear();
    for (auto& [window, record] : records_) {
        record.thumbnailCapture->cancel();
    }
    records_.clear();
    snapshots_.clear();
    fallbackIcons_.clear();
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
        // Tracking leaves the program's own windows to the engine.
        if (!present.contains(window) && !ownWindows_.isOwn(window)) {
            gone.push_back(window);
        }
    }
    for (const ZelmarVekMinimizedWindowID& window : gone) {
        flights_.end(window);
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
        // A window that changed while minimized shows stale pixels until it is captured again.
        if (before && before->isMinimized && snapshot.changedWhileMinimized(*before) &&
            record.thumbnailCapture->isLive()) {
            thumbnails_.noteStale(snapshot.id);
        }
        if (!operations_.contains(snapshot.id)) {
            adoptNativeMinimize(snapshot);
        }
        return;
    }
    const auto operation = operations_.find(snapshot.id);
    if (operation != operations_.end() && operation->second.phase == ZelmarVekMinimizationOperation::Phase::restoring) {
        flights_.end(snapshot.id);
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
    const Record& record = records_.at(snapshot.id);
    if (record.images.artwork()) {
        return;
    }
    scheduleThumbnailCapture(snapshot);
}

void ZelmarVekMinimizedWindows::scheduleThumbnailCapture(const ZelmarVekMinimizationWindowSnapshot& snapshot) {
    std::optional<TaskHandle<void>> capture =
        startThumbnailCapture(snapshot, ZelmarVekMinimizationImages::Purpose::thumbnail, true);
    if (!capture) {
        return;
    }
    const Uuid token = Uuid::random();
    tasks_.emplace(
        token, spawn(environment_.main, publishAfterCapture(weak_from_this(), *capture, monitoring_.epoch(), token)));
}

Task<void> ZelmarVekMinimizedWindows::publishAfterCapture(std::weak_ptr<ZelmarVekMinimizedWindows> weak,
                                                          TaskHandle<void> capture, std::uint64_t epoch, Uuid token) {
    co_await capture;
    const auto self = weak.lock();
    if (!self) {
        co_return;
    }
    if (self->monitoring_.epoch() == epoch && !currentTaskIsCancelled()) {
        self->publishDescriptors();
    }
    self->tasks_.erase(token);
}

std::optional<TaskHandle<void>>
ZelmarVekMinimizedWindows::startThumbnailCapture(const ZelmarVekMinimizationWindowSnapshot& snapshot,
                                                 ZelmarVekMinimizationImages::Purpose purpose, bool retries) {
    const auto found = records_.find(snapshot.id);
    if (!monitoring_.isEnabled() || found == records_.end()) {
        return std::nullopt;
    }
    const std::weak_ptr<ZelmarVekMinimizedWindows> weak = weak_from_this();
    const std::uint64_t epoch = monitoring_.epoch();
    const std::uint64_t sequence = found->second.descriptor.sequence;
    const ZelmarVekMinimizedWindowID window = snapshot.id;
    // A record made anew for the same window has a new sequence and refuses the old capture.
    auto isCurrent = [weak, epoch, window, sequence] {
        const auto self = weak.lock();
        const Record* record = self ? self->record(window) : nullptr;
        return self && self->monitoring_.isEnabled() && self->monitoring_.epoch() == epoch && record &&
               record->descriptor.sequence == sequence;
    };
    auto capture = [weak, snapshot, purpose]() -> Task<std::optional<ZelmarVekMinimizationImages::Prepared>> {
        const auto self = weak.lock();
        if (!self) {
            return [](std::optional<ZelmarVekMinimizationImages::Prepared> none)
                       -> Task<std::optional<ZelmarVekMinimizationImages::Prepared>> { co_return none; }(std::nullopt);
        }
        return self->captureJobs_->captureImages(snapshot, purpose, self->captureJobs_->prefersScreenCaptureKit());
    };
    auto deliver = [weak, window, purpose](ZelmarVekMinimizationImages::Prepared prepared) {
        if (const auto self = weak.lock()) {
            self->applyCapturedImages(prepared, window, purpose == ZelmarVekMinimizationImages::Purpose::animation);
        }
    };
    return found->second.thumbnailCapture->start(environment_.main, std::move(isCurrent), std::move(capture),
                                                 std::move(deliver), retries);
}

void ZelmarVekMinimizedWindows::applyCapturedImages(const ZelmarVekMinimizationImages::Prepared& prepared,
                                                    const ZelmarVekMinimizedWindowID& window,
                                                    bool keepsAnimationImage) {
    const ZelmarVekMinimizationImageMemory::Outcome outcome = imageMemory_.apply(
        records_, window, prepared, keepsAnimationImage && operations_.contains(window), uptimeSeconds());
    if (outcome == ZelmarVekMinimizationImageMemory::Outcome::changed ||
        outcome == ZelmarVekMinimizationImageMemory::Outcome::unchanged) {
        thumbnails_.refresh().noteActivity(window);
    }
    trimImageMemory(false);
}

void ZelmarVekMinimizedWindows::trimImageMemory(bool dropsAnimationImages) {
    for (const ZelmarVekMinimizedWindowID& window : imageMemory_.trim(records_, dropsAnimationImages)) {
        thumbnails_.forgetStale(window);
    }
    thumbnails_.apply();
}

bool ZelmarVekMinimizedWindows::isThumbnailRefreshEligible(const ZelmarVekMinimizedWindowID& window) const {
    const auto snapshot = snapshots_.find(window);
    const Record* found = record(window);
    return monitoring_.isEnabled() && snapshot != snapshots_.end() && snapshot->second.isMinimized && found &&
           found->thumbnailCapture->isLive() && !operations_.contains(window);
}

const ZelmarVekMinimizedWindowRecord*
ZelmarVekMinimizedWindows::record(const ZelmarVekMinimizedWindowID& window) const {
    const auto found = records_.find(window);
    return found == records_.end() ? nullptr : &found->second;
}

double ZelmarVekMinimizedWindows::uptimeSeconds() const {
    return std::chrono::duration<double>(environment_.clock.now().time_since_epoch()).count();
}

void ZelmarVekMinimizedWindows::forgetWindow(const ZelmarVekMinimizedWindowID& window) {
    if (const auto found = records_.find(window); found != records_.end()) {
        found->second.thumbnailCapture->cancel();
        records_.erase(found);
    }
    thumbnails_.forget(window);
}

void ZelmarVekMinimizedWindows::publishDescriptors() {
    thumbnails_.apply();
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
    ZelmarVekMinimizedWindowOrder::sort(published);
    if (published == descriptors_) {
        return;
    }
    descriptors_ = std::move(published);
    if (onChange) {
        onChange();
    }
}

std::vector<ZelmarVekMinimizedWindowGeometry::Display> ZelmarVekMinimizedWindows::attachedDisplays() const {
    return environment_.attachedDisplays ? environment_.attachedDisplays()
                                         : std::vector<ZelmarVekMinimizedWindowGeometry::Display>{};
}

std::uint32_t ZelmarVekMinimizedWindows::displayOf(const std::optional<Rect>& frame) const {
    return ZelmarVekMinimizedWindowGeometry::displayID(frame, attachedDisplays(),
                                                       environment_.mainDisplayID ? environment_.mainDisplayID() : 0);
}

std::optional<Rect> ZelmarVekMinimizedWindows::screenFrame(const std::optional<Rect>& frame) const {
    if (!environment_.attachedDisplays) {
        return std::nullopt;
    }
    return ZelmarVekMinimizedWindowGeometry::windowScreenFrame(
        frame, environment_.attachedDisplays(), environment_.mainDisplayID ? environment_.mainDisplayID() : 0);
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

void ZelmarVekMinimizedWindows::endOperation(const ZelmarVekMinimizedWindowID& window) {
    flights_.end(window);
    operations_.erase(window);
    if (const auto found = records_.find(window); found != records_.end()) {
        found->second.images.setAnimationImage(std::nullopt);
    }
}

std::optional<Image> ZelmarVekMinimizedWindows::imageForWindow(const ZelmarVekMinimizedWindowID& window) const {
    const auto record = records_.find(window);
    if (record == records_.end()) {
        return std::nullopt;
    }
    if (std::optional<Image> artwork = record->second.images.artwork()) {
        return artwork;
    }
    return fallbackIcons_.image(record->second.descriptor.applicationBundleURL);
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
    sendNativeCommand(true, window, true, [](bool) {});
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
    std::vector<ZelmarVekMinimizationWindowSnapshot> windows =
        ZelmarVekMinimizationRequestBatch::windows(request, snapshots_, operations_);
    if (windows.empty()) {
        return;
    }
    const Uuid token = Uuid::random();
    for (const ZelmarVekMinimizationWindowSnapshot& snapshot : windows) {
        operations_[snapshot.id] = {token, ZelmarVekMinimizationOperation::Phase::minimizing, false, false};
        ensureRecord(snapshot);
    }
    publishDescriptors();
    if (reserve) {
        reserve(descriptors_);
    }
    auto batch =
        std::make_shared<ZelmarVekMinimizationRequestBatch>(std::move(windows), request, token, monitoring_.epoch());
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
    if (primary.processIdentifier != environment_.ownProcess && environment_.yieldActivation) {
        environment_.yieldActivation(primary.processIdentifier);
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
        std::vector<ZelmarVekMinimizedWindowID> windows =
            ZelmarVekMinimizedWindowOrder::minimizedWindowIDs(pid, launchDate, self->descriptors_);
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

void ZelmarVekMinimizedWindows::setThumbnailDemand(std::unordered_set<ZelmarVekMinimizedWindowID> represented,
                                                   bool suspended, double interval) {
    thumbnails_.setDemand(std::move(represented), suspended, interval);
}

void ZelmarVekMinimizedWindows::setHoveredWindow(const PaletteInstanceID& palette,
                                                 const std::optional<ZelmarVekMinimizedWindowID>& window) {
    thumbnails_.setHovered(palette, window);
}

void ZelmarVekMinimizedWindows::revalidateDestinations() {
    destinationReadiness_->refresh();
    restoreLayoutReadiness_->refresh();
    flights_.followDestinations({attachedDisplays(), [this](const ZelmarVekMinimizedWindowID& window) {
                                     const auto snapshot = snapshots_.find(window);
                                     return snapshot == snapshots_.end() ? std::nullopt
                                                                         : screenFrame(snapshot->second.frame);
                                 }});
}

} // namespace zelmar
