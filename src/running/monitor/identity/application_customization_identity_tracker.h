#pragma once

// ApplicationCustomizationIdentityTracker: the customization identifier and the custom-identifier
// override of each running application, for the descriptors the running-application monitor
// builds. The monitor holds one as a member and calls it on the main executor only.
//
// - Both answers come at once from what is known. The identifier is computed from the quick
//   evidence and cached per identity for one input URL and launch date; when that evidence is not
//   conclusive, a full inspection runs on the inspection executor and, once back on the main
//   executor, a refined identifier that differs is stored and a refresh is asked for.
// - The override reads the shared custom-identifier cache; while the read runs the answer is
//   `pending`, and one read task per bundle path updates the published descriptors of that bundle
//   in place when the read settles.
// - Tasks hold the tracker's state weakly and change nothing once cancelled, once the tracker is
//   gone, while the monitor is not monitoring, or (inspections) once the entry they were started
//   for was replaced. Destroying the tracker cancels every task.

#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/async/task.h"
#include "foundation/url.h"
#include "model/applications/running_application_descriptor.h"
#include "model/applications/running_application_identity.h"
#include "model/items/application_customization_identity.h"
#include "model/items/application_customization_override.h"
#include "running/monitor/monitor_records.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zelmar {

// The bundle URL when given; else the nearest enclosing ".app" folder (any letter case) of the
// standardized executable URL; else the executable URL as given; nothing without either.
std::optional<Url> resolveApplicationBundleURL(const std::optional<Url>& bundleURL,
                                               const std::optional<Url>& executableURL);

// One inspected aspect of a bundle: found (with what was found), known to be missing, or unknown.
template <typename Value> struct ApplicationCustomizationInspection {
    enum class Outcome { identified, absent, indeterminate };

    Outcome outcome = Outcome::indeterminate;
    // Present exactly when identified.
    std::optional<Value> value;

    static ApplicationCustomizationInspection identified(Value found) {
        return {Outcome::identified, std::move(found)};
    }
    static ApplicationCustomizationInspection absent() { return {Outcome::absent, std::nullopt}; }
    static ApplicationCustomizationInspection indeterminate() { return {Outcome::indeterminate, std::nullopt}; }

    bool isIdentified() const { return outcome == Outcome::identified; }
    bool isAbsent() const { return outcome == Outcome::absent; }
    bool operator==(const ApplicationCustomizationInspection&) const = default;
};

struct InspectedApplicationCustomizationEvidence {
    std::optional<ApplicationCustomizationIdentifier> identifier;
    ApplicationCustomizationInspection<std::string> bundleIdentifierInspection;
    ApplicationCustomizationInspection<ApplicationCustomizationFileIdentity> fileIdentityInspection;
    ApplicationCustomizationInspection<ApplicationCustomizationSigningIdentity> signingIdentityInspection;

    // Whether the identifier can be kept without a full inspection: nothing stronger than its kind
    // may be present or unknown.
    bool isConclusive() const;
    bool operator==(const InspectedApplicationCustomizationEvidence&) const = default;
};

// How the tracker learns a bundle's identity. `sourceURL` standardizes and resolves symbolic
// links; `initialEvidence` is quick; `evidence` may take long and runs on the inspection executor;
// `refined` gives the identifier to keep after a full inspection.
struct RunningApplicationIdentityProbe {
    using Evidence = InspectedApplicationCustomizationEvidence;

    std::function<Url(const Url&)> sourceURL;
    std::function<std::optional<Evidence>(const Url&)> initialEvidence;
    std::function<std::optional<Evidence>(const Url&)> evidence;
    std::function<std::optional<ApplicationCustomizationIdentifier>(const ApplicationCustomizationIdentifier& previous,
                                                                    const Evidence&)>
        refined;

    using BundleEvidence = std::function<std::optional<ApplicationCustomizationIdentityEvidence>(const Url&)>;

    // Over the quick and full evidence of a bundle probe, with their inspections as found (without
    // a full read, the quick one is asked again); refining reconciles the full evidence with the
    // identifier known before, so weaker evidence that could not rule out a stronger identity keeps
    // it. `resolvingSymlinks` serves `sourceURL`.
    static RunningApplicationIdentityProbe
    overBundleEvidence(BundleEvidence initialEvidence, BundleEvidence fullEvidence,
                       std::function<std::string(const std::string&)> resolvingSymlinks);
};

// What the tracker uses of the shared custom-application-identifier cache. Implementations return
// tasks made by static coroutines and keep the entry's state under the entry's own lock.
struct CustomAppIdentifierReadResult {
    std::optional<std::string> identifier;
    bool operator==(const CustomAppIdentifierReadResult&) const = default;
};

