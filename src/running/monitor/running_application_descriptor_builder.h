#pragma once

// RunningApplicationDescriptorBuilder: how the monitor's passes describe one listed application,
// from the workspace's metadata or from a registry record paired with it.
//
// - The workspace's values come first, the registry record's fill what the workspace does not know;
//   a name falls back to the bundle identifier, then to "Process <pid>".
// - Building a descriptor tracks the application's launch, so build each listed one once per pass.
// - Attention is the registry's: a workspace descriptor carries none.
// It borrows the monitor's tables for one pass; main thread only.

#include "model/applications/running_application_descriptor.h"
#include "running/launch/launch_tracking.h"
#include "running/monitor/identity/application_customization_identity_tracker.h"
#include "running/monitor/monitor_records.h"
#include "running/monitor/running_application_attention_book.h"
#include "running/monitor/sources/workspace_application_observations.h"

#include <optional>
#include <unordered_set>
#include <vector>

namespace zelmar {

// The eligible objects of a workspace pass, with the identity each is published under, if any.
struct WorkspaceListing {
    std::vector<ApplicationMetadata> kept;
    std::vector<std::optional<RunningApplicationIdentity>> identities;
    std::unordered_set<RunningApplicationIdentity> identitySet;
};

// The descriptors of one pass in publishing order, and the workspace object of each listed identity
// that has one.
struct DescribedApplications {
    std::vector<RunningApplicationDescriptor> descriptors;
    LiveApplications live;
};

class RunningApplicationDescriptorBuilder {
public:
    RunningApplicationDescriptorBuilder(ApplicationCustomizationIdentityTracker& identities,
                                        const LaunchOrdinals& launchOrdinals,
                                        const WorkspaceApplicationObservations& observations,
                                        LaunchTracking& launchTracking,
                                        const RunningApplicationAttentionBook& attention)
        : identities_(identities), launchOrdinals_(launchOrdinals), observations_(observations),
          launchTracking_(launchTracking), attention_(attention) {}

    // `identity` must have a launch ordinal.
    RunningApplicationDescriptor workspaceDescriptor(const ApplicationMetadata& metadata,
                                                     const RunningApplicationIdentity& identity);
    RunningApplicationDescriptor registryDescriptor(const ReconciledApplication& application);

    // In name order; objects without identity, usable process identifier or launch ordinal are left out.
    DescribedApplications describeWorkspaceApplications(const WorkspaceListing& listing);
    // In name order, then by serial number.
    DescribedApplications describeRegistryApplications(const std::vector<ReconciledApplication>& reconciled);

private:
    std::optional<Uuid> workspaceRecordIdentifier(const platform::RunningApplicationRef& application) const;

    ApplicationCustomizationIdentityTracker& identities_;
    const LaunchOrdinals& launchOrdinals_;
    const WorkspaceApplicationObservations& observations_;
    LaunchTracking& launchTracking_;
    const RunningApplicationAttentionBook& attention_;
};

} // namespace zelmar
