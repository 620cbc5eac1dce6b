/*
 * Compares the list about to be published with the one still published and writes the differences
 * as log lines and signpost events. New descriptors are matched to old ones by identity, and
 * whatever stays unmatched on the old side is reported as removed, with a reason worked out from
 * the registry records and confirmed terminations. Separately, each registry pass is boiled down
 * to one text per serial number, and comparing it with the text of the pass before decides whether
 * a line is logged. The only state kept between calls is the caller's `RegistryDiagnosticsBook`.
 */
#include "running/monitor/running_application_change_report.h"

#include "foundation/iso8601.h"
#include "foundation/logging/loggers.h"
#include "running/monitor/descriptor_signpost.h"

#include <algorithm>

namespace zelmar {
namespace {

constexpr std::string_view trueOrFalse(bool value) {
    return value ? "true" : "false";
}

bool stateChanged(const RunningApplicationDescriptor& old, const RunningApplicationDescriptor& now) {
    // The process identifier counts only while both sides have a live process. Gaining or losing
    // the process is caught by the first comparison, so a differing identifier on two descriptors
    // without a process is no change.
    const bool liveProcessChanged = old.hasLiveProcess != now.hasLiveProcess ||
                                    (old.hasLiveProcess && old.id.processIdentifier != now.id.processIdentifier);
    return old.isLaunching != now.isLaunching || liveProcessChanged || old.isHidden != now.isHidden ||
           old.isStopped != now.isStopped || old.isRunningInBackground != now.isRunningInBackground;
}

std::string ineligibleRecordReason(const LaunchServicesRunningApplicationRecord& record) {
    return "private record no longer eligible, type=" + record.applicationType.description() +
           " recordedPID=" + std::to_string(record.processIdentifier) +
           " hidden=" + std::string(trueOrFalse(record.isHidden)) +
           " stopped=" + std::string(trueOrFalse(record.isStopped)) +
           " background=" + std::string(trueOrFalse(record.isRunningInBackground));
}

// The checks run from the strongest explanation to the weakest, and the first that fits wins. An
// application that was republished under another identity is therefore not reported as terminated,
// even if its serial number is also in the terminated set.
std::string removalReason(const RunningApplicationDescriptor& removed,
                          const std::vector<RunningApplicationDescriptor>& newApplications,
                          const SnapshotChangeContext& context) {
    const std::optional<RunningApplicationSerialNumber>& serialNumber = removed.id.applicationSerialNumber;
    if (!serialNumber) {
        return "absent from private registry and no eligible public record";
    }
    // A removed identity has no equal in the new list, so finding its serial number there means
    // that another part of the identity differs.
    const bool republished =
        std::ranges::any_of(newApplications, [&serialNumber](const RunningApplicationDescriptor& descriptor) {
            return descriptor.id.applicationSerialNumber == serialNumber;
        });
    if (republished) {
        return "identity changed";
    }
    if (context.terminatedApplicationSerialNumbers.contains(*serialNumber)) {
        return "AppKit confirmed termination";
    }
    const auto& records = context.lastLaunchServicesRecords;
    const auto record =
        std::ranges::find(records, *serialNumber, &LaunchServicesRunningApplicationRecord::applicationSerialNumber);
    // The registry still lists the process although it is not published, so the record's own
    // values are logged to show what made it drop out.
    if (record != records.end()) {
        return ineligibleRecordReason(*record);
    }
    return "absent from private registry and no eligible public record";
}

std::string registrySummary(const ReconciledApplication& application) {
    const bool background = application.record && application.record->isRunningInBackground;
    // A missing side is written as process identifier 0; the two presence flags that follow tell
    // that apart from a real value. The text is also what the next pass compares, so any change to
    // its format makes every known application log once more.
    return "registryPID=" + std::to_string(application.record ? application.record->processIdentifier : 0) +
           " publicPID=" + std::to_string(application.metadata ? application.metadata->processIdentifier : 0) +
           " privateRecord=" + std::string(trueOrFalse(application.record.has_value())) +
           " publicRecord=" + std::string(trueOrFalse(application.metadata.has_value())) +
           " background=" + std::string(trueOrFalse(background));
}

// A first sighting is worth a line only when record and workspace object do not simply agree.
bool isUnusualFirstSighting(const ReconciledApplication& application) {
    // The two presence checks must stay first, because the later operands dereference the record.
    return !application.record || !application.metadata ||
           application.record->processIdentifier != application.identity.processIdentifier ||
           application.record->isRunningInBackground;
}

std::string displayName(const ReconciledApplication& application) {
    // The registry's name comes first here, whereas `registryDescriptor` prefers the workspace's,
    // so this line can show another name than the published descriptor.
    if (application.record) {
        return application.record->localizedName;
    }
    if (application.metadata && application.metadata->localizedName) {
        return *application.metadata->localizedName;
    }
    return "unknown";
}

} // namespace

void logDescriptor(std::string_view label, const RunningApplicationDescriptor& descriptor,
                   const DescriptorDiagnosticContext& context) {
    const RunningApplicationIdentity& identity = descriptor.id;
    const RunningApplicationSerialNumber serialNumber =
        identity.applicationSerialNumber.value_or(RunningApplicationSerialNumber{});
    // A launch date of -1 in the log means that none is known.
    const double launchDate = descriptor.launchDate ? secondsSinceReferenceDate(*descriptor.launchDate) : -1.0;
    Loggers::app.log("%{public}s: %{public}s, bundle %{public}s, PID %{public}d, live PID %{public}d, ASN "
                     "%{public}u:%{public}u, backend %{public}s, AppKit record %{bool,public}d, launching "
                     "%{bool,public}d, launch date %{public}f, hidden %{bool,public}d, stopped %{bool,public}d, "
                     "background %{bool,public}d",
                     label, descriptor.localizedName, identity.bundleIdentifier.value_or("unknown"),
                     identity.processIdentifier, descriptor.liveProcessIdentifier(), serialNumber.highPart,
                     serialNumber.lowPart, monitoringBackendName(context.backend),
                     context.liveApplications.contains(identity), descriptor.isLaunching, launchDate,
                     descriptor.isHidden, descriptor.isStopped, descriptor.isRunningInBackground);
}

void reportSnapshotChanges(const std::vector<RunningApplicationDescriptor>& newApplications,
                           const SnapshotChangeContext& context, const Signposter& signposter) {
    // The pointers lead into the list that is still published, so that list must not be replaced
    // before this function returns.
    std::unordered_map<RunningApplicationIdentity, const RunningApplicationDescriptor*> published;
    for (const RunningApplicationDescriptor& descriptor : context.applications) {
        published.insert_or_assign(descriptor.id, &descriptor);
    }
    for (const RunningApplicationDescriptor& descriptor : newApplications) {
        const auto old = published.find(descriptor.id);
        if (old == published.end()) {
            logDescriptor("Application observed", descriptor, context.descriptors);
            emitDescriptorSignpostEvent("Application observed", descriptor, signposter);
            continue;
        }
        const RunningApplicationDescriptor& previous = *old->second;
        // Taking out each matched entry leaves exactly the removed applications in the map for the
        // last loop.
        published.erase(old);
        if (stateChanged(previous, descriptor)) {
            logDescriptor("Application state changed", descriptor, context.descriptors);
        }
        // The end of a launch also counts as a state change, so it gives both a log line and this
        // event.
        if (previous.isLaunching && !descriptor.isLaunching) {
            emitDescriptorSignpostEvent("Application launch completed", descriptor, signposter);
        }
    }
    // The map is unordered, so several removals in one pass are logged in no particular order.
    for (const auto& [identity, removed] : published) {
        const std::string label =
            "Application removed from eligible snapshot (" + removalReason(*removed, newApplications, context) + ")";
        logDescriptor(label, *removed, context.descriptors);
        emitDescriptorSignpostEvent("Application removed", *removed, signposter);
    }
}

void logRegistryReconciliationChanges(const std::vector<ReconciledApplication>& applications,
                                      RegistryDiagnosticsBook& book) {
    std::unordered_map<RunningApplicationSerialNumber, std::string> summaries;
    for (const ReconciledApplication& application : applications) {
        const std::optional<RunningApplicationSerialNumber>& serialNumber =
            application.identity.applicationSerialNumber;
        // Without a serial number there is no key to remember a summary under, so such
        // applications are not tracked here.
        if (!serialNumber) {
            continue;
        }
        std::string summary = registrySummary(application);
        const auto previous = book.reconciliationDiagnostics.find(*serialNumber);
        const bool known = previous != book.reconciliationDiagnostics.end();
        // A known application is judged by its text, a new one by how unusual it is. A record with
        // process identifier 10 and no workspace object is logged at once as "registryPID=10
        // publicPID=0 ..."; when the object appears, publicPID becomes 10 and the line is logged
        // again, with the old text as previous.
        if (known ? previous->second != summary : isUnusualFirstSighting(application)) {
            Loggers::app.log("Application registry reconciliation changed for %{public}s, bundle %{public}s, ASN "
                             "%{public}u:%{public}u: %{public}s, previous %{public}s",
                             displayName(application), application.identity.bundleIdentifier.value_or("unknown"),
                             serialNumber->highPart, serialNumber->lowPart, summary,
                             known ? previous->second : std::string("unobserved"));
        }
        // The text is moved away only after the log call above has read it.
        summaries.insert_or_assign(*serialNumber, std::move(summary));
    }
    book.reconciliationDiagnostics = std::move(summaries);
}

} // namespace zelmar
