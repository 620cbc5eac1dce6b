#pragma once

// Change reports of the running-application monitor: every change of its published list as log
// lines ("app" category, default level) and signpost events, each removal with its reason, and on
// the registry backend a summary per serial number logged when the pairing of a process changes.
// Main thread only.
//
// - A new list equal to the published one writes nothing.
// - Only launching, the live process, hidden, stopped and background count as a state change.
// - The registry summary is logged at a first sighting only when it is unusual (no workspace
//   partner, no record, differing process identifiers, running in the background), and afterwards
//   only when its text changes. Serial numbers not seen in a pass are forgotten.

#include "foundation/logging/signposter.h"
#include "model/applications/running_application_descriptor.h"
#include "running/launch_services/launch_services_running_application_record.h"
#include "running/monitor/monitor_records.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zelmar {

// What the descriptor line reads of the monitor. The reference must outlive the call.
struct DescriptorDiagnosticContext {
    RunningApplicationMonitoringBackend backend = RunningApplicationMonitoringBackend::none;
    // An identity has an AppKit record when it has an entry here.
    const LiveApplications& liveApplications;
};

// What the removal reasons read of the monitor. The references must outlive the call.
struct SnapshotChangeContext {
    DescriptorDiagnosticContext descriptors;
    // The list published now, before the new one replaces it.
    const std::vector<RunningApplicationDescriptor>& applications;
    const std::vector<LaunchServicesRunningApplicationRecord>& lastLaunchServicesRecords;
    const std::unordered_set<RunningApplicationSerialNumber>& terminatedApplicationSerialNumbers;
};

// The registry summaries of the previous registry refresh.
struct RegistryDiagnosticsBook {
    std::unordered_map<RunningApplicationSerialNumber, std::string> reconciliationDiagnostics;

    void clear() { reconciliationDiagnostics.clear(); }
};

void logDescriptor(std::string_view label, const RunningApplicationDescriptor& descriptor,
                   const DescriptorDiagnosticContext& context);

// Call with the complete new list before it is published.
void reportSnapshotChanges(const std::vector<RunningApplicationDescriptor>& newApplications,
                           const SnapshotChangeContext& context, const Signposter& signposter);

void logRegistryReconciliationChanges(const std::vector<ReconciledApplication>& applications,
                                      RegistryDiagnosticsBook& book);

} // namespace zelmar
