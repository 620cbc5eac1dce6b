/*
 * Maintains the published list of running applications while at least one user needs it, from the
 * registry if that is preferred and starts, otherwise from the workspace. Events from either
 * source clear the caches they affect and ask for a refresh; a single loop then runs a pass that
 * observes the objects, assigns launch ordinals, builds descriptors and publishes them. Attention
 * events take a shortcut and change the published descriptor in place. `isMonitoring_`, `backend_`
 * and the refresh generation guard every path, since callbacks and suspended tasks can arrive
 * after a stop or restart.
 */
#include "running/monitor/running_application_monitor.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"
#include "foundation/logging/signposter.h"
#include "foundation/text/text.h"
#include "running/monitor/monitor_map_operations.h"
#include "running/monitor/running_application_orderings.h"

#include <unordered_set>

namespace zelmar {

namespace {

using IdentitySet = std::unordered_set<RunningApplicationIdentity>;
using Records = std::vector<LaunchServicesRunningApplicationRecord>;

const Signposter& appSignposter() {
    // Built on first use and then shared by all later calls.
    static const Signposter signposter(Loggers::app);
    return signposter;
}

bool sameBundleIdentifier(const std::optional<std::string>& candidate, const std::string& wanted) {
    // Case is ignored, so "com.example.App" finds "com.example.app"; the exact comparison comes
    // first and spares the lowercased copies in the usual case. A missing identifier matches
    // nothing.
    return candidate && (*candidate == wanted || lowercased(*candidate) == lowercased(wanted));
}

IdentitySet identitiesOf(const std::vector<ReconciledApplication>& reconciled) {
    IdentitySet identities;
    for (const ReconciledApplication& application : reconciled) {
        identities.insert(application.identity);
    }
    return identities;
}

} // namespace

std::shared_ptr<RunningApplicationMonitor>
RunningApplicationMonitor::create(RunningApplicationMonitorEnvironment environment,
                                  RunningApplicationMonitorHooks hooks) {
    // Callbacks and the refresh loop use `weak_from_this()`, which gives an empty pointer unless a
    // `shared_ptr` owns the monitor, so it has to be created this way.
    return std::make_shared<RunningApplicationMonitor>(Private{}, std::move(environment), std::move(hooks));
}

// Several members are built from `hooks_` and `ownBundleIdentifier_`, so those two must be
// declared, and thereby initialized, before them. The hooks for launch tracking and identities
// capture a plain `this` and must not be called once the monitor is gone.
RunningApplicationMonitor::RunningApplicationMonitor(Private, RunningApplicationMonitorEnvironment environment,
                                                     RunningApplicationMonitorHooks hooks)
    : workspace_(environment.workspace), volumes_(environment.volumes), mainExecutor_(environment.mainExecutor),
      ownBundleIdentifier_(std::move(environment.ownBundleIdentifier)), hooks_(std::move(hooks)),
      registry_(hooks_.makeLaunchServicesApplicationSource, ownBundleIdentifier_),
      observations_(hooks_.observeApplication, environment.mainExecutor),
      savedApplications_(hooks_.resolveSavedApplication),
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
    // The applications running now are noted before any monitoring starts, together with the time,
    // as the reference for launch ordinals. The observations start from the same index, so they
    // know these identities from the outset.
    ordinals_.launchReferenceDate = hooks_.wallNow();
    ordinals_.initialWorkspaceApplications = ApplicationIdentityIndex::build(workspace_.runningApplications());
    observations_.identities() = ordinals_.initialWorkspaceApplications;
}

RunningApplicationMonitor::~RunningApplicationMonitor() {
    stopMonitoring();
}

// Starting and stopping.

void RunningApplicationMonitor::setMonitoringNeeded(RunningApplicationMonitoringUser user, bool needed) {
    // Each user owns one bit, so asking twice needs no second release. With users 0 and 2 the mask
    // is 1 | 4 = 5; when user 0 lets go it is 4, and monitoring goes on. User values must stay
    // below 8 to fit the mask.
    const auto bit = static_cast<std::uint8_t>(1U << static_cast<unsigned>(user));
    neededBy_ = needed ? (neededBy_ | bit) : (neededBy_ & ~bit);
    if (neededBy_ != 0) {
        startMonitoring();
    } else {
        endMonitoring();
    }
}

