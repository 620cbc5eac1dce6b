#pragma once

// RunningApplicationMonitor: the live list of running applications as the palettes see it. One
// monitor exists for the run; it is made by `create` (it hands out weak references to itself) and
// used on the main executor only.
//
// - Its users say whether they need it (`setMonitoringNeeded`); it runs while one does. A direct
//   `stopMonitoring` (the program ending) forgets every need.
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
#include "running/monitor/coalesced_refresh.h"
#include "running/monitor/identity/application_customization_identity_tracker.h"
#include "running/monitor/identity/application_metadata_cache.h"
#include "running/monitor/identity/saved_application_cache.h"
#include "running/monitor/monitor_records.h"
#include "running/monitor/running_application_attention_book.h"
#include "running/monitor/running_application_change_report.h"
#include "running/monitor/running_application_descriptor_builder.h"
#include "running/monitor/running_application_monitor_hooks.h"
#include "running/monitor/sources/launch_services_backend.h"
#include "running/monitor/sources/registry_reconciliation.h"
#include "running/monitor/sources/workspace_application_observations.h"
#include "running/monitor/sources/workspace_event_subscriptions.h"
#include "running/monitor/unfiltered_application_list.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zelmar {

// The parts of the program that need the monitor running, each deciding for itself.
enum class RunningApplicationMonitoringUser : std::uint8_t { paletteDelivery, minimization };

// What the central model, the minimization coordinator and the menus use of the monitor.
class RunningApplicationMonitoring {
public:
    virtual ~RunningApplicationMonitoring() = default;

    // Starts the monitor when any user needs it and stops it when none does: one user's lack of
    // need does not stop what another still reads.
    virtual void setMonitoringNeeded(RunningApplicationMonitoringUser user, bool needed) = 0;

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
    // Forgets the applications shown after they quit, so they are read again.
    virtual void invalidateSavedApplications() = 0;
    virtual SavedApplicationDescriptor savedApplication(const std::string& bundleIdentifier) = 0;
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
    const std::vector<UnfilteredApplicationState>& unfilteredApplicationStates() const { return unfiltered_.states(); }
    const std::vector<platform::RunningApplicationRef>& unfilteredApplicationObjects() const override {
        return unfiltered_.objects();
    }
    bool isMonitoring() const { return isMonitoring_.get(); }
    RunningApplicationMonitoringBackend applicationMonitoringBackend() const { return backend_; }
    bool prefersPrivateLaunchServicesApplicationMonitoring() const { return prefersPrivateLaunchServices_; }

    // Operations.
    void setMonitoringNeeded(RunningApplicationMonitoringUser user, bool needed) override;
    void startMonitoring() override;
    void stopMonitoring() override;
    void setPrefersPrivateLaunchServicesApplicationMonitoring(bool prefers) override;
    platform::RunningApplicationRef
    runningApplicationWithBundleIdentifier(const std::string& bundleIdentifier) const override;
    platform::RunningApplicationRef liveApplication(const RunningApplicationDescriptor& descriptor) const override;
    void scheduleRefresh() override;
    void invalidateApplicationCaches() override;
    void invalidateSavedApplications() override { savedApplications_.clear(); }
    SavedApplicationDescriptor savedApplication(const std::string& bundleIdentifier) override {
        return savedApplications_.savedApplication(bundleIdentifier);
    }
    static std::optional<Url> resolveApplicationBundleURL(const std::optional<Url>& bundleURL,
                                                          const std::optional<Url>& executableURL);

    // The steps of a pass.
    void synchronizeApplicationObservations(const std::vector<platform::RunningApplicationRef>& applications);
    void reconcileWorkspaceApplications();
    bool isEligibleApplication(const ApplicationMetadata& metadata) const;
    ApplicationMetadata metadataForApplication(const platform::RunningApplicationRef& application,
                                               platform::Pid processIdentifier) {
        return metadata_.read(application, processIdentifier);
    }

    // Its parts and bookkeeping, for diagnostics and tests.
    const ApplicationObservationsByIdentifier& applicationObservations() const { return observations_.records(); }
    const LaunchOrdinals& launchOrdinals() const { return ordinals_.launchOrdinals; }
    const ApplicationMetadataCache& metadataCache() const { return metadata_; }
    const SavedApplicationCache& savedApplications() const { return savedApplications_; }
    const RunningApplicationAttentionBook& attention() const { return registry_.attention(); }
    const CoalescedRefresh& refresh() const { return refresh_; }

private:
    // Stops without forgetting who needs the monitor (a change of backend starts it again).
    void endMonitoring();
    bool startLaunchServicesBackend();
    void startObservingWorkspace();
    static Task<void> refreshLoop(std::weak_ptr<RunningApplicationMonitor> weak, std::uint64_t generation);

    void handleVolumeNotice();
    void handleLaunchServicesChange(RunningApplicationSerialNumber serialNumber, std::optional<bool> wantsAttention);
    void handleApplicationDidLaunch(const platform::RunningApplicationRef& application);
    void handleApplicationChange(const platform::RunningApplicationRef& application, ApplicationChange change);

    void reconcileCurrentBackend();
    // `attentionBaseline` is the attention revision at which `records` were read when their flags are
    // to be taken; without it they are left aside.
    void reconcileLaunchServicesApplications(std::optional<std::vector<LaunchServicesRunningApplicationRecord>> records,
                                             std::optional<std::uint64_t> attentionBaseline);
    WorkspaceListing listWorkspaceApplications(const std::vector<ApplicationMetadata>& allMetadata) const;
    RunningApplicationDescriptorBuilder descriptorBuilder();
    RegistryReconciliationContext registryContext();
    LaunchOrdinalObjectTables ordinalTables() { return {observations_.identities(), observations_.records()}; }
    void publish(DescribedApplications described, const Signposter& signposter);
    void forgetPerRunState();

    platform::RunningApplications& workspace_;
    platform::Volumes& volumes_;
    Executor& mainExecutor_;
    std::string ownBundleIdentifier_;
    RunningApplicationMonitorHooks hooks_;

    Observed<std::vector<RunningApplicationDescriptor>> applications_;
    UnfilteredApplicationList unfiltered_;
    Observed<bool> isMonitoring_{false};
    // One bit per user that needs the monitor running.
    std::uint8_t neededBy_ = 0;
    RunningApplicationMonitoringBackend backend_ = RunningApplicationMonitoringBackend::none;
    bool prefersPrivateLaunchServices_ = false;

    LaunchOrdinalBook ordinals_;
    LiveApplications liveApplications_;
    LaunchServicesBackend registry_;

    WorkspaceEventSubscriptions workspaceEvents_;
    WorkspaceApplicationObservations observations_;
    CoalescedRefresh refresh_;

    ApplicationMetadataCache metadata_;
    SavedApplicationCache savedApplications_;

    // Declared last: their tasks and hooks reach the fields above.
    LaunchTracking launchTracking_;
    ApplicationCustomizationIdentityTracker identities_;
};

} // namespace zelmar
