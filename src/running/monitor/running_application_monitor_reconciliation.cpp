// The running-application monitor's passes: which applications are listed, what is read of each
// workspace object, and how the published list is rebuilt from the workspace or from the registry.

#include "running/monitor/running_application_monitor.h"

#include "foundation/logging/loggers.h"
#include "foundation/logging/signposter.h"
#include "running/monitor/monitor_map_operations.h"
#include "running/monitor/running_application_orderings.h"

#include <unordered_set>

namespace zelmar {

namespace {

using IdentitySet = std::unordered_set<RunningApplicationIdentity>;

bool hasUsableProcessIdentifier(platform::Pid processIdentifier) {
    // -1: registered by LaunchServices before its process exists.
    return processIdentifier > 0 || processIdentifier == -1;
}

std::string fallbackName(const RunningApplicationIdentity& identity) {
    return identity.bundleIdentifier ? *identity.bundleIdentifier
                                     : "Process " + std::to_string(identity.processIdentifier);
}

std::optional<Url> fileURL(const std::optional<std::filesystem::path>& path, bool isDirectory) {
    return path ? std::optional(Url::fileURL(path->string(), isDirectory)) : std::nullopt;
}

} // namespace

// Termination and activation policy are read from the application object at each call, not from
// copies in the metadata, so reusing a cached entry does not freeze them. The process identifier
// does come from the metadata, which is why metadataForApplication checks it before reusing an
// entry.
bool RunningApplicationMonitor::isEligibleApplication(const ApplicationMetadata& metadata) const {
    const platform::RunningApplication& application = *metadata.application;
    if (application.isTerminated || application.activationPolicy != platform::ActivationPolicy::regular ||
        !hasUsableProcessIdentifier(metadata.processIdentifier)) {
        return false;
    }
    return !isExcludedApplicationBundleIdentifier(metadata.bundleIdentifier, ownBundleIdentifier_);
}

// Returns cached metadata only when both the object and its process identifier match. An object
// first seen with -1 and later with 512 misses the cache, so its entry is dropped and everything
// is read anew.
ApplicationMetadata
RunningApplicationMonitor::metadataForApplication(const platform::RunningApplicationRef& application,
                                                  platform::Pid processIdentifier) {
    const ApplicationObjectIdentity key = objectIdentity(application);
    if (const auto cached = applicationMetadata_.find(key);
        cached != applicationMetadata_.end() && cached->second.processIdentifier == processIdentifier) {
        return cached->second;
    }
    applicationMetadata_.erase(key);
    ApplicationMetadata metadata{application,
                                 processIdentifier,
                                 application->bundleIdentifier,
                                 application->localizedName,
                                 fileURL(application->bundlePath, true),
                                 fileURL(application->executablePath, false),
                                 application->launchDate};
    // An application that is still starting lacks some of these; it is read again next time.
    if (metadata.bundleIdentifier && metadata.localizedName && metadata.bundleURL && metadata.launchDate) {
        applicationMetadata_.insert_or_assign(key, metadata);
    }
    return metadata;
}

void RunningApplicationMonitor::updateUnfilteredApplications(
    const std::vector<platform::RunningApplicationRef>& applications) {
    std::vector<platform::RunningApplicationRef> kept;
    std::vector<UnfilteredApplicationState> states;
    for (const platform::RunningApplicationRef& application : applications) {
        if (!application->isTerminated) {
            kept.push_back(application);
            states.push_back({objectIdentity(application), application->activationPolicy});
        }
    }
    // The comparison covers object identity, activation policy and order, so two applications
    // swapping places count as a difference. When nothing differs, neither stored list is touched.
    if (states == unfilteredApplicationStates_.get()) {
        return;
    }
    unfilteredApplicationObjects_ = std::move(kept);
    unfilteredApplicationStates_.set(std::move(states));
}

// Rebuilds the published list from the workspace's objects: refresh the observations, read
// metadata, keep eligible applications, give them identities and launch ordinals, then build, sort
// and publish the descriptors. It does nothing unless monitoring is on with the workspace backend,
// so a call that arrives after a backend switch changes nothing.
void RunningApplicationMonitor::reconcileWorkspaceApplications() {
    if (!isMonitoring_.get() || backend_ != RunningApplicationMonitoringBackend::workspace) {
        return;
    }
    const Signposter signposter(Loggers::app);
    const SignpostIntervalState interval = signposter.beginInterval("Workspace reconciliation");
    const std::vector<platform::RunningApplicationRef> objects = workspace_.runningApplications();
    updateUnfilteredApplications(objects);
    synchronizeApplicationObservations(objects);

    std::vector<ApplicationMetadata> allMetadata;
    allMetadata.reserve(objects.size());
    for (const platform::RunningApplicationRef& application : objects) {
        allMetadata.push_back(metadataForApplication(application, application->processIdentifier));
    }
    std::vector<ApplicationMetadata> kept;
    std::vector<std::optional<RunningApplicationIdentity>> keptIdentities;
    IdentitySet identities;
    for (const ApplicationMetadata& metadata : allMetadata) {
        if (isEligibleApplication(metadata)) {
            kept.push_back(metadata);
            // An application without an identity still gets an entry, an empty one, so that one
            // index addresses both kept and keptIdentities. It is skipped when descriptors are
            // built.
            keptIdentities.push_back(identityForMetadata(metadata, applicationIdentities_, applicationObservations_));
            if (keptIdentities.back()) {
                identities.insert(*keptIdentities.back());
            }
        }
    }
    keepEntriesWithKeysIn(ordinals_.launchOrdinals, identities);
    identities_.cancelInspectionTasksExcept(identities);
    identities_.keepIdentifiersOf(identities);
    assignWorkspaceLaunchOrdinals(kept, ordinals_, ordinalTables());

    std::vector<RunningApplicationDescriptor> descriptors;
    LiveApplications live;
    for (std::size_t index = 0; index < kept.size(); ++index) {
        const std::optional<RunningApplicationIdentity>& identity = keptIdentities[index];
        // workspaceDescriptor reads the ordinal with at(), which throws for a missing key, so an
        // identity without an ordinal must be skipped here.
        if (!identity || !hasUsableProcessIdentifier(kept[index].processIdentifier) ||
            !ordinals_.launchOrdinals.contains(*identity)) {
            continue;
        }
        live.insert_or_assign(*identity, kept[index].application);
        descriptors.push_back(workspaceDescriptor(kept[index], *identity));
    }
    stableSortBy(descriptors, precedesInNameOrder);

    // This set is wider than identities: it also holds applications that are not terminated but
    // fail the eligibility test, for example through their activation policy. Pruning by the
    // narrower set would leave out applications that are running but not listed at the moment.
    IdentitySet present;
    for (const ApplicationMetadata& metadata : allMetadata) {
        if (metadata.application->isTerminated) {
            continue;
        }
        if (auto identity = identityForMetadata(metadata, applicationIdentities_, applicationObservations_)) {
            present.insert(std::move(*identity));
        }
    }
    launchTracking_.pruneLaunches(present);
    publish(std::move(descriptors), std::move(live), signposter);
    signposter.endInterval("Workspace reconciliation", interval);
}

// Builds the descriptor from workspace data alone, so the type is foreground and registry fields
// such as attention and the coalition identifier keep their defaults. The identity must already
// have a launch ordinal.
RunningApplicationDescriptor
RunningApplicationMonitor::workspaceDescriptor(const ApplicationMetadata& metadata,
                                               const RunningApplicationIdentity& identity) {
    RunningApplicationDescriptor descriptor;
    descriptor.id = identity;
    descriptor.localizedName = metadata.localizedName ? *metadata.localizedName : fallbackName(identity);
    descriptor.bundleURL = metadata.bundleURL;
    descriptor.applicationCustomizationIdentifier = identities_.applicationCustomizationIdentifierForApplication(
        identity, metadata.bundleURL, metadata.executableURL, metadata.launchDate);
    descriptor.applicationCustomizationOverride =
        identities_.applicationCustomizationOverrideForApplication(metadata.bundleURL, metadata.executableURL);
    descriptor.launchOrdinal = ordinals_.launchOrdinals.at(identity);
    descriptor.launchDate = metadata.launchDate;
    descriptor.workspaceRecordIdentifier =
        observedWorkspaceRecordIdentifier(metadata.application, applicationIdentities_, applicationObservations_);
    descriptor.isLaunching = launchTracking_.trackLaunch(identity, metadata.application, metadata.launchDate,
                                                         metadata.processIdentifier > 0);
    descriptor.applicationType = RunningApplicationType::foreground();
    descriptor.executableURL = metadata.executableURL;
    descriptor.hasLiveProcess = metadata.processIdentifier > 0;
    return descriptor;
}

// Stores the live objects and the list, reporting the differences in between. The order matters:
// the report compares the new descriptors with applications_, which must still hold the previous
// list, while liveApplications_ is replaced first because the report's context takes the objects
// that belong to the new one.
void RunningApplicationMonitor::publish(std::vector<RunningApplicationDescriptor> descriptors, LiveApplications live,
                                        const Signposter& signposter) {
    liveApplications_ = std::move(live);
    const SnapshotChangeContext context{DescriptorDiagnosticContext{backend_, liveApplications_}, applications_.get(),
                                        lastLaunchServicesRecords_, pairings_.terminatedApplicationSerialNumbers};
    reportSnapshotChanges(descriptors, context, signposter);
    applications_.set(std::move(descriptors));
}

// Bundles the state and callbacks that reconcileRegistryRecords works with, so the registry pass
// uses the same metadata cache, eligibility test and observations as the workspace pass. The
// callbacks capture this, so the context must not outlive the monitor.
RegistryReconciliationContext RunningApplicationMonitor::registryContext() {
    return RegistryReconciliationContext{
        workspace_,
        applicationIdentities_,
        applicationObservations_,
        [this](const platform::RunningApplicationRef& application, platform::Pid processIdentifier) {
            return metadataForApplication(application, processIdentifier);
        },
        [this](const ApplicationMetadata& metadata) { return isEligibleApplication(metadata); },
        [this](const std::vector<platform::RunningApplicationRef>& list) { updateUnfilteredApplications(list); },
        [this](const std::vector<platform::RunningApplicationRef>& list) { synchronizeApplicationObservations(list); },
    };
}

// Rebuilds the published list from registry records, paired with workspace objects where there are
// any. Records are passed in, read from the source or, if neither gives any, reused from the last
// pass, so that a failed read does not empty the list. An empty vector differs from no records: it
// counts as a fresh answer.
void RunningApplicationMonitor::reconcileLaunchServicesApplications(
    std::optional<std::vector<LaunchServicesRunningApplicationRecord>> records,
    std::optional<std::uint64_t> attentionBaseline, bool usesCurrentAttentionRevision, bool takesAttentionFromRecords) {
    if (!isMonitoring_.get() || backend_ != RunningApplicationMonitoringBackend::privateLaunchServices) {
        return;
    }
    // The baseline is fixed before the source is read, so that an event with a later revision is
    // not overwritten by older record data. Without a given baseline it is 0, and any stored
    // revision above 0 counts as newer.
    const std::uint64_t baseline =
        usesCurrentAttentionRevision ? attentionEventRevision_ : attentionBaseline.value_or(0);
    if (!records && launchServicesApplicationSource_) {
        records = launchServicesApplicationSource_->currentRecords();
    }
    // Remembered because attention values from a reused list must not be applied again over later
    // events.
    const bool fresh = records.has_value();
    std::vector<LaunchServicesRunningApplicationRecord> allRecords =
        fresh ? std::move(*records) : lastLaunchServicesRecords_;

    const Signposter signposter(Loggers::app);
    const SignpostIntervalState interval = signposter.beginInterval("Application reconciliation");
    const LaunchOrdinals previousOrdinals = ordinals_.launchOrdinals;
    // The full list is stored rather than the eligible part, so a later pass without new records
    // can filter it again with the foreground serial numbers of that moment.
    lastLaunchServicesRecords_ = allRecords;
    const std::vector<LaunchServicesRunningApplicationRecord> eligible =
        eligibleLaunchServicesRecords(allRecords, foregroundApplicationSerialNumbers_, ownBundleIdentifier_);
    RegistryReconciliationContext context = registryContext();
    const std::vector<ReconciledApplication> reconciled = reconcileRegistryRecords(eligible, pairings_, context);
    IdentitySet identities;
    for (const ReconciledApplication& application : reconciled) {
        identities.insert(application.identity);
    }
    // Attention of terminated applications is cleared before record attention is applied and
    // before the descriptors read it. Both maps lose the serial number together.
    for (const RunningApplicationSerialNumber& serialNumber : pairings_.terminatedApplicationSerialNumbers) {
        attentionBySerialNumber_.erase(serialNumber);
        attentionEventRevisions_.erase(serialNumber);
    }
    if (takesAttentionFromRecords && fresh) {
        applyRecordAttention(allRecords, eligible, reconciled, baseline);
    }
    identities_.cancelInspectionTasksExcept(identities);
    identities_.keepIdentifiersOf(identities);
    assignRegistryLaunchOrdinals(reconciled, previousOrdinals, ordinals_, ordinalTables());

    std::vector<RunningApplicationDescriptor> descriptors;
    LiveApplications live;
    for (const ReconciledApplication& application : reconciled) {
        if (application.metadata) {
            live.insert_or_assign(application.identity, application.metadata->application);
        }
        descriptors.push_back(registryDescriptor(application));
    }
    stableSortBy(descriptors, precedesInNameThenSerialOrder);
    launchTracking_.pruneLaunches(identities);
    logRegistryReconciliationChanges(reconciled, diagnostics_);
    publish(std::move(descriptors), std::move(live), signposter);
    signposter.endInterval("Application reconciliation", interval);
}

// Brings stored attention in line with a fresh snapshot in two steps: forget serial numbers that
// are gone, then take over the values of eligible records. Events newer than the baseline win in
// both steps. With baseline 7, an event at revision 8 is kept, while one at 7 gives way to the
// snapshot.
void RunningApplicationMonitor::applyRecordAttention(
    const std::vector<LaunchServicesRunningApplicationRecord>& allRecords,
    const std::vector<LaunchServicesRunningApplicationRecord>& eligibleRecords,
    const std::vector<ReconciledApplication>& reconciled, std::uint64_t baseline) {
    const auto isNewerThanSnapshot = [&](const RunningApplicationSerialNumber& serialNumber) {
        const auto revision = attentionEventRevisions_.find(serialNumber);
        return revision != attentionEventRevisions_.end() && revision->second > baseline;
    };
    SerialNumberSet live;
    // All records count as live, not just eligible ones, so an application that is filtered out
    // for now keeps its attention. Reconciled applications are added because one may have a serial
    // number without a record in the snapshot.
    for (const LaunchServicesRunningApplicationRecord& record : allRecords) {
        live.insert(record.applicationSerialNumber);
    }
    for (const ReconciledApplication& application : reconciled) {
        if (application.identity.applicationSerialNumber) {
            live.insert(*application.identity.applicationSerialNumber);
        }
    }
    for (auto entry = attentionBySerialNumber_.begin(); entry != attentionBySerialNumber_.end();) {
        if (live.contains(entry->first) || isNewerThanSnapshot(entry->first)) {
            ++entry;
            continue;
        }
        // The revision goes first because its key is read through entry, which the erase on the
        // next line invalidates.
        attentionEventRevisions_.erase(entry->first);
        entry = attentionBySerialNumber_.erase(entry);
    }
    for (const LaunchServicesRunningApplicationRecord& record : eligibleRecords) {
        const RunningApplicationSerialNumber& serialNumber = record.applicationSerialNumber;
        // An attention event that came after the snapshot was asked for knows better than the snapshot.
        if (pairings_.terminatedApplicationSerialNumbers.contains(serialNumber) || isNewerThanSnapshot(serialNumber) ||
            !record.wantsAttention) {
            // A record with no attention value says nothing either way, so the stored state stays;
            // a value of false is passed on just like true.
            continue;
        }
        updateAttention(serialNumber, *record.wantsAttention);
    }
}

// Merges both sources: for the name and the URLs, workspace metadata wins where it has a value and
// the record fills the gaps. Each falls back separately, so the bundle URL may come from one
// source and the executable URL from the other.
RunningApplicationDescriptor RunningApplicationMonitor::registryDescriptor(const ReconciledApplication& application) {
    const RunningApplicationIdentity& identity = application.identity;
    const std::optional<ApplicationMetadata>& metadata = application.metadata;
    const std::optional<LaunchServicesRunningApplicationRecord>& record = application.record;
    // Live takes both a workspace object and an existing process: identifier 512 without metadata
    // is not live, nor is -1 with metadata.
    const bool live = metadata && identity.processIdentifier > 0;

    RunningApplicationDescriptor descriptor;
    descriptor.id = identity;
    if (metadata && metadata->localizedName) {
        descriptor.localizedName = *metadata->localizedName;
    } else {
        descriptor.localizedName = record ? record->localizedName : fallbackName(identity);
    }
    descriptor.bundleURL = metadata && metadata->bundleURL ? metadata->bundleURL
                           : record                        ? record->bundleURL
                                                           : std::nullopt;
    descriptor.executableURL = metadata && metadata->executableURL ? metadata->executableURL
                               : record                            ? record->executableURL
                                                                   : std::nullopt;
    descriptor.launchDate = metadata ? metadata->launchDate : std::nullopt;
    descriptor.applicationCustomizationIdentifier = identities_.applicationCustomizationIdentifierForApplication(
        identity, descriptor.bundleURL, descriptor.executableURL, descriptor.launchDate);
    descriptor.applicationCustomizationOverride =
        identities_.applicationCustomizationOverrideForApplication(descriptor.bundleURL, descriptor.executableURL);
    const auto ordinal = ordinals_.launchOrdinals.find(identity);
    // A missing ordinal becomes 0 here, unlike in workspaceDescriptor, so the application is still
    // listed.
    descriptor.launchOrdinal = ordinal == ordinals_.launchOrdinals.end() ? 0 : ordinal->second;
    if (metadata) {
        descriptor.workspaceRecordIdentifier =
            observedWorkspaceRecordIdentifier(metadata->application, applicationIdentities_, applicationObservations_);
    }
    // Launches are tracked for workspace objects, for processes that do not exist yet and for
    // background records; other applications keep the default isLaunching.
    if (metadata || identity.processIdentifier == -1 || (record && record->isRunningInBackground)) {
        descriptor.isLaunching = launchTracking_.trackLaunch(identity, metadata ? metadata->application : nullptr,
                                                             descriptor.launchDate, live);
    }
    if (identity.applicationSerialNumber) {
        if (const auto state = attentionBySerialNumber_.find(*identity.applicationSerialNumber);
            state != attentionBySerialNumber_.end()) {
            descriptor.attention = state->second;
        }
    }
    descriptor.applicationType = record ? record->applicationType : RunningApplicationType::foreground();
    // The conditional binds more loosely than &&, so the record's flag is consulted only when
    // there is no metadata.
    descriptor.isHidden = metadata ? metadata->application->isHidden : record && record->isHidden;
    descriptor.isStopped = record && record->isStopped;
    // A live process overrides the record's flag, so isRunningInBackground and hasLiveProcess are
    // never both true.
    descriptor.isRunningInBackground = !live && record && record->isRunningInBackground;
    descriptor.coalitionIdentifier = record ? record->coalitionIdentifier : std::nullopt;
    descriptor.hasLiveProcess = live;
    return descriptor;
}

} // namespace zelmar
