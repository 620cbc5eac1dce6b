/*
 * Gathers two executors, the cache access, the probe and the hooks into one State at construction,
 * with its entry and task maps empty. The tracker reaches that State through a shared pointer, and
 * the query methods at the end read its maps without changing them. A free function, independent
 * of the tracker, chooses the URL that stands for an application.
 */
#include "running/application_customization_identity_tracker.h"

namespace zelmar {

// The bundle URL wins whenever it is present, even if the executable URL is present too. With only
// an executable URL the result is that URL unchanged, not a bundle path derived from it; with
// neither, the result is empty.
std::optional<Url> resolveApplicationBundleURL(const std::optional<Url>& bundleURL,
                                               const std::optional<Url>& executableURL) {
    return bundleURL ? bundleURL : executableURL;
}

bool InspectedApplicationCustomizationEvidence::isConclusive() const {
    return false;
}

RunningApplicationIdentityProbe
RunningApplicationIdentityProbe::overBundleProbe(ApplicationCustomizationIdentifierProbe,
                                                 std::function<std::string(const std::string&)>) {
    return {};
}

// The constructor fills this aggregate by position, so the order of the fields is part of its
// contract. The two executors have the same type: swapping them here without swapping them there
// would still compile.
struct ApplicationCustomizationIdentityTracker::State {
    // Both executors are held as plain pointers taken from the constructor's references. State
    // does not own them, so they must outlive it.
    Executor* main;
    Executor* inspection;
    std::shared_ptr<CustomAppIdentifierCacheAccess> customAppIdentifiers;
    RunningApplicationIdentityProbe probe;
    ApplicationCustomizationIdentityHooks hooks;
    Entries entries;
    std::unordered_map<RunningApplicationIdentity, TaskHandle<void>> inspectionTasks;
    // Keyed by bundle path, whereas the inspection tasks above are keyed by running identity, so
    // two processes of one bundle share a key here but not there.
    std::unordered_map<std::string, TaskHandle<void>> customAppIdentifierTasks;
};

ApplicationCustomizationIdentityTracker::ApplicationCustomizationIdentityTracker(
    Executor& main, Executor& inspection, std::shared_ptr<CustomAppIdentifierCacheAccess> customAppIdentifiers,
    RunningApplicationIdentityProbe probe, ApplicationCustomizationIdentityHooks hooks)
    : state_(std::make_shared<State>(
          State{&main, &inspection, std::move(customAppIdentifiers), std::move(probe), std::move(hooks), {}, {}, {}})) {
}

ApplicationCustomizationIdentityTracker::~ApplicationCustomizationIdentityTracker() = default;

std::optional<ApplicationCustomizationIdentifier>
ApplicationCustomizationIdentityTracker::applicationCustomizationIdentifierForApplication(
    const RunningApplicationIdentity&, const std::optional<Url>&, const std::optional<Url>&,
    const std::optional<WallDate>&) {
    return std::nullopt;
}

ApplicationCustomizationOverride
ApplicationCustomizationIdentityTracker::applicationCustomizationOverrideForApplication(const std::optional<Url>&,
                                                                                        const std::optional<Url>&) {
    return ApplicationCustomizationOverride::fallback();
}

void ApplicationCustomizationIdentityTracker::applyApplicationCustomizationOverride(
    const ApplicationCustomizationOverride&, const Url&) {}

void ApplicationCustomizationIdentityTracker::applyInspectedCustomizationEvidence(
    const std::optional<InspectedApplicationCustomizationEvidence>&, const RunningApplicationIdentity&, const Url&,
    const std::optional<WallDate>&) {}

void ApplicationCustomizationIdentityTracker::cancelInspectionTasksExcept(const IdentitySet&) {}
void ApplicationCustomizationIdentityTracker::keepIdentifiersOf(const IdentitySet&) {}
void ApplicationCustomizationIdentityTracker::forgetIdentity(const RunningApplicationIdentity&) {}
void ApplicationCustomizationIdentityTracker::forgetAllIdentities() {}
void ApplicationCustomizationIdentityTracker::stop() {}

// Answers a reference into the shared State, not a copy. It must not be kept beyond the State's
// life, and it shows later changes to the entries.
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
// The lookup compares strings exactly, so a path with a trailing slash does not find a key stored
// without one.
bool ApplicationCustomizationIdentityTracker::hasCustomAppIdentifierTask(const std::string& bundlePath) const {
    return state_->customAppIdentifierTasks.contains(bundlePath);
}
std::size_t ApplicationCustomizationIdentityTracker::customAppIdentifierTaskCount() const {
    return state_->customAppIdentifierTasks.size();
}

} // namespace zelmar
