#include "running/monitor/identity/application_customization_identity_tracker.h"

#include "foundation/async/cancellation.h"
#include "foundation/text/text.h"
#include "running/monitor/monitor_map_operations.h"

#include <exception>
#include <utility>

namespace zelmar {

namespace {

bool hasApplicationExtension(const Url& url) {
    return lowercased(url.pathExtension()) == "app";
}

} // namespace

std::optional<Url> resolveApplicationBundleURL(const std::optional<Url>& bundleURL,
                                               const std::optional<Url>& executableURL) {
    if (bundleURL) {
        return bundleURL;
    }
    if (!executableURL) {
        return std::nullopt;
    }
    Url candidate = executableURL->standardized();
    while (!candidate.path().empty() && candidate.path() != "/") {
        if (hasApplicationExtension(candidate)) {
            return candidate;
        }
        candidate = candidate.deletingLastPathComponent();
    }
    return executableURL;
}

namespace {

using ProbedEvidence = ApplicationCustomizationIdentityEvidence;

template <typename Value, typename Probed, typename Convert>
ApplicationCustomizationInspection<Value>
inspectionFrom(const ApplicationCustomizationIdentityInspection<Probed>& probed, Convert convert) {
    if (probed.isIdentified()) {
        return ApplicationCustomizationInspection<Value>::identified(convert(*probed.value()));
    }
    return probed.isAbsent() ? ApplicationCustomizationInspection<Value>::absent()
                             : ApplicationCustomizationInspection<Value>::indeterminate();
}

template <typename Value, typename Probed, typename Convert>
ApplicationCustomizationIdentityInspection<Probed>
probedInspectionFrom(const ApplicationCustomizationInspection<Value>& inspection, Convert convert) {
    if (inspection.isIdentified()) {
        return ApplicationCustomizationIdentityInspection<Probed>::identified(convert(*inspection.value));
    }
    return inspection.isAbsent() ? ApplicationCustomizationIdentityInspection<Probed>::absent()
                                 : ApplicationCustomizationIdentityInspection<Probed>::indeterminate();
}

const auto same = [](const auto& value) { return value; };

InspectedApplicationCustomizationEvidence inspectedFrom(const ProbedEvidence& probed) {
    InspectedApplicationCustomizationEvidence evidence;
    evidence.identifier = probed.identifier;
    evidence.bundleIdentifierInspection =
        inspectionFrom<std::string>(probed.bundleIdentifierInspection,
                                    [](const ApplicationCustomizationIdentifier& found) { return found.value(); });
    evidence.fileIdentityInspection =
        inspectionFrom<ApplicationCustomizationFileIdentity>(probed.fileIdentityInspection, same);
    evidence.signingIdentityInspection =
        inspectionFrom<ApplicationCustomizationSigningIdentity>(probed.signingIdentityInspection, same);
    return evidence;
}

ProbedEvidence probedFrom(const InspectedApplicationCustomizationEvidence& evidence) {
    return {evidence.identifier,
            probedInspectionFrom<std::string, ApplicationCustomizationIdentifier>(
                evidence.bundleIdentifierInspection,
                [](const std::string& found) { return ApplicationCustomizationIdentifier::bundleIdentifier(found); }),
            probedInspectionFrom<ApplicationCustomizationFileIdentity, ApplicationCustomizationFileIdentity>(
                evidence.fileIdentityInspection, same),
            probedInspectionFrom<ApplicationCustomizationSigningIdentity, ApplicationCustomizationSigningIdentity>(
                evidence.signingIdentityInspection, same)};
}

std::function<std::optional<InspectedApplicationCustomizationEvidence>(const Url&)>
inspectedOperation(RunningApplicationIdentityProbe::BundleEvidence operation) {
    return
        [operation = std::move(operation)](const Url& url) -> std::optional<InspectedApplicationCustomizationEvidence> {
            const std::optional<ProbedEvidence> found = operation(url);
            return found ? std::optional(inspectedFrom(*found)) : std::nullopt;
        };
}

} // namespace

bool InspectedApplicationCustomizationEvidence::isConclusive() const {
    return probedFrom(*this).isConclusive();
}

RunningApplicationIdentityProbe
RunningApplicationIdentityProbe::overBundleEvidence(BundleEvidence initialEvidence, BundleEvidence fullEvidence,
                                                    std::function<std::string(const std::string&)> resolvingSymlinks) {
    RunningApplicationIdentityProbe made;
    made.sourceURL = [resolve = std::move(resolvingSymlinks)](const Url& url) {
        const Url standardized = url.standardized();
        if (!standardized.isFileURL()) {
            return standardized;
        }
        return Url::fileURL(resolve(standardized.path()), directoryHint(standardized.hasDirectoryPath()));
    };
    // A probe that offers no full inspection is asked for its quick one again.
    made.evidence = inspectedOperation(fullEvidence ? std::move(fullEvidence) : initialEvidence);
    made.initialEvidence = inspectedOperation(std::move(initialEvidence));
    made.refined = [](const ApplicationCustomizationIdentifier& previous, const Evidence& evidence) {
        return probedFrom(evidence).reconciledIdentifier(previous);
    };
    return made;
}

struct ApplicationCustomizationIdentityTracker::State {
    Executor* main;
    Executor* inspection;
    std::shared_ptr<CustomAppIdentifierCacheAccess> customAppIdentifiers;
    RunningApplicationIdentityProbe probe;
    ApplicationCustomizationIdentityHooks hooks;
    Entries entries;
    std::unordered_map<RunningApplicationIdentity, TaskHandle<void>> inspectionTasks;
    std::unordered_map<std::string, TaskHandle<void>> customAppIdentifierTasks;
};

namespace {

using State = ApplicationCustomizationIdentityTracker::State;
using Evidence = InspectedApplicationCustomizationEvidence;

void cancelInspectionTask(State& state, const RunningApplicationIdentity& identity) {
    if (const auto task = state.inspectionTasks.find(identity); task != state.inspectionTasks.end()) {
        task->second.cancel();
        state.inspectionTasks.erase(task);
    }
}

template <typename Map> void cancelAll(Map& tasks) {
    for (const auto& [key, task] : tasks) {
        task.cancel();
    }
    tasks.clear();
}

// The cached entry of the identity when it was made for this launch date (and, with `matches`, the
// given URL).
template <typename Matches>
const ApplicationCustomizationIdentifierCacheEntry*
entryFor(const State& state, const RunningApplicationIdentity& identity, const std::optional<WallDate>& launchDate,
         Matches matches) {
    const auto entry = state.entries.find(identity);
    if (entry == state.entries.end() || entry->second.launchDate != launchDate || !matches(entry->second)) {
        return nullptr;
    }
    return &entry->second;
}

void applyInspected(State& state, const std::optional<Evidence>& evidence, const RunningApplicationIdentity& identity,
                    const Url& sourceURL, const std::optional<WallDate>& launchDate) {
    if (!state.hooks.isMonitoring()) {
        return;
    }
    const ApplicationCustomizationIdentifierCacheEntry* entry =
        entryFor(state, identity, launchDate, [&](const auto& cached) { return cached.sourceURL == sourceURL; });
    if (!entry) {
        return;
    }
    state.inspectionTasks.erase(identity);
    if (!evidence) {
        return;
    }
    std::optional<ApplicationCustomizationIdentifier> refined = state.probe.refined(entry->identifier, *evidence);
    if (!refined || *refined == entry->identifier) {
        return;
    }
    state.entries.insert_or_assign(identity, ApplicationCustomizationIdentifierCacheEntry{
                                                 entry->inputURL, sourceURL, launchDate, std::move(*refined)});
    state.hooks.scheduleRefresh();
}

Task<void> inspectIdentity(std::weak_ptr<State> weakState, Executor* main,
                           std::function<std::optional<Evidence>(const Url&)> inspect, Url sourceURL,
                           RunningApplicationIdentity identity, std::optional<WallDate> launchDate) {
    std::optional<Evidence> evidence;
    if (!currentTaskIsCancelled()) {
        evidence = inspect(sourceURL);
    }
    co_await resumeOn(*main);
    const std::shared_ptr<State> state = weakState.lock();
    if (currentTaskIsCancelled() || !state) {
        co_return;
    }
    applyInspected(*state, evidence, identity, sourceURL, launchDate);
}

ApplicationCustomizationOverride overrideFor(const CustomAppIdentifierEntry::Snapshot& snapshot) {
    switch (snapshot.state) {
    case CustomAppIdentifierEntry::State::completed:
        return ApplicationCustomizationOverride::resolved(snapshot.result ? snapshot.result->identifier : std::nullopt);
    case CustomAppIdentifierEntry::State::unread:
    case CustomAppIdentifierEntry::State::reading:
        return ApplicationCustomizationOverride::pending();
    case CustomAppIdentifierEntry::State::timedOut:
        return ApplicationCustomizationOverride::fallback();
    }
    return ApplicationCustomizationOverride::fallback();
}

void applyOverride(State& state, const ApplicationCustomizationOverride& override, const Url& bundleURL) {
    const std::vector<RunningApplicationDescriptor>& published = state.hooks.applications();
    std::vector<RunningApplicationDescriptor> updated = published;
    const std::string bundlePath = bundleURL.standardized().path();
    for (RunningApplicationDescriptor& descriptor : updated) {
        const std::optional<Url> application =
            resolveApplicationBundleURL(descriptor.bundleURL, descriptor.executableURL);
        if (application && hasApplicationExtension(*application) && application->standardized().path() == bundlePath) {
            descriptor.applicationCustomizationOverride = override;
        }
    }
    if (updated != published) {
        state.hooks.assignApplications(std::move(updated));
    }
}

Task<void> readCustomAppIdentifier(std::weak_ptr<State> weakState,
                                   std::shared_ptr<CustomAppIdentifierCacheAccess> cache,
                                   std::shared_ptr<CustomAppIdentifierEntry> entry, Url bundleURL) {
    bool failed = false;
    try {
        co_await cache->readRunningApplicationIdentifier(bundleURL, std::nullopt);
    } catch (const std::exception&) {
        failed = true;
    }
    if (currentTaskIsCancelled()) {
        co_return;
    }
    if (const std::shared_ptr<State> state = weakState.lock(); state && state->hooks.isMonitoring()) {
        applyOverride(*state, overrideFor(entry->snapshot()), bundleURL);
    }
    std::optional<CustomAppIdentifierReadResult> result;
    if (!failed) {
        try {
            result = co_await entry->finalResultIfStarted();
        } catch (const std::exception&) {
            result.reset();
        }
    }
    const std::shared_ptr<State> state = weakState.lock();
    if (currentTaskIsCancelled() || !state) {
        co_return;
    }
    // Gone from the map even after a failed read, so that a later request can try again.
    state->customAppIdentifierTasks.erase(bundleURL.path());
    if (state->hooks.isMonitoring() && result) {
        applyOverride(*state, ApplicationCustomizationOverride::resolved(result->identifier), bundleURL);
    }
}

} // namespace

ApplicationCustomizationIdentityTracker::ApplicationCustomizationIdentityTracker(
    Executor& main, Executor& inspection, std::shared_ptr<CustomAppIdentifierCacheAccess> customAppIdentifiers,
    RunningApplicationIdentityProbe probe, ApplicationCustomizationIdentityHooks hooks)
    : state_(std::make_shared<State>(
          State{&main, &inspection, std::move(customAppIdentifiers), std::move(probe), std::move(hooks), {}, {}, {}})) {
}

ApplicationCustomizationIdentityTracker::~ApplicationCustomizationIdentityTracker() {
    stop();
}

std::optional<ApplicationCustomizationIdentifier>
ApplicationCustomizationIdentityTracker::applicationCustomizationIdentifierForApplication(
    const RunningApplicationIdentity& identity, const std::optional<Url>& bundleURL,
    const std::optional<Url>& executableURL, const std::optional<WallDate>& launchDate) {
    if (auto named = ApplicationCustomizationIdentifier::normalizedBundleIdentifier(identity.bundleIdentifier)) {
        return named;
    }
    const std::optional<Url> inputURL = resolveApplicationBundleURL(bundleURL, executableURL);
    if (!inputURL) {
        return std::nullopt;
    }
    State& state = *state_;
    if (const auto* cached =
            entryFor(state, identity, launchDate, [&](const auto& entry) { return entry.inputURL == *inputURL; })) {
        return cached->identifier;
    }
    const Url sourceURL = state.probe.sourceURL(*inputURL);
    const std::optional<Evidence> evidence = state.probe.initialEvidence(sourceURL);
    if (!evidence || !evidence->identifier) {
        return std::nullopt;
    }
    state.entries.insert_or_assign(identity, ApplicationCustomizationIdentifierCacheEntry{
                                                 *inputURL, sourceURL, launchDate, *evidence->identifier});
    cancelInspectionTask(state, identity);
    if (!evidence->isConclusive()) {
        state.inspectionTasks.emplace(identity,
                                      spawn(*state.inspection, inspectIdentity(state_, state.main, state.probe.evidence,
                                                                               sourceURL, identity, launchDate)));
    }
    return evidence->identifier;
}

ApplicationCustomizationOverride
ApplicationCustomizationIdentityTracker::applicationCustomizationOverrideForApplication(
    const std::optional<Url>& bundleURL, const std::optional<Url>& executableURL) {
    const std::optional<Url> bundle = standardizedApplicationBundleURL(bundleURL, executableURL);
    State& state = *state_;
    if (!bundle || !state.customAppIdentifiers) {
        return ApplicationCustomizationOverride::fallback();
    }
    const std::shared_ptr<CustomAppIdentifierEntry> entry =
        state.customAppIdentifiers->entryForRunningApplication(*bundle);
    if (const CustomAppIdentifierEntry::Snapshot snapshot = entry->snapshot();
        snapshot.state == CustomAppIdentifierEntry::State::completed) {
        return overrideFor(snapshot);
    }
    if (!state.customAppIdentifierTasks.contains(bundle->path())) {
        state.customAppIdentifierTasks.emplace(
            bundle->path(),
            spawn(*state.main, readCustomAppIdentifier(state_, state.customAppIdentifiers, entry, *bundle)));
    }
    return overrideFor(entry->snapshot());
}

void ApplicationCustomizationIdentityTracker::applyApplicationCustomizationOverride(
    const ApplicationCustomizationOverride& override, const Url& bundleURL) {
    applyOverride(*state_, override, bundleURL);
}

void ApplicationCustomizationIdentityTracker::applyInspectedCustomizationEvidence(
    const std::optional<InspectedApplicationCustomizationEvidence>& evidence,
    const RunningApplicationIdentity& identity, const Url& sourceURL, const std::optional<WallDate>& launchDate) {
    applyInspected(*state_, evidence, identity, sourceURL, launchDate);
}

void ApplicationCustomizationIdentityTracker::cancelInspectionTasksExcept(const IdentitySet& identities) {
    for (auto task = state_->inspectionTasks.begin(); task != state_->inspectionTasks.end();) {
        if (identities.contains(task->first)) {
            ++task;
            continue;
        }
        task->second.cancel();
        task = state_->inspectionTasks.erase(task);
    }
}

void ApplicationCustomizationIdentityTracker::keepIdentifiersOf(const IdentitySet& identities) {
    keepEntriesWithKeysIn(state_->entries, identities);
}

void ApplicationCustomizationIdentityTracker::forgetIdentity(const RunningApplicationIdentity& identity) {
    cancelInspectionTask(*state_, identity);
    state_->entries.erase(identity);
}

void ApplicationCustomizationIdentityTracker::forgetAllIdentities() {
    cancelAll(state_->inspectionTasks);
    state_->entries.clear();
}

void ApplicationCustomizationIdentityTracker::stop() {
    forgetAllIdentities();
    cancelAll(state_->customAppIdentifierTasks);
}

const ApplicationCustomizationIdentityTracker::Entries&
ApplicationCustomizationIdentityTracker::applicationCustomizationIdentifiersByIdentity() const {
    return state_->entries;
}

bool ApplicationCustomizationIdentityTracker::hasInspectionTask(const RunningApplicationIdentity& identity) const {
    return state_->inspectionTasks.contains(identity);
}

std::size_t ApplicationCustomizationIdentityTracker::inspectionTaskCount() const {
    return state_->inspectionTasks.size();
}

bool ApplicationCustomizationIdentityTracker::hasCustomAppIdentifierTask(const std::string& bundlePath) const {
    return state_->customAppIdentifierTasks.contains(bundlePath);
}

std::size_t ApplicationCustomizationIdentityTracker::customAppIdentifierTaskCount() const {
    return state_->customAppIdentifierTasks.size();
}

} // namespace zelmar
