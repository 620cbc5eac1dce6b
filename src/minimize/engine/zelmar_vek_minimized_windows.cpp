/*
 * Tracks windows through three maps in the shared state, holding their snapshots, open operations
 * and records. Snapshots create, update and drop records; requests and restores open operations
 * under a batch token and spawn a task that is stored under the same token. These entry points
 * then call publishDescriptors, which rebuilds the palettes' list from the records and signals
 * when it differs. Work is taken in between start, which opens a monitoring period, and stop,
 * which empties all three maps. Batches run as coroutines with weak handles to the engine's parts,
 * so a waiting batch does not keep the engine alive.
 */
#include "minimize/engine/zelmar_vek_minimized_windows.h"

#include "minimize/engine/batches/zelmar_vek_minimization_minimize_completion.h"
#include "minimize/engine/batches/zelmar_vek_minimization_request_batch.h"
#include "minimize/engine/batches/zelmar_vek_minimization_restore_batch.h"
#include "minimize/engine/zelmar_vek_minimized_window_order.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"

#include <algorithm>
#include <utility>

namespace zelmar {

// The parts are bound here and not in the constructor because handle() calls shared_from_this,
// which throws until a shared_ptr owns the engine.
std::shared_ptr<ZelmarVekMinimizedWindows> ZelmarVekMinimizedWindows::create(Environment environment) {
    std::shared_ptr<ZelmarVekMinimizedWindows> engine(new ZelmarVekMinimizedWindows(std::move(environment)));
    engine->images_.bind(engine->handle(engine->images_));
    engine->ownWindows_.bind(engine->handle(engine->ownWindows_));
    return engine;
}

ZelmarVekMinimizedWindows::ZelmarVekMinimizedWindows(Environment environment) : environment_(std::move(environment)) {
    connectParts();
}

// The handlers capture a plain `this`. That holds because partConnections_ is the last member
// declared and so the first destroyed, before the parts whose signals it listens to; a member
// added after it must not be used by these handlers.
void ZelmarVekMinimizedWindows::connectParts() {
    partConnections_ += images_.screenRecordingLost().connect(
        [this] { interceptionFailed_.emit(ZelmarVekMinimizationCaptureJobs::kScreenRecordingLost); });
    partConnections_ += observers_.ownWindowNoticed().connect(
        [this](platform::WindowNotice notice, platform::WindowNumber number, std::uint64_t instance) {
            ownWindows_.handleNotice(notice, number, instance);
        });
    // An activation reads the keyboard layout again and takes in the own windows; the application
    // now frontmost may have drawn into its minimized windows.
    partConnections_ += observers_.applicationActivated().connect([this](platform::Pid frontmost) {
        if (environment_.keyboardMonitor) {
            environment_.keyboardMonitor->readAgain();
        }
        ownWindows_.refresh();
        // A pid of 0 or below stands for no application, so there is nothing to note.
        if (frontmost >= 1) {
            images_.noteActivation(frontmost);
        }
    });
    partConnections_ += observers_.memoryPressureRaised().connect([this] {
        // The argument drops all flight images too. Publishing follows the trim because it begins
        // with images_.apply(), which hands the thumbnail demand over again even when the
        // descriptors turn out unchanged.
        images_.trim(true);
        publishDescriptors();
    });
}

// Unlike stop, this sends no window a command and emits nothing. Weak handles to the engine no
// longer lock at this point and shared_from_this would throw, so code added here must not need
// either.
ZelmarVekMinimizedWindows::~ZelmarVekMinimizedWindows() {
    for (auto& [token, task] : state_.tasks) {
        task.cancel();
    }
}

// Also applies new settings to a period already running: the set-up under begin() is skipped when
// it answers false, while the policy, the pass-through applications, the own windows and the
// displays are taken anew by each call that passes the permission gate. A call that fails the gate
// ends the running period.
void ZelmarVekMinimizedWindows::start(bool monitorsWindows, bool interceptsEvents,
                                      ZelmarVekMinimizationCompatibility::Policy policy,
                                      const std::vector<std::string>& commandMPassthroughApps,
                                      const std::string& reason) {
    // May be null, which the gate treats like a refused permission.
    const platform::Permissions* permissions = environment_.capture.permissions;
    if (!monitorsWindows || !permissions || !permissions->isAccessibilityTrusted() ||
        !permissions->preflightScreenCapture()) {
        // The owner, which learns of permission changes only when it asks, would otherwise go on
        // saying interception runs: a loss while monitoring is told like a loss during a capture.
        const bool lostScreenRecording =
            monitorsWindows && state_.monitoring.isEnabled() && permissions && !permissions->preflightScreenCapture();
        stop("enableOrPermissionGate, " + reason);
        // Emitted after stop, so a handler that looks at the engine finds it stopped with its maps
        // empty.
        if (lostScreenRecording) {
            interceptionFailed_.emit(ZelmarVekMinimizationCaptureJobs::kScreenRecordingLost);
        }
        return;
    }
    if (state_.monitoring.begin(reason)) {
        observers_.install(handle(observers_));
        ports_.beginMonitoring(state_.monitoring.epoch());
        // Monitoring starts with no snapshot but the program's own, so an empty list forgets nothing.
        if (std::vector<ZelmarVekMinimizationWindowSnapshot> tracked = ports_.trackedSnapshots(); !tracked.empty()) {
            receiveSnapshots(std::move(tracked));
        }
        if (environment_.keyboardMonitor) {
            // The monitor outlives the engine and keeps this callback, hence the weak pointer. The
            // isEnabled test drops a layout that is delivered after monitoring ended.
            environment_.keyboardMonitor->start(
                [weak = weak_from_this()](const ZelmarVekMinimizationKeyboardLayout& layout) {
                    const auto self = weak.lock();
                    if (self && self->state_.monitoring.isEnabled()) {
                        self->ports_.setKeyboardLayout(layout);
                    }
                });
        }
    }
    if (state_.monitoring.setInterceptsEvents(interceptsEvents)) {
        // Flights waiting for their palette end now; their batches minimize the system's way.
        minimizeBatches_.endWaits();
        // The loop walks the operations map itself, so ending a flight must not remove the
        // operation being visited. The operations stay open here, for their batches to finish.
        for (const auto& [window, operation] : state_.operations) {
            if (operation.phase == ZelmarVekMinimizationOperation::Phase::minimizing) {
                flights_.end(window);
            }
        }
    }
    ports_.configureInterception(
        {std::move(policy), ZelmarVekMinimizationCommandMPolicy::make(commandMPassthroughApps), interceptsEvents});
    // Own windows are taken in first, so that the loop below sees their current snapshots.
    // Displays are then worked out again for the existing records; one without a snapshot passes
    // no frame.
    ownWindows_.refresh();
    for (auto& [window, record] : state_.records) {
        const auto snapshot = state_.snapshots.find(window);
        record.descriptor.displayID =
            planning_.displayOf(snapshot == state_.snapshots.end() ? std::nullopt : snapshot->second.frame);
    }
    publishDescriptors();
}

void ZelmarVekMinimizedWindows::stop(const std::string& reason) {
    // A false answer means there was no period to end, so a repeated stop changes nothing and
    // publishes nothing.
    if (!state_.monitoring.end(reason, state_.snapshots.size(), state_.operations.size())) {
        return;
    }
    // A window whose gesture was taken but that is not minimized yet still goes. An own window's
    // command looks at the own windows again, which may end operations: they are picked first.
    std::vector<ZelmarVekMinimizedWindowID> interrupted;
    // Picks windows that would otherwise stay on screen although their gesture was swallowed. Left
    // out are restores, windows whose native command is already on its way, windows without a
    // snapshot and those already minimized.
    for (const auto& [window, operation] : state_.operations) {
        const auto snapshot = state_.snapshots.find(window);
        if (operation.phase == ZelmarVekMinimizationOperation::Phase::minimizing && !operation.nativeCommandInFlight &&
            snapshot != state_.snapshots.end() && !snapshot->second.isMinimized) {
            interrupted.push_back(window);
        }
    }
    // Must run before the operations, snapshots and own windows are cleared below. The completions
    // are empty because stop waits for no answer.
    for (const ZelmarVekMinimizedWindowID& window : interrupted) {
        sendNativeCommand(true, window, true, [](bool) {});
    }
    // A gesture the tap took just before this may still arrive through receiveRequest, which then
    // finds monitoring off and minimizes the window natively.
    ports_.configureInterception(
        {ZelmarVekMinimizationCompatibility::Policy::none(), ZelmarVekMinimizationCommandMPolicy::make({}), false});
    // Commands sent above still reach the windows: the monitor runs what it was given before its stop.
    ports_.endMonitoring();
    ownWindows_.clear();
    observers_.remove();
    images_.clear();
    if (environment_.keyboardMonitor) {
        environment_.keyboardMonitor->stop();
    }
    // The map is emptied before the first cancel, so whatever a cancelled task does in response
    // cannot alter the map being walked.
    for (auto& [token, task] : std::exchange(state_.tasks, {})) {
        task.cancel();
    }
    images_.cancelCaptures();
    // Waits end after the tasks were cancelled, so a batch woken by this already finds itself
    // cancelled and does not carry on as if its palette were ready.
    minimizeBatches_.endWaits();
    restoreBatches_.endWaits();
    flights_.endAll();
    state_.operations.clear();
    // Captures are shared objects that may outlive their record, so dropping the records alone
    // might not end them; each is cancelled first.
    for (auto& [window, record] : state_.records) {
        record.thumbnailCapture->cancel();
    }
    state_.records.clear();
    state_.snapshots.clear();
    // With no records left this publishes an empty list: three published windows become none with
    // a single `changed`, and an already empty list raises nothing.
    publishDescriptors();
}

// Windows missing from the list are dropped before the listed ones are applied, and publishing
// waits for the end, so one delivery raises `changed` at most once from here. With A, B and the
// own window O known, a list of B and C removes A, keeps O and adds C. If an id is listed twice,
// the later snapshot wins.
void ZelmarVekMinimizedWindows::receiveSnapshots(std::vector<ZelmarVekMinimizationWindowSnapshot> snapshots) {
    if (!state_.monitoring.isEnabled()) {
        return;
    }
    std::unordered_set<ZelmarVekMinimizedWindowID> present;
    for (const ZelmarVekMinimizationWindowSnapshot& snapshot : snapshots) {
        present.insert(snapshot.id);
    }
    // Collected first because erasing from the snapshots while walking them would invalidate the
    // loop's iterator.
    std::vector<ZelmarVekMinimizedWindowID> gone;
    for (const auto& [window, snapshot] : state_.snapshots) {
        // Tracking leaves the program's own windows to the engine.
        if (!present.contains(window) && !ownWindows_.isOwn(window)) {
            gone.push_back(window);
        }
    }
    for (const ZelmarVekMinimizedWindowID& window : gone) {
        // All traces go together: the flight, the operation, the snapshot, then the record with
        // its captures and images. Without its operation the window no longer belongs to a batch
        // that is still running.
        flights_.end(window);
        state_.operations.erase(window);
        state_.snapshots.erase(window);
        forgetWindow(window);
    }
    for (const ZelmarVekMinimizationWindowSnapshot& snapshot : snapshots) {
        applySnapshot(snapshot);
    }
    publishDescriptors();
}

void ZelmarVekMinimizedWindows::applySnapshot(const ZelmarVekMinimizationWindowSnapshot& snapshot) {
    const auto previous = state_.snapshots.find(snapshot.id);
    // A copy, because the assignment below overwrites the very entry `previous` points to, and the
    // stale check needs the old values.
    const std::optional<ZelmarVekMinimizationWindowSnapshot> before =
        previous == state_.snapshots.end() ? std::nullopt : std::optional(previous->second);
    state_.snapshots[snapshot.id] = snapshot;
    if (snapshot.isMinimized) {
        // Makes the at() below certain to find a record. A record made earlier by a request still
        // says not minimized and may hold an old title or display, so those fields are set again
        // even when it already existed.
        ensureRecord(snapshot);
        ZelmarVekMinimizedWindowRecord& record = state_.records.at(snapshot.id);
        record.descriptor.isMinimized = true;
        record.descriptor.title = snapshot.title;
        record.descriptor.displayID = planning_.displayOf(snapshot.frame);
        // A window that changed while minimized shows stale pixels until it is captured again.
        if (before && before->isMinimized && snapshot.changedWhileMinimized(*before) &&
            record.thumbnailCapture->isLive()) {
            images_.noteStale(snapshot.id);
        }
        // A window minimized the system's way is adopted with a thumbnail of its own.
        if (!state_.operations.contains(snapshot.id) && !record.images.artwork()) {
            images_.scheduleThumbnailCapture(snapshot);
        }
        return;
    }
    // From here on the window is not minimized. For a restore that means it has come back, so its
    // operation ends. A minimizing operation stays, since its window is reported as not minimized
    // until the system has acted, and its record has to last until then.
    const auto operation = state_.operations.find(snapshot.id);
    if (operation != state_.operations.end() &&
        operation->second.phase == ZelmarVekMinimizationOperation::Phase::restoring) {
        flights_.end(snapshot.id);
        state_.operations.erase(operation);
    }
    // Looks the operation up again because the erase above may have removed it and invalidated the
    // iterator. With no operation left, the window is an ordinary one and needs no record.
    if (!state_.operations.contains(snapshot.id)) {
        forgetWindow(snapshot.id);
    }
}

// An existing record is left untouched, so a window keeps its place however often this is called.
// A new one takes the next number: after 4 it gets 5. A window that was forgotten and is minimized
// again therefore goes to the end.
void ZelmarVekMinimizedWindows::ensureRecord(const ZelmarVekMinimizationWindowSnapshot& snapshot) {
    if (state_.records.contains(snapshot.id)) {
        return;
    }
    ZelmarVekMinimizedWindowRecord record;
    record.descriptor.id = snapshot.id;
    record.descriptor.title = snapshot.title;
    record.descriptor.applicationName = snapshot.application.name;
    record.descriptor.applicationBundleURL = snapshot.application.bundleURL;
    record.descriptor.displayID = planning_.displayOf(snapshot.frame);
    record.descriptor.sequence = ++state_.sequence;
    record.descriptor.isMinimized = snapshot.isMinimized;
    state_.records.emplace(snapshot.id, std::move(record));
}

std::optional<TaskHandle<void>>
ZelmarVekMinimizedWindows::startThumbnailCapture(const ZelmarVekMinimizationWindowSnapshot& snapshot,
                                                 ZelmarVekMinimizationImages::Purpose purpose, bool retries) {
    return images_.startThumbnailCapture(snapshot, purpose, retries);
}

void ZelmarVekMinimizedWindows::trimImageMemory(bool dropsAnimationImages) {
    images_.trim(dropsAnimationImages);
}

bool ZelmarVekMinimizedWindows::isThumbnailRefreshEligible(const ZelmarVekMinimizedWindowID& window) const {
    return images_.isRefreshEligible(window);
}

const ZelmarVekMinimizedWindowRecord*
ZelmarVekMinimizedWindows::record(const ZelmarVekMinimizedWindowID& window) const {
    return state_.record(window);
}

// Drops the record, its capture and the images but leaves the snapshot and the operation, which
// callers remove themselves where needed. The images are told even when there was no record.
void ZelmarVekMinimizedWindows::forgetWindow(const ZelmarVekMinimizedWindowID& window) {
    if (const auto found = state_.records.find(window); found != state_.records.end()) {
        found->second.thumbnailCapture->cancel();
        state_.records.erase(found);
    }
    images_.forget(window);
}

void ZelmarVekMinimizedWindows::publishDescriptors() {
    images_.apply();
    std::vector<ZelmarVekMinimizedWindowDescriptor> published;
    for (const auto& [window, record] : state_.records) {
        const auto operation = state_.operations.find(window);
        // A window whose restore animation has begun disappears from the list while its record
        // still exists.
        if (operation != state_.operations.end() && operation->second.hasStartedRestoreAnimation) {
            continue;
        }
        // A copy, so that isAnimating is derived from the open operations at each publish and the
        // record never carries an outdated value.
        ZelmarVekMinimizedWindowDescriptor descriptor = record.descriptor;
        descriptor.isAnimating = operation != state_.operations.end();
        published.push_back(std::move(descriptor));
    }
    // The records come from a hash map in no fixed order. Without the sort, the same windows could
    // compare unequal below and raise `changed` for nothing.
    ZelmarVekMinimizedWindowOrder::sort(published);
    if (published == state_.descriptors) {
        return;
    }
    // Stored before the signal, so handlers that read descriptors() see the new list.
    state_.descriptors = std::move(published);
    changed_.emit();
}

const ZelmarVekMinimizationOperation*
ZelmarVekMinimizedWindows::operation(const ZelmarVekMinimizedWindowID& window) const {
    return state_.operation(window);
}

// Keeps the record and its other pictures; just the flight's image goes. It does not publish, so
// the list shows the window as animating until the caller does.
void ZelmarVekMinimizedWindows::endOperation(const ZelmarVekMinimizedWindowID& window) {
    flights_.end(window);
    state_.operations.erase(window);
    if (const auto found = state_.records.find(window); found != state_.records.end()) {
        found->second.images.setAnimationImage(std::nullopt);
    }
}

std::optional<Image> ZelmarVekMinimizedWindows::imageForWindow(const ZelmarVekMinimizedWindowID& window) const {
    return images_.imageForWindow(window);
}

void ZelmarVekMinimizedWindows::receiveRequest(const ZelmarVekMinimizationRequest& request) {
    if (!state_.monitoring.isEnabled()) {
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
    const auto requested = state_.snapshots.find(request.id);
    if (requested == state_.snapshots.end()) {
        // The tap's windows and the engine's snapshots are published separately.
        minimizeNatively(request.id, "no snapshot of the window yet");
        return;
    }
    if (requested->second.isMinimized || !requested->second.canMinimize) {
        return;
    }
    // A repeated gesture on a window already minimizing stops here, so the token of the running
    // batch is not replaced by that of a second one.
    if (const ZelmarVekMinimizationOperation* open = operation(request.id)) {
        if (open->phase != ZelmarVekMinimizationOperation::Phase::minimizing) {
            // A restore still open for a window that already came back.
            minimizeNatively(request.id, "its restore is still open");
        }
        return;
    }
    // One request can yield several windows. They share one token and one task: three windows make
    // three operations, one entry in the tasks and, where records are missing, new records
    // numbered in this order, such as 5, 6 and 7 after 4.
    std::vector<ZelmarVekMinimizationWindowSnapshot> windows =
        ZelmarVekMinimizationRequestBatch::windows(request, state_.snapshots, state_.operations);
    if (windows.empty()) {
        return;
    }
    const Uuid token = Uuid::random();
    for (const ZelmarVekMinimizationWindowSnapshot& snapshot : windows) {
        state_.operations[snapshot.id] = {token, ZelmarVekMinimizationOperation::Phase::minimizing, false, false};
        ensureRecord(snapshot);
    }
    // Publishing comes first because reserve is given the published list, which must already
    // contain the new windows.
    publishDescriptors();
    ports_.reserve(state_.descriptors);
    auto batch = std::make_shared<ZelmarVekMinimizationRequestBatch>(std::move(windows), request, token,
                                                                     state_.monitoring.epoch());
    state_.tasks.emplace(token, spawn(environment_.main, ZelmarVekMinimizationRequestBatch::run(
                                                             std::move(batch), handle(minimizeBatches_))));
}

Task<void>
ZelmarVekMinimizedWindows::minimizeWithoutAnimation(std::vector<ZelmarVekMinimizationWindowSnapshot> snapshots,
                                                    Uuid token, std::uint64_t epoch) {
    return ZelmarVekMinimizationMinimizeCompletion::minimizeWithoutAnimation(handle(minimizeBatches_),
                                                                             std::move(snapshots), token, epoch);
}

// The epoch keeps a late report from a finished period away from the current one: a failure of
// period 4 that arrives in period 5 is ignored. Monitoring itself goes on, and the interception
// flag is off before the signal, so handlers read the new value. A report without a message uses
// the fixed text.
void ZelmarVekMinimizedWindows::receiveInterceptionFailure(const std::optional<std::string>& message,
                                                           std::uint64_t epoch) {
    if (!state_.monitoring.isEnabled() || epoch != state_.monitoring.epoch()) {
        return;
    }
    (void)state_.monitoring.setInterceptsEvents(false);
    interceptionFailed_.emit(message.value_or(kInterceptionFailure));
}

void ZelmarVekMinimizedWindows::receiveKeyboardTypeRequest(std::uint32_t keyboardType, std::uint64_t epoch) {
    // The keyboard monitor is optional; without one the request is dropped.
    if (state_.monitoring.isEnabled() && epoch == state_.monitoring.epoch() && environment_.keyboardMonitor) {
        environment_.keyboardMonitor->requestKeyboardType(keyboardType);
    }
}

bool ZelmarVekMinimizedWindows::canRestore(const ZelmarVekMinimizedWindowID& window) const {
    return state_.canRestore(window);
}

std::optional<TaskHandle<void>>
ZelmarVekMinimizedWindows::restoreWindows(std::vector<ZelmarVekMinimizedWindowID> windows,
                                          const ZelmarVekMinimizedWindowID& primary, const PaletteInstanceID& palette) {
    if (!state_.monitoring.isEnabled() || std::find(windows.begin(), windows.end(), primary) == windows.end()) {
        return std::nullopt;
    }
    // Splits the windows into those to restore now and the tasks of restores already running.
    // Either may be empty: with only earlier tasks a batch is still started, and with neither
    // there is nothing to do.
    auto [restorable, earlier] = ZelmarVekMinimizationRestoreBatch::plan(state_, windows);
    if (restorable.empty() && earlier.empty()) {
        return std::nullopt;
    }
    // Activation is yielded just when the window to focus belongs to another process.
    if (primary.processIdentifier != environment_.ownProcess) {
        ports_.yieldActivation(primary.processIdentifier);
    }
    const Uuid token = restoreBatches_.beginRequest();
    const std::uint64_t epoch = state_.monitoring.epoch();
    // Marked before the task is spawned, so that a second call for the same windows finds them in
    // flight instead of restoring them twice.
    for (const ZelmarVekMinimizedWindowID& window : restorable) {
        state_.operations[window] = {token, ZelmarVekMinimizationOperation::Phase::restoring, false, false};
    }
    publishDescriptors();
    auto batch = std::make_shared<ZelmarVekMinimizationRestoreBatch>(std::move(restorable), primary, palette, token,
                                                                     epoch, std::move(earlier));
    TaskHandle<void> task =
        spawn(environment_.main, ZelmarVekMinimizationRestoreBatch::run(std::move(batch), handle(restoreBatches_)));
    // Kept under the token as well as returned, so that restoreAllWindows can find and wait for it
    // and stop can cancel it.
    state_.tasks.emplace(token, task);
    return task;
}

std::optional<TaskHandle<void>>
ZelmarVekMinimizedWindows::restoreAllWindows(platform::Pid pid,
                                             std::optional<std::chrono::system_clock::time_point> launchDate,
                                             const PaletteInstanceID& palette) {
    if (!state_.monitoring.isEnabled() || pid <= 0) {
        return std::nullopt;
    }
    // Tokens already seen, so that a batch is waited for once however many windows it has: three
    // operations under one token and one under another give at most two tasks. An operation whose
    // task is no longer stored adds none.
    std::vector<Uuid> running;
    std::vector<TaskHandle<void>> earlier;
    for (const auto& [window, open] : state_.operations) {
        if (window.processIdentifier != pid || window.processLaunchDate != launchDate ||
            std::find(running.begin(), running.end(), open.token) != running.end()) {
            continue;
        }
        running.push_back(open.token);
        if (const auto task = state_.tasks.find(open.token); task != state_.tasks.end()) {
            earlier.push_back(task->second);
        }
    }
    // This task is not put into the tasks map, so stop does not cancel it; the epoch it carries is
    // what makes it do nothing after its period has ended.
    return spawn(environment_.main, runRestoreAll(weak_from_this(), pid, launchDate, palette, state_.monitoring.epoch(),
                                                  std::move(earlier)));
}

// Takes its arguments by value because the coroutine goes on after its caller returned, when
// references would dangle.
Task<void> ZelmarVekMinimizedWindows::runRestoreAll(std::weak_ptr<ZelmarVekMinimizedWindows> weak, platform::Pid pid,
                                                    std::optional<std::chrono::system_clock::time_point> launchDate,
                                                    PaletteInstanceID palette, std::uint64_t epoch,
                                                    std::vector<TaskHandle<void>> earlier) {
    co_await ZelmarVekMinimizationRestoreBatch::waitFor(std::move(earlier));
    std::optional<TaskHandle<void>> batch;
    // The engine is locked inside this block alone, so it is not kept alive during either wait.
    // Monitoring may have stopped or restarted during the first wait, hence the epoch check.
    if (const auto self = weak.lock(); self && self->state_.monitoring.isCurrent(epoch) && !currentTaskIsCancelled()) {
        // Read after the wait, so windows whose minimize finished meanwhile are included.
        std::vector<ZelmarVekMinimizedWindowID> windows =
            ZelmarVekMinimizedWindowOrder::minimizedWindowIDs(pid, launchDate, self->state_.descriptors);
        if (!windows.empty()) {
            // The oldest window gets the focus: of sequences 4, 7 and 9 it is 4. It is copied
            // because the vector is moved away in the next call.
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
    images_.setDemand(std::move(represented), suspended, interval);
}

void ZelmarVekMinimizedWindows::setHoveredWindow(const PaletteInstanceID& palette,
                                                 const std::optional<ZelmarVekMinimizedWindowID>& window) {
    images_.setHovered(palette, window);
}

void ZelmarVekMinimizedWindows::revalidateDestinations() {
    minimizeBatches_.refreshWaits();
    restoreBatches_.refreshWaits();
    // Flights receive the displays as they are now and a lookup that reads the current snapshot; a
    // window without a snapshot has no frame to give.
    flights_.followDestinations({planning_.attachedDisplays(), [this](const ZelmarVekMinimizedWindowID& window) {
                                     const ZelmarVekMinimizationWindowSnapshot* snapshot = state_.snapshot(window);
                                     return snapshot ? planning_.screenFrame(snapshot->frame) : std::nullopt;
                                 }});
}

} // namespace zelmar
