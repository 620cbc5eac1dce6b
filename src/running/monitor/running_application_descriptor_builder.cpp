/*
 * Turns the applications found by one pass into descriptors, and collects the workspace object of
 * each identity for later lookups. The workspace path drops entries it cannot describe, while the
 * registry path describes every reconciled application and merges its two sources field by field.
 * Both paths ask the identity tracker for customization values and the launch tracker for the
 * launching flag, so they change state outside the builder. Launch ordinals must be assigned
 * before either path runs, and the finished list is sorted last.
 */
#include "running/monitor/running_application_descriptor_builder.h"

#include "running/monitor/running_application_orderings.h"
#include "running/monitor/sources/registry_reconciliation.h"

#include <string>

namespace zelmar {

namespace {

// Without a bundle identifier, process 412 is called "Process 412".
std::string fallbackName(const RunningApplicationIdentity& identity) {
    return identity.bundleIdentifier ? *identity.bundleIdentifier
                                     : "Process " + std::to_string(identity.processIdentifier);
}

} // namespace

std::optional<Uuid> RunningApplicationDescriptorBuilder::workspaceRecordIdentifier(
    const platform::RunningApplicationRef& application) const {
    return observedWorkspaceRecordIdentifier(application, observations_.identities(), observations_.records());
}

RunningApplicationDescriptor
RunningApplicationDescriptorBuilder::workspaceDescriptor(const ApplicationMetadata& metadata,
                                                         const RunningApplicationIdentity& identity) {
    RunningApplicationDescriptor descriptor;
    descriptor.id = identity;
    descriptor.localizedName = metadata.localizedName ? *metadata.localizedName : fallbackName(identity);
    descriptor.bundleURL = metadata.bundleURL;
    descriptor.applicationCustomizationIdentifier = identities_.applicationCustomizationIdentifierForApplication(
        identity, metadata.bundleURL, metadata.executableURL, metadata.launchDate);
    descriptor.applicationCustomizationOverride =
        identities_.applicationCustomizationOverrideForApplication(metadata.bundleURL, metadata.executableURL);
    // `at` throws for an identity without an ordinal; `describeWorkspaceApplications` checks for
    // one before it calls this.
    descriptor.launchOrdinal = launchOrdinals_.at(identity);
    descriptor.launchDate = metadata.launchDate;
    descriptor.workspaceRecordIdentifier = workspaceRecordIdentifier(metadata.application);
    descriptor.isLaunching = launchTracking_.trackLaunch(identity, metadata.application, metadata.launchDate,
                                                         metadata.processIdentifier > 0);
    descriptor.applicationType = RunningApplicationType::foreground();
    descriptor.executableURL = metadata.executableURL;
    descriptor.hasLiveProcess = metadata.processIdentifier > 0;
    return descriptor;
}

RunningApplicationDescriptor
RunningApplicationDescriptorBuilder::registryDescriptor(const ReconciledApplication& application) {
    const RunningApplicationIdentity& identity = application.identity;
    const std::optional<ApplicationMetadata>& metadata = application.metadata;
    const std::optional<LaunchServicesRunningApplicationRecord>& record = application.record;
    // A positive process identifier is not enough: without a workspace object the application
    // counts as not live, even when the registry names a process.
    const bool live = metadata && identity.processIdentifier > 0;

    RunningApplicationDescriptor descriptor;
    descriptor.id = identity;
    if (metadata && metadata->localizedName) {
        descriptor.localizedName = *metadata->localizedName;
    } else {
        descriptor.localizedName = record ? record->localizedName : fallbackName(identity);
    }
    // Each field falls back on its own, so a workspace object without a bundle URL still gets the
    // record's, while its other values stay in use.
    descriptor.bundleURL = metadata && metadata->bundleURL ? metadata->bundleURL
                           : record                        ? record->bundleURL
                                                           : std::nullopt;
    descriptor.executableURL = metadata && metadata->executableURL ? metadata->executableURL
                               : record                            ? record->executableURL
                                                                   : std::nullopt;
    descriptor.launchDate = metadata ? metadata->launchDate : std::nullopt;
    // The customization lookups take the merged URLs and date, so they must come after the
    // fallbacks above.
    descriptor.applicationCustomizationIdentifier = identities_.applicationCustomizationIdentifierForApplication(
        identity, descriptor.bundleURL, descriptor.executableURL, descriptor.launchDate);
    descriptor.applicationCustomizationOverride =
        identities_.applicationCustomizationOverrideForApplication(descriptor.bundleURL, descriptor.executableURL);
    const auto ordinal = launchOrdinals_.find(identity);
    // Unlike the workspace path, a missing ordinal gives 0 here instead of an exception.
    descriptor.launchOrdinal = ordinal == launchOrdinals_.end() ? 0 : ordinal->second;
    if (metadata) {
        descriptor.workspaceRecordIdentifier = workspaceRecordIdentifier(metadata->application);
    }
    // Launches are tracked for applications with a workspace object, with process identifier -1 or
    // with a background record. A plain foreground record that has a process identifier but no
    // object keeps the default launching flag.
    if (metadata || identity.processIdentifier == -1 || (record && record->isRunningInBackground)) {
        descriptor.isLaunching = launchTracking_.trackLaunch(identity, metadata ? metadata->application : nullptr,
                                                             descriptor.launchDate, live);
    }
    if (identity.applicationSerialNumber) {
        if (const auto state = attention_.state(*identity.applicationSerialNumber)) {
            descriptor.attention = *state;
        }
    }
    descriptor.applicationType = record ? record->applicationType : RunningApplicationType::foreground();
    // When there is a workspace object its answer stands, even if it is false and the record says
    // hidden.
    descriptor.isHidden = metadata ? metadata->application->isHidden : record && record->isHidden;
    descriptor.isStopped = record && record->isStopped;
    // The background flag gives way once the application is live, whatever the record still says.
    descriptor.isRunningInBackground = !live && record && record->isRunningInBackground;
    descriptor.coalitionIdentifier = record ? record->coalitionIdentifier : std::nullopt;
    descriptor.hasLiveProcess = live;
    return descriptor;
}

DescribedApplications
RunningApplicationDescriptorBuilder::describeWorkspaceApplications(const WorkspaceListing& listing) {
    DescribedApplications described;
    for (std::size_t index = 0; index < listing.kept.size(); ++index) {
        const ApplicationMetadata& metadata = listing.kept[index];
        // `kept` and `identities` run in parallel, so the same index must mean the same
        // application in both.
        const std::optional<RunningApplicationIdentity>& identity = listing.identities[index];
        if (!identity || !hasUsableProcessIdentifier(metadata.processIdentifier) ||
            !launchOrdinals_.contains(*identity)) {
            continue;
        }
        // If two objects share an identity, the later one is kept in the lookup table, though both
        // get a descriptor.
        described.live.insert_or_assign(*identity, metadata.application);
        described.descriptors.push_back(workspaceDescriptor(metadata, *identity));
    }
    // Sorting is stable, so applications that compare equal keep the order of the listing and do
    // not swap places between passes that list them alike.
    stableSortBy(described.descriptors, precedesInNameOrder);
    return described;
}

DescribedApplications RunningApplicationDescriptorBuilder::describeRegistryApplications(
    const std::vector<ReconciledApplication>& reconciled) {
    DescribedApplications described;
    for (const ReconciledApplication& application : reconciled) {
        if (application.metadata) {
            described.live.insert_or_assign(application.identity, application.metadata->application);
        }
        described.descriptors.push_back(registryDescriptor(application));
    }
    stableSortBy(described.descriptors, precedesInNameThenSerialOrder);
    return described;
}

} // namespace zelmar
