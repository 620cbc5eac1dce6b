#pragma once

// RunningApplicationMonitor: the live list of running applications as the palettes see it. One
// monitor exists for the run; it is made by `create` (it hands out weak references to itself) and
// used on the main executor only.
//
// - `startMonitoring` picks the backend: the private registry when preferred and its source starts
//   and gives a first snapshot, else the workspace (with an error line naming the fallback). Start
//   and stop are idempotent; a stop cancels every task, drops every observation and empties the
//   published lists, and bumps the generation so that work queued before it does nothing.
// - Events never run a pass directly: they mark a refresh pending and at most one refresh task
//   runs, so a burst of events during a pass costs exactly one more pass.
// - `applications` and `unfilteredApplicationStates` notify their observers only when a pass
//   publishes a different list. Attention events update the concerned descriptor in place.
// - Lookups never fail: an unknown or terminated application answers nothing.
// - Destroying the monitor stops it first.

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/async/task.h"
#include "foundation/logging/signposter.h"
#include "foundation/observation/observed.h"
#include "foundation/observation/signal.h"
#include "foundation/url.h"
#include "model/applications/running_application_descriptor.h"
#include "model/applications/saved_application_descriptor.h"
#include "platform/apps/private_application_services.h"
#include "platform/apps/running_applications.h"
#include "platform/files/volumes.h"
#include "running/launch/launch_ordinals.h"
#include "running/launch/launch_tracking.h"
#include "running/launch_services/launch_services_record_filter.h"
#include "running/launch_services/launch_services_running_application_sourcing.h"
#include "running/monitor/application_customization_identity_tracker.h"
#include "running/monitor/application_identity_index.h"
#include "running/monitor/application_observation.h"
#include "running/monitor/monitor_records.h"
#include "running/monitor/registry_reconciliation.h"
#include "running/monitor/running_application_change_report.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zelmar {

// What the central model, the minimization coordinator and the menus use of the monitor.
class RunningApplicationMonitoring {
public:
    virtual ~RunningApplicationMonitoring() = default;

    virtual const std::vector<RunningApplicationDescriptor>& applications() const = 0;
    // Reading it registers interest in the unfiltered states, which change whenever it does.
    virtual const std::vector<platform::RunningApplicationRef>& unfilteredApplicationObjects() const = 0;
    virtual void startMonitoring() = 0;
    virtual void stopMonitoring() = 0;
    virtual void setPrefersPrivateLaunchServicesApplicationMonitoring(bool prefers) = 0;
    virtual platform::RunningApplicationRef
    runningApplicationWithBundleIdentifier(const std::string& bundleIdentifier) const = 0;
    virtual platform::RunningApplicationRef liveApplication(const RunningApplicationDescriptor& descriptor) const = 0;
    virtual void scheduleRefresh() = 0;
    virtual void invalidateApplicationCaches() = 0;
    virtual SavedApplicationDescriptor savedApplication(const std::string& bundleIdentifier) = 0;
};

// The monitor's contacts with the system, replaceable one by one. All are called on the main
// executor and must be set, except the source factory, whose absence reads as a registry that
// cannot be bound. `defaultRunningApplicationMonitorHooks` gives the ones of normal operation.
struct RunningApplicationMonitorHooks {
    using ChangeHandler = std::function<void(ApplicationChange)>;
    using SourceFactory = std::function<std::shared_ptr<LaunchServicesRunningApplicationSourcing>()>;

    // Observes one workspace application object until the observation is cancelled or released.
    std::function<std::shared_ptr<ApplicationObservation>(const platform::RunningApplicationRef&, ChangeHandler)>
        observeApplication;
    std::function<WallDate()> wallNow;
    std::function<ContinuousInstant()> monotonicNow;
    // Completes at the instant; throws CancellationError when its task is cancelled.
    std::function<Task<void>(ContinuousInstant)> sleepUntilLaunchDeadline;
    // Nothing when the private registry cannot be bound.
    SourceFactory makeLaunchServicesApplicationSource;
    std::function<SavedApplicationDescriptor(const std::string&)> resolveSavedApplication;
};

// What the monitor is built over. The references must outlive the monitor and its tasks.
struct RunningApplicationMonitorEnvironment {
    platform::RunningApplications& workspace;
    platform::Volumes& volumes;
    Executor& mainExecutor;
    // Where full customization inspections run.
    Executor& inspectionExecutor;
    std::string ownBundleIdentifier;
    std::shared_ptr<CustomAppIdentifierCacheAccess> customAppIdentifiers;
    RunningApplicationIdentityProbe identityProbe;
};