void RunningApplicationMonitor::startMonitoring() {
    if (isMonitoring_.get()) {
        return;
    }
    // The flag is set before anything else, because the passes and event handlers below return at
    // once while it is off.
    isMonitoring_.set(true);
    startObservingWorkspace();
    // If the registry cannot start, the workspace takes over and the preference stays as it was.
    if (prefersPrivateLaunchServices_ && startLaunchServicesBackend()) {
        return;
    }
    backend_ = RunningApplicationMonitoringBackend::workspace;
    reconcileCurrentBackend();
}

bool RunningApplicationMonitor::startLaunchServicesBackend() {
    const std::uint64_t generation = refresh_.generation();
    // The handler holds the monitor weakly, so a registration does not keep it alive, and it drops
    // calls whose generation is no longer the current one.
    const auto handler = [weak = weak_from_this(), generation](RunningApplicationSerialNumber serialNumber,
                                                               std::optional<bool> wantsAttention) {
        const auto monitor = weak.lock();
        if (monitor && monitor->refresh_.generation() == generation) {
            monitor->handleLaunchServicesChange(serialNumber, wantsAttention);
        }
    };
    std::optional<Records> records = registry_.start(handler);
    if (!records) {
        return false;
    }
    backend_ = RunningApplicationMonitoringBackend::privateLaunchServices;
    // Filled at the first successful start only: `forgetPerRunState` leaves it alone, so a restart
    // does not mistake applications launched since then for initial ones. An empty first list
    // counts as filled too.
    if (!ordinals_.initialLaunchServicesApplicationSerialNumbers) {
        auto& initial = ordinals_.initialLaunchServicesApplicationSerialNumbers.emplace();
        for (const auto& record : *records) {
            initial.insert(record.applicationSerialNumber);
        }
    }
    reconcileLaunchServicesApplications(std::move(records), registry_.attention().revision());
    return true;
}

void RunningApplicationMonitor::startObservingWorkspace() {
    const std::weak_ptr<RunningApplicationMonitor> weak = weak_from_this();
    WorkspaceEventHandlers handlers;
    handlers.volumesChanged = [weak] {
        if (const auto monitor = weak.lock()) {
            monitor->handleVolumeNotice();
        }
    };
    handlers.listChanged = [weak] {
        const auto monitor = weak.lock();
        // The saved applications are cleared only while monitoring. The two handlers below clear
        // them in any case and leave that check to the methods they call.
        if (monitor && monitor->isMonitoring_.get()) {
            monitor->savedApplications_.clear();
            monitor->scheduleRefresh();
        }
    };
    handlers.launchingOrTerminated = [weak] {
        if (const auto monitor = weak.lock()) {
            monitor->savedApplications_.clear();
            monitor->scheduleRefresh();
        }
    };
    handlers.didLaunch = [weak](const platform::RunningApplicationRef& application) {
        if (const auto monitor = weak.lock()) {
            monitor->savedApplications_.clear();
            monitor->handleApplicationDidLaunch(application);
        }
    };
    workspaceEvents_.start(workspace_, volumes_, mainExecutor_, std::move(handlers));
}

void RunningApplicationMonitor::stopMonitoring() {
    // Drops every user's claim. `endMonitoring` alone keeps the claims, which lets a change of
    // backend stop and start again without asking the users.
    neededBy_ = 0;
    endMonitoring();
}

void RunningApplicationMonitor::endMonitoring() {
    if (!isMonitoring_.get()) {
        return;
    }
    // Turned off first, so that anything called back during the teardown already sees monitoring
    // as stopped and schedules no refresh.
    isMonitoring_.set(false);
    // The registry must be stopped before `backend_` is reset, since the backend is what tells
    // that it was running.
    if (backend_ == RunningApplicationMonitoringBackend::privateLaunchServices) {
        registry_.stop();
    }
    backend_ = RunningApplicationMonitoringBackend::none;
    workspaceEvents_.stop();
    observations_.stop();
    launchTracking_.cancelTimeoutTasks();
    refresh_.stop();
    forgetPerRunState();
    // The list is emptied directly, not through `publish`, so stopping logs no removals.
    applications_.set({});
    unfiltered_.clear();
}

