/*
 * Holds at most one request per palette to show minimized windows, until Screen Recording and
 * Accessibility are both granted and the palette can be passed to `onEnable_`. `requestEnable`
 * queues a request, consent is saved, and the two permission steps run as tasks, Screen Recording
 * first. Each path leads back to `refreshPermissions`, the one place that releases queued
 * requests. Tasks hold the coordinator weakly and compare request ids after waiting, so an answer
 * to a replaced request has no effect. Nothing is enabled before `start` or after `stop`.
 */
#include "settings/minimized/zelmar_vek_minimized_windows_enable_coordinator.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/executors/job_barrier.h"
#include "foundation/logging/loggers.h"
#include "foundation/text/localized_strings.h"

namespace zelmar::settings {

// Builds the object in a factory because the callback below needs a weak pointer, which exists
// only once a shared pointer owns the coordinator. Stored requests pass the same filter as in
// `persistRequests`; if two name the same palette, the later one wins.
std::shared_ptr<ZelmarVekMinimizedWindowsEnableCoordinator> ZelmarVekMinimizedWindowsEnableCoordinator::create(
    std::shared_ptr<ZelmarVekPermissionsModel> permissionsModel, Operations operations,
    std::vector<MinimizedWindowsEnableRequest> stored, Executor& mainExecutor) {
    std::shared_ptr<ZelmarVekMinimizedWindowsEnableCoordinator> coordinator(
        new ZelmarVekMinimizedWindowsEnableCoordinator(std::move(permissionsModel), std::move(operations),
                                                       mainExecutor));
    std::map<Uuid, MinimizedWindowsEnableRequest> queue;
    for (const MinimizedWindowsEnableRequest& request : stored) {
        if (request.hasConsent || request.isImported) {
            queue[request.paletteID] = request;
        }
    }
    coordinator->requests_.set(std::move(queue));
    // The coordinator keeps the model, so a strong capture here would form a cycle and neither
    // would be destroyed.
    coordinator->permissionsModel_->onAuthorizationChanged =
        [weak = std::weak_ptr<ZelmarVekMinimizedWindowsEnableCoordinator>(coordinator)] {
            if (const auto alive = weak.lock()) {
                alive->refreshPermissions();
            }
        };
    // Nothing is enabled before start: there is no enable action yet.
    coordinator->hasScreenRecording_.set(coordinator->operations_.screenRecordingAccess());
    coordinator->hasAccessibility_.set(coordinator->operations_.accessibilityAccess());
    coordinator->updatePermissionRequirement();
    return coordinator;
}

ZelmarVekMinimizedWindowsEnableCoordinator::ZelmarVekMinimizedWindowsEnableCoordinator(
    std::shared_ptr<ZelmarVekPermissionsModel> permissionsModel, Operations operations, Executor& mainExecutor)
    : permissionsModel_(std::move(permissionsModel)), operations_(std::move(operations)), mainExecutor_(mainExecutor) {}

ZelmarVekMinimizedWindowsEnableCoordinator::~ZelmarVekMinimizedWindowsEnableCoordinator() {
    for (auto& [paletteID, task] : tasks_) {
        task.cancel();
    }
}

// The callbacks are stored before `updatePalettes`, since its refresh may enable a palette with
// saved consent at once. A second `start` replaces the callbacks but keeps an existing activation
// connection.
void ZelmarVekMinimizedWindowsEnableCoordinator::start(std::set<Uuid> paletteIDs,
                                                       std::function<void(const Uuid&)> enable,
                                                       std::function<void()> showPermissionDetails,
                                                       Signal<>* activated) {
    onEnable_ = std::move(enable);
    showPermissionDetails_ = std::move(showPermissionDetails);
    if (!activation_.isConnected() && activated) {
        activation_ = activated->connect([weak = weak_from_this()] {
            if (const auto alive = weak.lock()) {
                alive->refreshPermissions();
            }
        });
    }
    updatePalettes(std::move(paletteIDs), {});
}

// Queue and running tasks stay as they are. Without `onEnable_`, a refresh still publishes the
// permissions but releases nothing, so the requests wait for the next `start`.
void ZelmarVekMinimizedWindowsEnableCoordinator::stop() {
    onEnable_ = nullptr;
    showPermissionDetails_ = nullptr;
    activation_ = Connection();
}

// Drops requests whose palette is gone or already configured. With requests for A and B and only A
// left in `paletteIDs`, B is cancelled. The ids are copied first because `cancelRequest` replaces
// the map being walked.
void ZelmarVekMinimizedWindowsEnableCoordinator::updatePalettes(std::set<Uuid> paletteIDs,
                                                                std::set<Uuid> configuredPaletteIDs) {
    paletteIDs_ = std::move(paletteIDs);
    configuredPaletteIDs_ = std::move(configuredPaletteIDs);
    std::vector<Uuid> queued;
    for (const auto& [paletteID, request] : requests_.get()) {
        queued.push_back(paletteID);
    }
    for (const Uuid& paletteID : queued) {
        if (!paletteIDs_.contains(paletteID) || configuredPaletteIDs_.contains(paletteID)) {
            cancelRequest(paletteID);
        }
    }
    refreshPermissions();
}

// Publishes the current permissions, then releases each consented request for a known palette that
// has no task running. A palette with a task is left to that task, which refreshes after removing
// itself.
void ZelmarVekMinimizedWindowsEnableCoordinator::refreshPermissions() {
    const bool screenRecording = operations_.screenRecordingAccess();
    const bool accessibility = operations_.accessibilityAccess();
    hasScreenRecording_.set(screenRecording);
    hasAccessibility_.set(accessibility);
    permissionsModel_->updateKnownStatuses(screenRecording, accessibility);
    updatePermissionRequirement();
    if (!screenRecording || !accessibility || !onEnable_) {
        return;
    }
    // Only consented requests: an imported one waits for the user to turn the setting on again.
    std::vector<Uuid> ready;
    for (const auto& [paletteID, request] : requests_.get()) {
        if (request.hasConsent && paletteIDs_.contains(paletteID) && !tasks_.contains(paletteID)) {
            ready.push_back(paletteID);
        }
    }
    // The request is removed and saved before the callback runs, so code called from there no
    // longer finds it queued. `onEnable_` is tested again for each palette, as an earlier call may
    // have led to `stop`.
    for (const Uuid& paletteID : ready) {
        std::map<Uuid, MinimizedWindowsEnableRequest> queue = requests_.get();
        queue.erase(paletteID);
        requests_.set(std::move(queue));
        (void)persistRequests();
        if (onEnable_) {
            onEnable_(paletteID);
        }
    }
    updatePermissionRequirement();
}

// Passes the configuration through if it doesn't show minimized windows or both permissions are
// there. Otherwise it comes back with the setting off and an imported request takes the place of
// any earlier one. That request is saved although it has no consent, so it survives a restart.
PaletteConfiguration
ZelmarVekMinimizedWindowsEnableCoordinator::gateImportedConfiguration(PaletteConfiguration configuration) {
    refreshPermissions();
    if (!configuration.showsMinimizedWindows || (hasScreenRecording_.get() && hasAccessibility_.get())) {
        return configuration;
    }
    configuration.showsMinimizedWindows = false;
    if (const auto task = tasks_.find(configuration.id); task != tasks_.end()) {
        task->second.cancel();
        tasks_.erase(task);
    }
    queueNew(configuration.id, true);
    (void)persistRequests();
    updatePermissionRequirement();
    return configuration;
}

// Returns a request only when Screen Recording is missing and the caller has to explain it. With
// both permissions the palette is enabled at once; with only Accessibility missing, that step
// starts directly. Both cases return nothing, as does an unknown palette.
std::optional<MinimizedWindowsEnableRequest>
ZelmarVekMinimizedWindowsEnableCoordinator::requestEnable(const Uuid& paletteID) {
    if (!paletteIDs_.contains(paletteID)) {
        return std::nullopt;
    }
    // Must precede the refresh: an older consented request would otherwise be released there and
    // the palette enabled a second time below.
    cancelRequest(paletteID);
    refreshPermissions();
    if (hasScreenRecording_.get() && hasAccessibility_.get()) {
        if (onEnable_) {
            onEnable_(paletteID);
        }
        return std::nullopt;
    }
    // Not saved yet; a request that is neither consented nor imported lives only in memory.
    const MinimizedWindowsEnableRequest request = queueNew(paletteID, false);
    updatePermissionRequirement();
    if (hasScreenRecording_.get()) {
        beginAccessibilityRequest(request);
        return std::nullopt;
    }
    return request;
}

bool ZelmarVekMinimizedWindowsEnableCoordinator::recordConsent(const MinimizedWindowsEnableRequest& request) {
    return isCurrent(request) && setConsent(request.paletteID, true);
}

void ZelmarVekMinimizedWindowsEnableCoordinator::beginScreenRecordingRequest(
    const MinimizedWindowsEnableRequest& request) {
    if (!isCurrent(request)) {
        return;
    }
    // Consent is read from the queue, not from the caller's copy, which was made before consent
    // was given. Without it the request is dropped.
    const auto queued = requests_.get().find(request.paletteID);
    if (queued == requests_.get().end() || !queued->second.hasConsent) {
        cancelRequest(request.paletteID);
        return;
    }
    if (tasks_.contains(request.paletteID)) {
        return;
    }
    // Sets the flag that makes the following step hold back the Accessibility prompt.
    showDetails();
    tasks_.emplace(request.paletteID, spawn(mainExecutor_, screenRecordingStep(weak_from_this(), request)));
}

void ZelmarVekMinimizedWindowsEnableCoordinator::beginAccessibilityRequest(
    const MinimizedWindowsEnableRequest& request) {
    if (!isCurrent(request) || tasks_.contains(request.paletteID)) {
        return;
    }
    tasks_.emplace(request.paletteID, spawn(mainExecutor_, accessibilityStep(weak_from_this(), request)));
}

// Takes its arguments by value because the coroutine outlives the call that started it.
Task<void> ZelmarVekMinimizedWindowsEnableCoordinator::screenRecordingStep(
    std::weak_ptr<ZelmarVekMinimizedWindowsEnableCoordinator> weak, MinimizedWindowsEnableRequest request) {
    std::shared_ptr<ZelmarVekMinimizedWindowsEnableCoordinator> self = weak.lock();
    if (!self) {
        co_return;
    }
    Task<void> asking = self->operations_.requestScreenRecording();
    // The strong reference is given up while the prompt is open, so that waiting for the user
    // doesn't keep the coordinator alive.
    self.reset();
    co_await std::move(asking);
    self = weak.lock();
    // After a cancel or a replacement, the entry in `tasks_` is gone or belongs to a newer
    // request, so this task must leave it alone.
    if (!self || currentTaskIsCancelled() || !self->isCurrent(request)) {
        co_return;
    }
    // The entry has to go first: both the refresh and `beginAccessibilityRequest` skip a palette
    // that has a task.
    self->tasks_.erase(request.paletteID);
    self->refreshPermissions();
    // While the details show, the Accessibility step waits for them to close.
    if (!self->showsPermissionDetails_.get() && !self->hasAccessibility_.get()) {
        self->beginAccessibilityRequest(request);
    }
}

Task<void> ZelmarVekMinimizedWindowsEnableCoordinator::accessibilityStep(
    std::weak_ptr<ZelmarVekMinimizedWindowsEnableCoordinator> weak, MinimizedWindowsEnableRequest request) {
    std::shared_ptr<ZelmarVekMinimizedWindowsEnableCoordinator> self = weak.lock();
    if (!self) {
        co_return;
    }
    // Lets the operation record consent while it is still in progress, provided the request is
    // still the queued one.
    std::function<void()> proceed = [weak, request] {
        if (const auto alive = weak.lock(); alive && alive->isCurrent(request)) {
            (void)alive->setConsent(request.paletteID, true);
        }
    };
    Task<void> asking = self->operations_.requireAccessibility(std::move(proceed));
    self.reset();
    // The exception is carried out of the handler so that success and failure finish through the
    // same call.
    std::exception_ptr failure;
    try {
        co_await std::move(asking);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure && currentTaskIsCancelled()) {
        co_return;
    }
    if (const auto alive = weak.lock()) {
        alive->finishAccessibilityStep(request, failure);
    }
}

// Success stores consent and refreshes, a cancellation drops the request, and any other error is
// logged and leaves it queued. If consent can't be saved, the task still ends but no refresh
// follows, so this step releases nothing.
void ZelmarVekMinimizedWindowsEnableCoordinator::finishAccessibilityStep(const MinimizedWindowsEnableRequest& request,
                                                                         std::exception_ptr failure) {
    if (!isCurrent(request)) {
        return;
    }
    if (!failure) {
        const bool consented = setConsent(request.paletteID, true);
        tasks_.erase(request.paletteID);
        if (consented) {
            refreshPermissions();
        }
        return;
    }
    if (isCancellation(failure)) {
        cancelRequest(request.paletteID);
        return;
    }
    std::string description;
    try {
        // Rethrown because the description is taken from the exception currently being handled.
        std::rethrow_exception(failure);
    } catch (...) {
        description = describeCurrentException();
    }
    Loggers::app.error("Minimized-window Accessibility request failed for palette %{public}s: %{public}@",
                       request.paletteID.uuidString(), description);
    tasks_.erase(request.paletteID);
    refreshPermissions();
}

// Picks up the Accessibility step that `screenRecordingStep` held back while the details were
// showing. With Accessibility granted there is nothing left to ask, and the refresh has already
// released what it could.
void ZelmarVekMinimizedWindowsEnableCoordinator::resumeAfterPermissionDetails() {
    refreshPermissions();
    if (hasAccessibility_.get()) {
        return;
    }
    std::vector<MinimizedWindowsEnableRequest> waiting;
    for (const auto& [paletteID, request] : requests_.get()) {
        if (request.hasConsent && isCurrent(request) && !tasks_.contains(paletteID)) {
            waiting.push_back(request);
        }
    }
    for (const MinimizedWindowsEnableRequest& request : waiting) {
        beginAccessibilityRequest(request);
    }
}

// Stops the task and removes the request. The queue is saved only if it changed, so cancelling for
// a palette without a request writes nothing.
void ZelmarVekMinimizedWindowsEnableCoordinator::cancelRequest(const Uuid& paletteID) {
    if (const auto task = tasks_.find(paletteID); task != tasks_.end()) {
        task->second.cancel();
        tasks_.erase(task);
    }
    if (requests_.get().contains(paletteID)) {
        std::map<Uuid, MinimizedWindowsEnableRequest> queue = requests_.get();
        queue.erase(paletteID);
        requests_.set(std::move(queue));
        (void)persistRequests();
    }
    updatePermissionRequirement();
}

void ZelmarVekMinimizedWindowsEnableCoordinator::presentPermissionDetails() {
    showDetails();
}

// The flag is set before the callback, so that code running in it already sees the details as
// showing.
void ZelmarVekMinimizedWindowsEnableCoordinator::showDetails() {
    showsPermissionDetails_.set(true);
    if (showPermissionDetails_) {
        showPermissionDetails_();
    }
}

// False also when the palette has no request at all.
bool ZelmarVekMinimizedWindowsEnableCoordinator::needsConsent(const Uuid& paletteID) const {
    const auto queued = requests_.get().find(paletteID);
    return queued != requests_.get().end() && !queued->second.hasConsent;
}

// The palette id alone isn't enough: switching off and on again queues a new request with a new
// id, and a late answer to the first must not count for the second.
bool ZelmarVekMinimizedWindowsEnableCoordinator::isCurrent(const MinimizedWindowsEnableRequest& request) const {
    const auto queued = requests_.get().find(request.paletteID);
    return paletteIDs_.contains(request.paletteID) && queued != requests_.get().end() &&
           queued->second.id == request.id;
}

// Replaces the palette's entry without stopping its task or saving; callers do both where needed.
// The map is copied, changed and set as a whole, so observers get one complete change.
MinimizedWindowsEnableRequest ZelmarVekMinimizedWindowsEnableCoordinator::queueNew(const Uuid& paletteID,
                                                                                   bool isImported) {
    const MinimizedWindowsEnableRequest request{Uuid::random(), paletteID, false, isImported};
    std::map<Uuid, MinimizedWindowsEnableRequest> queue = requests_.get();
    queue[paletteID] = request;
    requests_.set(std::move(queue));
    return request;
}

// The new value is set first because `persistRequests` saves what `requests_` holds. If saving
// fails the previous value returns: false becomes true, then false again, and the error message
// stays.
bool ZelmarVekMinimizedWindowsEnableCoordinator::setConsent(const Uuid& paletteID, bool consent) {
    std::map<Uuid, MinimizedWindowsEnableRequest> queue = requests_.get();
    const auto queued = queue.find(paletteID);
    if (queued == queue.end()) {
        return false;
    }
    const bool before = queued->second.hasConsent;
    queued->second.hasConsent = consent;
    requests_.set(queue);
    if (persistRequests()) {
        return true;
    }
    queue[paletteID].hasConsent = before;
    requests_.set(std::move(queue));
    return false;
}

// Of a consented, an imported and a newly queued request, the first two are saved. A missing save
// operation counts as a failure, and a successful save clears the earlier error.
bool ZelmarVekMinimizedWindowsEnableCoordinator::persistRequests() {
    std::vector<MinimizedWindowsEnableRequest> kept;
    for (const auto& [paletteID, request] : requests_.get()) {
        if (request.hasConsent || request.isImported) {
            kept.push_back(request);
        }
    }
    if (operations_.saveRequests && operations_.saveRequests(kept)) {
        errorMessage_.set(std::nullopt);
        return true;
    }
    errorMessage_.set(localizedString("The permission request could not be saved. Try again."));
    return false;
}

// Screen Recording counts as required while a palette is configured or a request is queued, so
// this has to run after either set changes.
void ZelmarVekMinimizedWindowsEnableCoordinator::updatePermissionRequirement() {
    permissionsModel_->setRequiresScreenRecording(!configuredPaletteIDs_.empty() || !requests_.get().empty());
}

} // namespace zelmar::settings