class RunningApplicationMonitor final : public RunningApplicationMonitoring,
                                        public std::enable_shared_from_this<RunningApplicationMonitor> {
    struct Private {};

public:
    static std::shared_ptr<RunningApplicationMonitor> create(RunningApplicationMonitorEnvironment environment,
                                                             RunningApplicationMonitorHooks hooks);
    RunningApplicationMonitor(Private, RunningApplicationMonitorEnvironment environment,
                              RunningApplicationMonitorHooks hooks);
    ~RunningApplicationMonitor() override;
    RunningApplicationMonitor(const RunningApplicationMonitor&) = delete;
    RunningApplicationMonitor& operator=(const RunningApplicationMonitor&) = delete;

    // Published state.
    const std::vector<RunningApplicationDescriptor>& applications() const override { return applications_.get(); }
    const std::vector<UnfilteredApplicationState>& unfilteredApplicationStates() const {
        return unfilteredApplicationStates_.get();
    }
    const std::vector<platform::RunningApplicationRef>& unfilteredApplicationObjects() const override;
    bool isMonitoring() const { return isMonitoring_.get(); }
    RunningApplicationMonitoringBackend applicationMonitoringBackend() const { return backend_; }
    bool prefersPrivateLaunchServicesApplicationMonitoring() const { return prefersPrivateLaunchServices_; }

    // Operations.
    void startMonitoring() override;
    void stopMonitoring() override;
    void setPrefersPrivateLaunchServicesApplicationMonitoring(bool prefers) override;
    platform::RunningApplicationRef
    runningApplicationWithBundleIdentifier(const std::string& bundleIdentifier) const override;
    platform::RunningApplicationRef liveApplication(const RunningApplicationDescriptor& descriptor) const override;
    void scheduleRefresh() override;
    void invalidateApplicationCaches() override;
    SavedApplicationDescriptor savedApplication(const std::string& bundleIdentifier) override;
    static std::optional<Url> resolveApplicationBundleURL(const std::optional<Url>& bundleURL,
                                                          const std::optional<Url>& executableURL);

    // Event intake.
    void handleLaunchServicesChange(RunningApplicationSerialNumber serialNumber, std::optional<bool> wantsAttention);
    void handleApplicationDidLaunch(const platform::RunningApplicationRef& application);
    void handleApplicationChange(const platform::RunningApplicationRef& application, ApplicationChange change);
    void synchronizeApplicationObservations(const std::vector<platform::RunningApplicationRef>& applications);

    // Reconciliation.
    void reconcileCurrentBackend();
    void reconcileWorkspaceApplications();
    void reconcileLaunchServicesApplications(std::optional<std::vector<LaunchServicesRunningApplicationRecord>> records,
                                             std::optional<std::uint64_t> attentionBaseline,
                                             bool usesCurrentAttentionRevision, bool takesAttentionFromRecords);
    bool isEligibleApplication(const ApplicationMetadata& metadata) const;
    ApplicationMetadata metadataForApplication(const platform::RunningApplicationRef& application,
                                               platform::Pid processIdentifier);
    void updateUnfilteredApplications(const std::vector<platform::RunningApplicationRef>& applications);

    // Bookkeeping, for diagnostics and tests.
    const ApplicationObservationsByIdentifier& applicationObservations() const { return applicationObservations_; }
    const LaunchOrdinals& launchOrdinals() const { return ordinals_.launchOrdinals; }
    const LiveApplications& liveApplications() const { return liveApplications_; }
    std::size_t cachedMetadataCount() const { return applicationMetadata_.size(); }
    bool hasCachedMetadata(const platform::RunningApplicationRef& application) const;
    std::size_t savedApplicationCount() const { return savedApplications_.size(); }
    std::uint64_t refreshGeneration() const { return refreshGeneration_; }
    bool isRefreshPending() const { return refreshPending_; }
    bool hasRefreshTask() const { return refreshTask_.has_value(); }
    std::uint64_t attentionEventRevision() const { return attentionEventRevision_; }
    const LaunchTracking& launchTracking() const { return launchTracking_; }
    const ApplicationCustomizationIdentityTracker& customizationIdentities() const { return identities_; }

private:
    bool startLaunchServicesBackend();
    void startObservingWorkspace();
    void handleVolumeNotice();
    static Task<void> refreshLoop(std::weak_ptr<RunningApplicationMonitor> weak, std::uint64_t generation);
    static void postApplicationChange(const std::weak_ptr<RunningApplicationMonitor>& monitor, Executor& executor,
                                      const std::weak_ptr<const platform::RunningApplication>& application,
                                      ApplicationChange change);
    void observeWorkspaceApplication(const Uuid& identifier, const platform::RunningApplicationRef& application,
                                     const ApplicationObservations* previous);
    void updateAttention(RunningApplicationSerialNumber serialNumber, bool wantsAttention);
    void applyRecordAttention(const std::vector<LaunchServicesRunningApplicationRecord>& allRecords,
                              const std::vector<LaunchServicesRunningApplicationRecord>& eligibleRecords,
                              const std::vector<ReconciledApplication>& reconciled, std::uint64_t baseline);
    RunningApplicationDescriptor workspaceDescriptor(const ApplicationMetadata& metadata,
                                                     const RunningApplicationIdentity& identity);
    RunningApplicationDescriptor registryDescriptor(const ReconciledApplication& application);
    RegistryReconciliationContext registryContext();
    LaunchOrdinalObjectTables ordinalTables() { return {applicationIdentities_, applicationObservations_}; }
    void publish(std::vector<RunningApplicationDescriptor> descriptors, LiveApplications live,
                 const Signposter& signposter);
    void forgetPerRunState();

    platform::RunningApplications& workspace_;
    platform::Volumes& volumes_;
    Executor& mainExecutor_;
    std::string ownBundleIdentifier_;
    RunningApplicationMonitorHooks hooks_;

    Observed<std::vector<RunningApplicationDescriptor>> applications_;
    Observed<std::vector<UnfilteredApplicationState>> unfilteredApplicationStates_;
    std::vector<platform::RunningApplicationRef> unfilteredApplicationObjects_;
    Observed<bool> isMonitoring_{false};
    RunningApplicationMonitoringBackend backend_ = RunningApplicationMonitoringBackend::none;
    bool prefersPrivateLaunchServices_ = false;

    ApplicationIdentityIndex applicationIdentities_;
    LaunchOrdinalBook ordinals_;
    std::shared_ptr<LaunchServicesRunningApplicationSourcing> launchServicesApplicationSource_;
    LiveApplications liveApplications_;
    RegistryPairingBook pairings_;
    std::vector<LaunchServicesRunningApplicationRecord> lastLaunchServicesRecords_;
    std::unordered_map<RunningApplicationSerialNumber, RunningApplicationAttentionState> attentionBySerialNumber_;
    std::uint64_t attentionEventRevision_ = 0;
    std::unordered_map<RunningApplicationSerialNumber, std::uint64_t> attentionEventRevisions_;
    RegistryDiagnosticsBook diagnostics_;
    SerialNumberSet foregroundApplicationSerialNumbers_;

    Connection runningApplicationsObservation_;
    ApplicationObservationsByIdentifier applicationObservations_;
    ScopedConnections volumeNotifications_;
    ScopedConnections applicationMessageObservers_;
    std::optional<TaskHandle<void>> refreshTask_;
    bool refreshPending_ = false;
    std::uint64_t refreshGeneration_ = 0;

    std::unordered_map<ApplicationObjectIdentity, ApplicationMetadata> applicationMetadata_;
    std::unordered_map<std::string, SavedApplicationDescriptor> savedApplications_;

    // Declared last: their tasks and hooks reach the fields above.
    LaunchTracking launchTracking_;
    ApplicationCustomizationIdentityTracker identities_;
};

// The hooks of normal operation: observation of the four properties through the workspace,
// the system's clocks, sleeping on `clock`, the given source factory, and saved applications named
// after the bundle that `applicationURL` finds (the identifier itself, without location, when none).
RunningApplicationMonitorHooks
defaultRunningApplicationMonitorHooks(platform::RunningApplications& workspace, Executor& mainExecutor, Clock& clock,
                                      RunningApplicationMonitorHooks::SourceFactory makeSource,
                                      std::function<std::optional<Url>(const std::string&)> applicationURL);

// The factory of the private registry's source over `services`; it makes nothing when the
// registry's functions cannot be bound. Snapshots away from the main thread run on `background`.
RunningApplicationMonitorHooks::SourceFactory
launchServicesApplicationSourceFactory(platform::PrivateApplicationServices& services, MainExecutor& mainQueue,
                                       Executor& background);

} // namespace zelmar