// The launch reference date and the initial application lists are not touched here: they belong to
// the monitor's whole life, not to one run.
void RunningApplicationMonitor::forgetPerRunState() {
    metadata_.clear();
    savedApplications_.clear();
    ordinals_.launchOrdinals.clear();
    identities_.forgetAllIdentities();
    identities_.stop();
    liveApplications_.clear();
    registry_.clear();
}

void RunningApplicationMonitor::setPrefersPrivateLaunchServicesApplicationMonitoring(bool prefers) {
    if (prefers == prefersPrivateLaunchServices_) {
        return;
    }
    prefersPrivateLaunchServices_ = prefers;
    const bool runsLaunchServices = backend_ == RunningApplicationMonitoringBackend::privateLaunchServices;
    // The comparison is with the backend that actually runs. If the registry was preferred but
    // failed to start, the workspace is already in use, and switching the preference off needs no
    // restart.
    if (isMonitoring_.get() && prefers != runsLaunchServices) {
        endMonitoring();
        startMonitoring();
    }
}

// Refreshing.

void RunningApplicationMonitor::scheduleRefresh() {
    if (!isMonitoring_.get()) {
        return;
    }
    appSignposter().emitEvent("Application event");
    // `request` tells whether a new task is needed; otherwise no second loop is spawned. The
    // generation passed along ties the loop to this run.
    if (refresh_.request()) {
        refresh_.taskStarted(spawn(mainExecutor_, refreshLoop(weak_from_this(), refresh_.generation())));
    }
}

// The loop gets a weak pointer and not `this`, because it can be suspended while the last owner
// lets go of the monitor.
Task<void> RunningApplicationMonitor::refreshLoop(std::weak_ptr<RunningApplicationMonitor> weak,
                                                  std::uint64_t generation) {
    std::shared_ptr<RunningApplicationMonitor> monitor = weak.lock();
    if (!monitor) {
        co_return;
    }
    while (monitor->isMonitoring_.get()) {
        // A request that arrives during a pass is picked up by the next round, so events that come
        // in while a pass runs are not lost.
        if (currentTaskIsCancelled() || !monitor->refresh_.takePending(generation)) {
            break;
        }
        // This local reference keeps the source alive during the wait, even if the monitor is
        // stopped or destroyed meanwhile.
        std::shared_ptr<LaunchServicesRunningApplicationSourcing> source = monitor->registry_.source();
        if (monitor->backend_ != RunningApplicationMonitoringBackend::privateLaunchServices || !source) {
            monitor->reconcileCurrentBackend();
            continue;
        }
        // Must be read before the snapshot is asked for. If the baseline is 7 and event 8 arrives
        // during loading, the event is known to be newer; read afterwards, the baseline would be 8
        // and the snapshot's older flag would overwrite it.
        const std::uint64_t baseline = monitor->registry_.attention().revision();
        // Not held while the snapshot is taken, so that the monitor can go meanwhile.
        monitor.reset();
        std::optional<Records> records;
        try {
            records = co_await source->loadCurrentRecords();
        } catch (const CancellationError&) {
            records.reset();
        }
        // During the wait the monitor may have been destroyed, stopped or restarted, so everything
        // checked before must be checked again. An outdated loop leaves without touching the
        // refresh state, which may belong to a newer run.
        monitor = weak.lock();
        if (!monitor || !monitor->isMonitoring_.get() || monitor->refresh_.generation() != generation ||
            currentTaskIsCancelled()) {
            co_return;
        }
        // Without a new snapshot the last records are used again, but with no baseline, because an
        // old list says nothing new about attention.
        const bool fresh = records.has_value();
        if (!fresh) {
            records = monitor->registry_.lastRecords();
        }
        monitor->reconcileLaunchServicesApplications(std::move(records),
                                                     fresh ? std::optional(baseline) : std::nullopt);
    }
    // Reached when nothing is pending, on cancellation noticed at the top of the loop, or when
    // monitoring has ended.
    monitor->refresh_.taskFinished(generation);
}

// Lookups.