class CustomAppIdentifierEntry {
public:
    enum class State { unread, reading, completed, timedOut };
    struct Snapshot {
        State state = State::unread;
        // Present when completed.
        std::optional<CustomAppIdentifierReadResult> result;
    };

    virtual ~CustomAppIdentifierEntry() = default;
    virtual Snapshot snapshot() const = 0;
    // Nothing when unread; the result once the read has finished.
    virtual Task<std::optional<CustomAppIdentifierReadResult>> finalResultIfStarted() = 0;
};

class CustomAppIdentifierCacheAccess {
public:
    virtual ~CustomAppIdentifierCacheAccess() = default;
    // Keyed by the standardized path; created unread when missing.
    virtual std::shared_ptr<CustomAppIdentifierEntry> entryForRunningApplication(const Url& bundleURL) = 0;
    // Starts the read when the entry is unread and returns once it is no longer being read.
    virtual Task<std::optional<CustomAppIdentifierReadResult>>
    readRunningApplicationIdentifier(std::optional<Url> bundleURL, std::optional<Url> executableURL) = 0;
};

// What the tracker asks of the monitor that holds it; called on the main executor, all must be set.
struct ApplicationCustomizationIdentityHooks {
    std::function<bool()> isMonitoring;
    std::function<void()> scheduleRefresh;
    // The published list, and its replacement (which notifies the list's observers).
    std::function<const std::vector<RunningApplicationDescriptor>&()> applications;
    std::function<void(std::vector<RunningApplicationDescriptor>)> assignApplications;
};

class ApplicationCustomizationIdentityTracker {
public:
    using IdentitySet = std::unordered_set<RunningApplicationIdentity>;
    using Entries = std::unordered_map<RunningApplicationIdentity, ApplicationCustomizationIdentifierCacheEntry>;

    // `main` and `inspection` must outlive the tracker and its tasks. Without a custom-identifier
    // cache no read can start, and every override is `fallback`.
    ApplicationCustomizationIdentityTracker(Executor& main, Executor& inspection,
                                            std::shared_ptr<CustomAppIdentifierCacheAccess> customAppIdentifiers,
                                            RunningApplicationIdentityProbe probe,
                                            ApplicationCustomizationIdentityHooks hooks);
    ~ApplicationCustomizationIdentityTracker();
    ApplicationCustomizationIdentityTracker(const ApplicationCustomizationIdentityTracker&) = delete;
    ApplicationCustomizationIdentityTracker& operator=(const ApplicationCustomizationIdentityTracker&) = delete;

    std::optional<ApplicationCustomizationIdentifier> applicationCustomizationIdentifierForApplication(
        const RunningApplicationIdentity& identity, const std::optional<Url>& bundleURL,
        const std::optional<Url>& executableURL, const std::optional<WallDate>& launchDate);

    ApplicationCustomizationOverride
    applicationCustomizationOverrideForApplication(const std::optional<Url>& bundleURL,
                                                   const std::optional<Url>& executableURL);

    // Sets the override of every published descriptor whose application bundle is at the URL.
    void applyApplicationCustomizationOverride(const ApplicationCustomizationOverride& override, const Url& bundleURL);

    void applyInspectedCustomizationEvidence(const std::optional<InspectedApplicationCustomizationEvidence>& evidence,
                                             const RunningApplicationIdentity& identity, const Url& sourceURL,
                                             const std::optional<WallDate>& launchDate);

    // Cancels and removes every inspection task whose identity is not in the set (all of them with
    // an empty set).
    void cancelInspectionTasksExcept(const IdentitySet& identities);
    // Drops the cached identifiers of identities not in the set.
    void keepIdentifiersOf(const IdentitySet& identities);
    // The identity's application went away: its inspection and its cached identifier go.
    void forgetIdentity(const RunningApplicationIdentity& identity);
    // Volumes changed: every inspection is cancelled and every cached identifier dropped.
    void forgetAllIdentities();
    // Monitoring stopped: also cancels every read task.
    void stop();

    const Entries& applicationCustomizationIdentifiersByIdentity() const;
    bool hasInspectionTask(const RunningApplicationIdentity& identity) const;
    std::size_t inspectionTaskCount() const;
    bool hasCustomAppIdentifierTask(const std::string& bundlePath) const;
    std::size_t customAppIdentifierTaskCount() const;

    // Shared with the tracking's tasks, which hold it weakly; defined in the source file.
    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace zelmar
