#include "running/monitor/running_application_monitor.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"
#include "foundation/logging/signposter.h"
#include "foundation/text/text.h"

namespace zelmar {

namespace {

const Signposter& appSignposter() {
    static const Signposter signposter(Loggers::app);
    return signposter;
}

bool sameBundleIdentifier(const std::optional<std::string>& candidate, const std::string& wanted) {
    return candidate && (*candidate == wanted || lowercased(*candidate) == lowercased(wanted));
}

} // namespace

std::shared_ptr<RunningApplicationMonitor>
RunningApplicationMonitor::create(RunningApplicationMonitorEnvironment environment,
                                  RunningApplicationMonitorHooks hooks) {
    return std::make_shared<RunningApplicationMonitor>(Private{}, std::move(environment), std::move(hooks));
}

RunningApplicationMonitor::RunningApplicationMonitor(Private, RunningApplicationMonitorEnvironment environment,
                                                     RunningApplicationMonitorHooks hooks)
    : workspace_(environment.workspace), volumes_(environment.volumes), mainExecutor_(environment.mainExecutor),
      ownBundleIdentifier_(std::move(environment.ownBundleIdentifier)), hooks_(std::move(hooks)),
      launchTracking_(
          environment.mainExecutor,
          LaunchTrackingHooks{
              [this] { return isMonitoring_.get(); },
              [this] { return hooks_.wallNow(); },
              [this] { return hooks_.monotonicNow(); },
              [this](ContinuousInstant deadline) { return hooks_.sleepUntilLaunchDeadline(deadline); },
              [this]() -> const std::vector<RunningApplicationDescriptor>& { return applications_.get(); },
              [this](std::vector<RunningApplicationDescriptor> list) { applications_.set(std::move(list)); },
              [this](std::string_view label, const RunningApplicationDescriptor& descriptor) {
                  logDescriptor(label, descriptor, DescriptorDiagnosticContext{backend_, liveApplications_});
              },
          }),
      identities_(environment.mainExecutor, environment.inspectionExecutor, std::move(environment.customAppIdentifiers),
                  std::move(environment.identityProbe),
                  ApplicationCustomizationIdentityHooks{
                      [this] { return isMonitoring_.get(); },
                      [this] { scheduleRefresh(); },
                      [this]() -> const std::vector<RunningApplicationDescriptor>& { return applications_.get(); },
                      [this](std::vector<RunningApplicationDescriptor> list) { applications_.set(std::move(list)); },
                  }) {
    ordinals_.launchReferenceDate = hooks_.wallNow();
    ordinals_.initialWorkspaceApplications = ApplicationIdentityIndex::build(workspace_.runningApplications());
    applicationIdentities_ = ordinals_.initialWorkspaceApplications;
}

RunningApplicationMonitor::~RunningApplicationMonitor() {
    stopMonitoring();
}

const std::vector<platform::RunningApplicationRef>& RunningApplicationMonitor::unfilteredApplicationObjects() const {
    // The objects change only together with their states, so observers of the states hear of both.
    unfilteredApplicationStates_.get();
    return unfilteredApplicationObjects_;
}

void RunningApplicationMonitor::startMonitoring() {
    if (isMonitoring_.get()) {
        return;
    }
    isMonitoring_.set(true);
    startObservingWorkspace();
    if (prefersPrivateLaunchServices_ && startLaunchServicesBackend()) {
        return;
    }
    backend_ = RunningApplicationMonitoringBackend::workspace;
    reconcileCurrentBackend();
}

bool RunningApplicationMonitor::startLaunchServicesBackend() {
    if (!launchServicesApplicationSource_ && hooks_.makeLaunchServicesApplicationSource) {
        launchServicesApplicationSource_ = hooks_.makeLaunchServicesApplicationSource();
    }
    const auto& source = launchServicesApplicationSource_;
    const std::uint64_t generation = refreshGeneration_;
    const auto handler = [weak = weak_from_this(), generation](RunningApplicationSerialNumber serialNumber,
                                                               std::optional<bool> wantsAttention) {
        const auto monitor = weak.lock();
        if (monitor && monitor->refreshGeneration_ == generation) {
            monitor->handleLaunchServicesChange(serialNumber, wantsAttention);
        }
    };
    if (!source || !source->startObserving(handler)) {
        Loggers::app.error(
            "Private LaunchServices application observation could not start. Falling back to NSWorkspace");
        return false;
    }
    std::optional<std::vector<LaunchServicesRunningApplicationRecord>> records = source->currentRecords();
    if (!records) {
        source->stopObserving();
        Loggers::app.error(
            "Private LaunchServices returned no initial application snapshot. Falling back to NSWorkspace");
        return false;
    }
    backend_ = RunningApplicationMonitoringBackend::privateLaunchServices;
    if (!ordinals_.initialLaunchServicesApplicationSerialNumbers) {
        auto& initial = ordinals_.initialLaunchServicesApplicationSerialNumbers.emplace();
        for (const auto& record : *records) {
            initial.insert(record.applicationSerialNumber);
        }
    }
    reconcileLaunchServicesApplications(std::move(records), std::nullopt, true, true);
    return true;
}

void RunningApplicationMonitor::reconcileCurrentBackend() {
    if (!isMonitoring_.get()) {
        return;
    }
    switch (backend_) {
    case RunningApplicationMonitoringBackend::workspace:
        reconcileWorkspaceApplications();
        break;
    case RunningApplicationMonitoringBackend::privateLaunchServices:
        reconcileLaunchServicesApplications(std::nullopt, std::nullopt, true, true);
        break;
    case RunningApplicationMonitoringBackend::none:
        break;
    }
}

void RunningApplicationMonitor::stopMonitoring() {
    if (!isMonitoring_.get()) {
        return;
    }
    isMonitoring_.set(false);
    if (backend_ == RunningApplicationMonitoringBackend::privateLaunchServices && launchServicesApplicationSource_) {
        launchServicesApplicationSource_->stopObserving();
    }
    backend_ = RunningApplicationMonitoringBackend::none;
    runningApplicationsObservation_.disconnect();
    for (auto& [identifier, observations] : applicationObservations_) {
        if (observations.observation) {
            observations.observation->cancel();
        }
    }
    applicationObservations_.clear();
    applicationIdentities_ = ApplicationIdentityIndex();
    launchTracking_.cancelTimeoutTasks();
    volumeNotifications_.clear();
    applicationMessageObservers_.clear();
    ++refreshGeneration_;
    if (refreshTask_) {
        refreshTask_->cancel();
        refreshTask_.reset();
    }
    refreshPending_ = false;
    forgetPerRunState();
    applications_.set({});
    unfilteredApplicationObjects_.clear();
    unfilteredApplicationStates_.set({});
}

void RunningApplicationMonitor::forgetPerRunState() {
    applicationMetadata_.clear();
    savedApplications_.clear();
    ordinals_.launchOrdinals.clear();
    identities_.forgetAllIdentities();
    identities_.stop();
    liveApplications_.clear();
    pairings_.clear();
    lastLaunchServicesRecords_.clear();
    attentionBySerialNumber_.clear();
    attentionEventRevisions_.clear();
    diagnostics_.clear();
}

void RunningApplicationMonitor::setPrefersPrivateLaunchServicesApplicationMonitoring(bool prefers) {
    if (prefers == prefersPrivateLaunchServices_) {
        return;
    }
    prefersPrivateLaunchServices_ = prefers;
    const bool runsLaunchServices = backend_ == RunningApplicationMonitoringBackend::privateLaunchServices;
    if (isMonitoring_.get() && prefers != runsLaunchServices) {
        stopMonitoring();
        startMonitoring();
    }
}

void RunningApplicationMonitor::scheduleRefresh() {
    if (!isMonitoring_.get()) {
        return;
    }
    appSignposter().emitEvent("Application event");
    refreshPending_ = true;
    if (refreshTask_) {
        return;
    }
    refreshTask_ = spawn(mainExecutor_, refreshLoop(weak_from_this(), refreshGeneration_));
}

Task<void> RunningApplicationMonitor::refreshLoop(std::weak_ptr<RunningApplicationMonitor> weak,
                                                  std::uint64_t generation) {
    std::shared_ptr<RunningApplicationMonitor> monitor = weak.lock();
    if (!monitor) {
        co_return;
    }
    while (monitor->isMonitoring_.get()) {
        if (monitor->refreshGeneration_ != generation || !monitor->refreshPending_ || currentTaskIsCancelled()) {
            break;
        }
        monitor->refreshPending_ = false;
        std::shared_ptr<LaunchServicesRunningApplicationSourcing> source = monitor->launchServicesApplicationSource_;
        if (monitor->backend_ != RunningApplicationMonitoringBackend::privateLaunchServices || !source) {
            monitor->reconcileCurrentBackend();
            continue;
        }
        const std::uint64_t baseline = monitor->attentionEventRevision_;
        // Not held while the snapshot is taken, so that the monitor can go meanwhile.
        monitor.reset();
        std::optional<std::vector<LaunchServicesRunningApplicationRecord>> records;
        try {
            records = co_await source->loadCurrentRecords();
        } catch (const CancellationError&) {
            records.reset();
        }
        monitor = weak.lock();
        if (!monitor || !monitor->isMonitoring_.get() || monitor->refreshGeneration_ != generation ||
            currentTaskIsCancelled()) {
            co_return;
        }
        const bool fresh = records.has_value();
        if (!fresh) {
            records = monitor->lastLaunchServicesRecords_;
        }
        monitor->reconcileLaunchServicesApplications(std::move(records), baseline, false, fresh);
    }
    if (monitor->refreshGeneration_ == generation) {
        monitor->refreshTask_.reset();
    }
}

platform::RunningApplicationRef
RunningApplicationMonitor::runningApplicationWithBundleIdentifier(const std::string& bundleIdentifier) const {
    if (!isMonitoring_.get()) {
        for (platform::RunningApplicationRef& application : workspace_.runningApplications()) {
            if (!application->isTerminated && sameBundleIdentifier(application->bundleIdentifier, bundleIdentifier)) {
                return application;
            }
        }
        return nullptr;
    }
    for (const RunningApplicationDescriptor& descriptor : applications_.get()) {
        if (sameBundleIdentifier(descriptor.id.bundleIdentifier, bundleIdentifier)) {
            return liveApplication(descriptor);
        }
    }
    return nullptr;
}

platform::RunningApplicationRef
RunningApplicationMonitor::liveApplication(const RunningApplicationDescriptor& descriptor) const {
    const auto found = liveApplications_.find(descriptor.id);
    if (found == liveApplications_.end() || !found->second || found->second->isTerminated) {
        return nullptr;
    }
    return found->second;
}

void RunningApplicationMonitor::invalidateApplicationCaches() {
    applicationMetadata_.clear();
    savedApplications_.clear();
    scheduleRefresh();
}

SavedApplicationDescriptor RunningApplicationMonitor::savedApplication(const std::string& bundleIdentifier) {
    if (const auto found = savedApplications_.find(bundleIdentifier); found != savedApplications_.end()) {
        return found->second;
    }
    SavedApplicationDescriptor resolved = hooks_.resolveSavedApplication(bundleIdentifier);
    savedApplications_.insert_or_assign(bundleIdentifier, resolved);
    return resolved;
}

std::optional<Url> RunningApplicationMonitor::resolveApplicationBundleURL(const std::optional<Url>& bundleURL,
                                                                          const std::optional<Url>& executableURL) {
    return zelmar::resolveApplicationBundleURL(bundleURL, executableURL);
}

bool RunningApplicationMonitor::hasCachedMetadata(const platform::RunningApplicationRef& application) const {
    return applicationMetadata_.contains(objectIdentity(application));
}

} // namespace zelmar