platform::RunningApplicationRef
RunningApplicationMonitor::runningApplicationWithBundleIdentifier(const std::string& bundleIdentifier) const {
    // Without monitoring there is no published list, so the workspace is asked directly and
    // terminated objects are skipped.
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
            // The first matching descriptor decides. It gives `nullptr` if the application is
            // listed from a registry record alone and has no workspace object.
            return liveApplication(descriptor);
        }
    }
    return nullptr;
}

platform::RunningApplicationRef
RunningApplicationMonitor::liveApplication(const RunningApplicationDescriptor& descriptor) const {
    const auto found = liveApplications_.find(descriptor.id);
    // An object can terminate between two passes and still be in the table, so its current state
    // is checked at each lookup.
    if (found == liveApplications_.end() || !found->second || found->second->isTerminated) {
        return nullptr;
    }
    return found->second;
}

void RunningApplicationMonitor::invalidateApplicationCaches() {
    // The caches are emptied even while monitoring is off; only the refresh depends on it.
    metadata_.clear();
    savedApplications_.clear();
    scheduleRefresh();
}

std::optional<Url> RunningApplicationMonitor::resolveApplicationBundleURL(const std::optional<Url>& bundleURL,
                                                                          const std::optional<Url>& executableURL) {
    // The qualification is needed: without it the name would find this member first and call
    // itself.
    return zelmar::resolveApplicationBundleURL(bundleURL, executableURL);
}

// Events. Each one drops the caches it makes doubtful and asks for one coalesced refresh;
// attention changes are applied at once.

void RunningApplicationMonitor::handleVolumeNotice() {
    if (!isMonitoring_.get()) {
        return;
    }
    // Bundles, their names and their identities may have moved with the volume.
    savedApplications_.clear();
    metadata_.clear();
    identities_.forgetAllIdentities();
    scheduleRefresh();
}

void RunningApplicationMonitor::handleApplicationDidLaunch(const platform::RunningApplicationRef& application) {
    if (!isMonitoring_.get() || !application) {
        return;
    }
    // The cached values were read before the launch was complete, so the next pass has to read
    // them again.
    metadata_.forget(application);
    // A launch is ended here, ahead of the refresh, only if the object itself says it has
    // finished; otherwise launch tracking carries on.
    if (!application->isTerminated && application->isFinishedLaunching) {
        launchTracking_.finishLaunchesOfApplication(application);
    }
    scheduleRefresh();
}

void RunningApplicationMonitor::handleLaunchServicesChange(RunningApplicationSerialNumber serialNumber,
                                                           std::optional<bool> wantsAttention) {
    if (!isMonitoring_.get()) {
        return;
    }
    // No value means that the registry's list changed and a pass is needed; a value is an
    // attention event for this one serial number.
    if (!wantsAttention) {
        savedApplications_.clear();
        scheduleRefresh();
        return;
    }
    const std::optional<RunningApplicationAttentionState> recorded =
        registry_.recordAttentionEvent(serialNumber, *wantsAttention);
    if (!recorded) {
        return;
    }
    const RunningApplicationAttentionState state = *recorded;
    const std::vector<RunningApplicationDescriptor>& published = applications_.get();
    for (std::size_t index = 0; index < published.size(); ++index) {
        if (published[index].id.applicationSerialNumber == serialNumber) {
            // An unchanged state is not written, so that repeated events do not modify the
            // published list for nothing.
            if (published[index].attention != state) {
                applications_.modify(
                    [&](std::vector<RunningApplicationDescriptor>& list) { list[index].attention = state; });
            }
            return;
        }
    }
    // The serial number is not in the published list. Its state is already recorded, so a pass
    // that lists the application will pick it up.
    scheduleRefresh();
}

void RunningApplicationMonitor::handleApplicationChange(const platform::RunningApplicationRef& application,
                                                        ApplicationChange change) {
    switch (change) {
    // The metadata can stay cached, because `isEligibleApplication` reads termination and
    // activation policy from the object itself. A new process identifier, below, does make the
    // cached metadata outdated.
    case ApplicationChange::eligibility:
        scheduleRefresh();
        break;
    case ApplicationChange::processIdentifier:
        metadata_.forget(application);
        scheduleRefresh();
        break;
    case ApplicationChange::finishedLaunching:
        handleApplicationDidLaunch(application);
        break;
    }
}

void RunningApplicationMonitor::synchronizeApplicationObservations(
    const std::vector<platform::RunningApplicationRef>& applications) {
    const auto onChange = [weak = weak_from_this()](const platform::RunningApplicationRef& application,
                                                    ApplicationChange change) {
        if (const auto monitor = weak.lock()) {
            monitor->handleApplicationChange(application, change);
        }
    };
    // Brings the observations in line with the given list. The result tells which objects are
    // still listed, so that metadata of others can go, and which identities have ended.
    const WorkspaceApplicationObservations::Synchronization synchronized =
        observations_.synchronize(applications, onChange);
    metadata_.retainApplications(synchronized.listed);
    // Both entries go together, so that an application appearing later under the same identity
    // does not inherit the ended one's customization identity or launch ordinal.
    for (const RunningApplicationIdentity& identity : synchronized.endedIdentities) {
        identities_.forgetIdentity(identity);
        ordinals_.launchOrdinals.erase(identity);
    }
}

// Passes: which applications are listed, and how the published list is rebuilt from the
// workspace or from the registry.

bool RunningApplicationMonitor::isEligibleApplication(const ApplicationMetadata& metadata) const {
    // Termination and policy are read live, while the process identifier and bundle identifier
    // come from the metadata, so they are as old as that reading.
    const platform::RunningApplication& application = *metadata.application;
    if (application.isTerminated || application.activationPolicy != platform::ActivationPolicy::regular ||
        !hasUsableProcessIdentifier(metadata.processIdentifier)) {
        return false;
    }
    return !isExcludedApplicationBundleIdentifier(metadata.bundleIdentifier, ownBundleIdentifier_);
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
        // No records are passed, so the pass asks the source for its current ones. That happens
        // without suspending, which is why the revision at this moment can serve as the baseline.
        reconcileLaunchServicesApplications(std::nullopt, registry_.attention().revision());
        break;
    case RunningApplicationMonitoringBackend::none:
        break;
    }
}

void RunningApplicationMonitor::reconcileWorkspaceApplications() {
    if (!isMonitoring_.get() || backend_ != RunningApplicationMonitoringBackend::workspace) {
        return;
    }
    const Signposter signposter(Loggers::app);
    const SignpostIntervalState interval = signposter.beginInterval("Workspace reconciliation");
    const std::vector<platform::RunningApplicationRef> objects = workspace_.runningApplications();
    unfiltered_.update(objects);
    // Has to come before the listing below, which looks up each identity in the tables that the
    // observations keep.
    synchronizeApplicationObservations(objects);

    // Metadata is read for every object, eligible or not, because pruning launches further down
    // needs the identities of all present applications.
    std::vector<ApplicationMetadata> allMetadata;
    allMetadata.reserve(objects.size());
    for (const platform::RunningApplicationRef& application : objects) {
        allMetadata.push_back(metadata_.read(application, application->processIdentifier));
    }
    const WorkspaceListing listing = listWorkspaceApplications(allMetadata);
    // Ordinals and inspections of applications no longer listed are dropped first, then new
    // ordinals are assigned. The descriptors come after that, since the builder leaves out any
    // identity without an ordinal.
    keepEntriesWithKeysIn(ordinals_.launchOrdinals, listing.identitySet);
    identities_.cancelInspectionTasksExcept(listing.identitySet);
    identities_.keepIdentifiersOf(listing.identitySet);
    assignWorkspaceLaunchOrdinals(listing.kept, ordinals_, ordinalTables());

    DescribedApplications described = descriptorBuilder().describeWorkspaceApplications(listing);
    // Compares with all present objects and not just the listed ones, so an application that is
    // briefly ineligible keeps its launch tracking.
    launchTracking_.pruneLaunches(observations_.presentIdentities(allMetadata));
    publish(std::move(described), signposter);
    signposter.endInterval("Workspace reconciliation", interval);
}

WorkspaceListing
RunningApplicationMonitor::listWorkspaceApplications(const std::vector<ApplicationMetadata>& allMetadata) const {
    WorkspaceListing listing;
    for (const ApplicationMetadata& metadata : allMetadata) {
        if (!isEligibleApplication(metadata)) {
            continue;
        }
        listing.kept.push_back(metadata);
        // An entry is added even when no identity is found, which keeps both vectors the same
        // length.
        listing.identities.push_back(
            identityForMetadata(metadata, observations_.identities(), observations_.records()));
        if (listing.identities.back()) {
            listing.identitySet.insert(*listing.identities.back());
        }
    }
    return listing;
}

void RunningApplicationMonitor::reconcileLaunchServicesApplications(std::optional<Records> records,
                                                                    std::optional<std::uint64_t> attentionBaseline) {
    if (!isMonitoring_.get() || backend_ != RunningApplicationMonitoringBackend::privateLaunchServices) {
        return;
    }
    // Only missing records are fetched here. An empty list from the caller is a valid answer and
    // is used as it is.
    if (!records && registry_.source()) {
        records = registry_.source()->currentRecords();
    }
    const Signposter signposter(Loggers::app);
    const SignpostIntervalState interval = signposter.beginInterval("Application reconciliation");
    // A copy is needed: reconciling can call `synchronizeApplicationObservations` through the
    // context, which erases ordinals of ended identities, and the assignment below still wants to
    // see the earlier ones.
    const LaunchOrdinals previousOrdinals = ordinals_.launchOrdinals;
    const LaunchServicesBackend::Pass pass = registry_.beginPass(std::move(records));
    RegistryReconciliationContext context = registryContext();
    const std::vector<ReconciledApplication> reconciled = registry_.reconcile(pass, context, attentionBaseline);
    const IdentitySet identities = identitiesOf(reconciled);
    identities_.cancelInspectionTasksExcept(identities);
    identities_.keepIdentifiersOf(identities);
    // Works from the reconciled list and the ordinals saved above, and has to finish before the
    // descriptors read their ordinals.
    assignRegistryLaunchOrdinals(reconciled, previousOrdinals, ordinals_, ordinalTables());

    DescribedApplications described = descriptorBuilder().describeRegistryApplications(reconciled);
    // Runs after the descriptors are built, because building them is what tracks launches. Here
    // the reconciled identities alone decide what stays.
    launchTracking_.pruneLaunches(identities);
    registry_.logChanges(reconciled);
    publish(std::move(described), signposter);
    signposter.endInterval("Application reconciliation", interval);
}

RunningApplicationDescriptorBuilder RunningApplicationMonitor::descriptorBuilder() {
    // The builder holds references to the monitor's members, so it is made anew for each pass and
    // must not be kept beyond it.
    return RunningApplicationDescriptorBuilder(identities_, ordinals_.launchOrdinals, observations_, launchTracking_,
                                               registry_.attention());
}

RegistryReconciliationContext RunningApplicationMonitor::registryContext() {
    // Lends the pass the workspace, the observation tables and callbacks into this monitor. The
    // callbacks capture `this` and the tables may be references, so the context must not outlive
    // the pass.
    return RegistryReconciliationContext{
        workspace_,
        observations_.identities(),
        observations_.records(),
        [this](const platform::RunningApplicationRef& application, platform::Pid processIdentifier) {
            return metadata_.read(application, processIdentifier);
        },
        [this](const ApplicationMetadata& metadata) { return isEligibleApplication(metadata); },
        [this](const std::vector<platform::RunningApplicationRef>& list) { unfiltered_.update(list); },
        [this](const std::vector<platform::RunningApplicationRef>& list) { synchronizeApplicationObservations(list); },
    };
}

void RunningApplicationMonitor::publish(DescribedApplications described, const Signposter& signposter) {
    // Replaced before the report and the new list. The log lines thus tell whether an object
    // exists as of this pass, and whoever reacts to the new list finds matching objects through
    // `liveApplication`.
    liveApplications_ = std::move(described.live);
    const SnapshotChangeContext context{DescriptorDiagnosticContext{backend_, liveApplications_}, applications_.get(),
                                        registry_.lastRecords(),
                                        registry_.pairings().terminatedApplicationSerialNumbers};
    reportSnapshotChanges(described.descriptors, context, signposter);
    // Comes last, because the report compares with the old list through a reference and moving the
    // descriptors out earlier would leave it nothing to compare.
    applications_.set(std::move(described.descriptors));
}

} // namespace zelmar
