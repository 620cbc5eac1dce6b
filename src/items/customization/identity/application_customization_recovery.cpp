// The identity service's state: recovery of customizations stored under earlier, weaker identities
// of running processes.

#include "foundation/async/cancellation.h"
#include "foundation/async/task.h"
#include "foundation/logging/loggers.h"
#include "items/customization/identity/application_customization_identity_service_state.h"

#include <algorithm>

namespace zelmar {

namespace {

using Service = ApplicationCustomizationIdentityService;
using State = Service::State;
using Identifier = ApplicationCustomizationIdentifier;
using Kind = Identifier::Kind;
using Evidence = ApplicationCustomizationIdentityEvidence;

// The target's identifier followed by the aliases; none for customizations of other targets.
std::vector<Identifier> identifiersOf(const ItemCustomization& customization) {
    if (customization.target.kind() != ItemCustomizationTarget::Kind::application) {
        return {};
    }
    std::vector<Identifier> identifiers{*customization.target.applicationIdentifier()};
    identifiers.insert(identifiers.end(), customization.applicationIdentityAliases.begin(),
                       customization.applicationIdentityAliases.end());
    return identifiers;
}

bool contains(const std::vector<Identifier>& identifiers, const Identifier& identifier) {
    return std::find(identifiers.begin(), identifiers.end(), identifier) != identifiers.end();
}

bool namesOnlyBundle(const std::set<std::string>& bundleIdentifiers, const Identifier& identifier) {
    return identifier.kind() == Kind::bundleIdentifier &&
           std::all_of(bundleIdentifiers.begin(), bundleIdentifiers.end(),
                       [&](const std::string& bundle) { return bundle == identifier.value(); });
}

bool candidateOrder(const State::Candidate& a, const State::Candidate& b) {
    if (a.identifier.kind() != b.identifier.kind()) {
        return static_cast<int>(a.identifier.kind()) < static_cast<int>(b.identifier.kind());
    }
    const std::string aRecord = a.recordID.uuidString();
    const std::string bRecord = b.recordID.uuidString();
    if (aRecord != bRecord) {
        return aRecord < bRecord;
    }
    return a.identifier.description() < b.identifier.description();
}

// Whether the provenance names this very run of the process.
bool namesRun(const RunningApplicationCustomizationProvenance& provenance, const State::Process& process) {
    if (provenance.processIdentifier != process.identity.processIdentifier) {
        return false;
    }
    if (provenance.applicationSerialNumber && process.identity.applicationSerialNumber) {
        return provenance.applicationSerialNumber == process.identity.applicationSerialNumber;
    }
    return provenance.launchDate && process.launchDate && provenance.launchDate == process.launchDate;
}

bool fileIdentityMatches(const std::optional<Evidence>& evidence, const std::string& volumeUUID,
                         std::int64_t documentIdentifier) {
    if (!evidence || !evidence->fileIdentityInspection.isIdentified()) {
        return false;
    }
    const ApplicationCustomizationFileIdentity& found = *evidence->fileIdentityInspection.value();
    return found.volumeUUID == volumeUUID && found.documentIdentifier == documentIdentifier;
}

bool signingIdentityMatches(const std::optional<Evidence>& evidence, const std::string& teamIdentifier,
                            const std::string& signingIdentifier) {
    if (!evidence || !evidence->signingIdentityInspection.isIdentified()) {
        return false;
    }
    const ApplicationCustomizationSigningIdentity& found = *evidence->signingIdentityInspection.value();
    return found.teamIdentifier == teamIdentifier && found.signingIdentifier == signingIdentifier;
}

Task<void> runRecovery(std::weak_ptr<State> weakState, Executor* main,
                       ApplicationCustomizationIdentifierProbe::Operation inspect, Url sourceURL,
                       State::RecoveryRequest request) {
    std::optional<Evidence> evidence;
    if (!currentTaskIsCancelled() && inspect) {
        evidence = inspect(sourceURL);
    }
    if (currentTaskIsCancelled() || weakState.expired()) {
        co_return;
    }
    co_await resumeOn(*main);
    const std::shared_ptr<State> state = weakState.lock();
    if (currentTaskIsCancelled() || !state) {
        co_return;
    }
    state->completeRecovery(request, evidence);
}

} // namespace

Url State::canonicalFileURL(const Url& url) const {
    const Url standardized = url.isFileURL() ? url.standardized() : Url::fileURL(url.path()).standardized();
    const std::string resolved =
        environment.resolvingSymlinks ? environment.resolvingSymlinks(standardized.path()) : standardized.path();
    return Url::fileURL(resolved, directoryHint(standardized.hasDirectoryPath()));
}

std::optional<Url> State::sourceURLFor(const std::optional<Url>& inputURL) const {
    if (!inputURL) {
        return std::nullopt;
    }
    return canonicalizeApplicationURL ? canonicalizeApplicationURL(*inputURL) : canonicalFileURL(*inputURL);
}

void State::cancelRecoveryTask(const RunningApplicationIdentity& identity) {
    if (const auto task = recoveryTasks.find(identity); task != recoveryTasks.end()) {
        task->second.cancel();
        recoveryTasks.erase(task);
    }
}

std::vector<State::Candidate> State::candidates(const Process& process) const {
    std::vector<Candidate> found;
    const Identifier& own = process.identifier;
    for (const ItemCustomization& customization : store.itemCustomizations()) {
        const std::vector<Identifier> identifiers = identifiersOf(customization);
        if (contains(identifiers, own)) {
            continue;
        }
        const std::set<std::string> bundles = customization.applicationBundleIdentifiers();
        if (!bundles.empty() && !namesOnlyBundle(bundles, own)) {
            continue;
        }
        for (const Identifier& identifier : identifiers) {
            const bool bothPaths = identifier.kind() == Kind::filePath && own.kind() == Kind::filePath;
            if (identifier.kind() != Kind::bundleIdentifier && (isStrictlyWeaker(identifier, own) || bothPaths)) {
                found.push_back({customization.id, identifier, customization.runningApplicationProvenance});
            }
        }
    }
    std::stable_sort(found.begin(), found.end(), candidateOrder);
    return found;
}

void State::scheduleRecovery(const Process& process) {
    const RunningApplicationIdentity& identity = process.identity;
    if (pendingRecoveryRefreshes.contains(identity) && hasRecoveryTask(identity)) {
        return;
    }
    RecoveryRequest request{process, candidates(process)};
    if (const auto stored = recoveryRequests.find(identity);
        stored != recoveryRequests.end() && stored->second == request) {
        return;
    }
    cancelRecoveryTask(identity);
    recoveryRequests.insert_or_assign(identity, request);
    if (request.candidates.empty() || !process.sourceURL) {
        return;
    }
    applyRecovery(request, std::nullopt);
    const std::string ownPath = process.sourceURL->standardized().path();
    const bool pathsOnlyOwnBundle =
        std::all_of(request.candidates.begin(), request.candidates.end(), [&](const auto& c) {
            return c.identifier.kind() == Kind::filePath &&
                   canonicalFileURL(Url::fileURL(c.identifier.value())).path() == ownPath;
        });
    if (pathsOnlyOwnBundle) {
        return;
    }
    const bool needsSigning = std::any_of(request.candidates.begin(), request.candidates.end(),
                                          [](const auto& c) { return c.identifier.kind() == Kind::signedCode; });
    const Url sourceURL = *process.sourceURL;
    recoveryTasks.insert_or_assign(identity, spawn(*environment.inspection,
                                                   runRecovery(weak_from_this(), environment.main,
                                                               needsSigning ? probe.signingEvidence : probe.evidence,
                                                               sourceURL, std::move(request)),
                                                   TaskPriority::medium));
}

void State::completeRecovery(const RecoveryRequest& request, const std::optional<Evidence>& evidence) {
    const RunningApplicationIdentity identity = request.process.identity;
    if (const auto stored = recoveryRequests.find(identity);
        stored == recoveryRequests.end() || stored->second != request) {
        return;
    }
    recoveryTasks.erase(identity);
    if (pendingRecoveryRefreshes.erase(identity) == 0) {
        applyRecovery(request, evidence);
        return;
    }
    // The process was invalidated while its bundle was inspected: what was found may describe a
    // bundle that has since moved, so it is recomputed from a fresh location.
    recoveryRequests.erase(identity);
    const auto process = processes.find(identity);
    if (process == processes.end()) {
        return;
    }
    process->second.sourceURL = sourceURLFor(process->second.inputURL);
    canonicalURLsNeedingRefresh.erase(identity);
    scheduleRecovery(process->second);
}

void State::applyRecovery(const RecoveryRequest& request, const std::optional<Evidence>& evidence) {
    const Process& process = request.process;
    if (!process.sourceURL) {
        return;
    }
    const std::string sourcePath = process.sourceURL->path();
    const Provenance provenance{process.identity.processIdentifier, process.identity.applicationSerialNumber,
                                process.launchDate, sourcePath};
    const bool evidenceNamesProcess = evidence && evidence->identifier == process.identifier;
    std::unordered_set<Uuid> moved;
    for (const Candidate& candidate : request.candidates) {
        if (moved.contains(candidate.recordID)) {
            continue;
        }
        const std::optional<ItemCustomization> stored = store.itemCustomization(candidate.recordID);
        if (!stored) {
            continue;
        }
        const std::vector<Identifier> identifiers = identifiersOf(*stored);
        if (!contains(identifiers, candidate.identifier) || contains(identifiers, process.identifier)) {
            continue;
        }
        const Identifier& identifier = candidate.identifier;
        bool proven = false;
        switch (identifier.kind()) {
        case Kind::bundleIdentifier:
            continue;
        case Kind::document:
            proven = evidenceNamesProcess &&
                     fileIdentityMatches(evidence, identifier.value(), identifier.documentIdentifier());
            break;
        case Kind::signedCode:
            proven = evidenceNamesProcess &&
                     signingIdentityMatches(evidence, identifier.teamIdentifier(), identifier.value());
            break;
        case Kind::filePath:
            if (!stored->runningApplicationProvenance || !namesRun(*stored->runningApplicationProvenance, process)) {
                continue;
            }
            proven = canonicalFileURL(Url::fileURL(identifier.value())).path() == sourcePath || evidenceNamesProcess;
            break;
        }
        if (proven && retargetApplicationCustomization(identifier, process.identifier, provenance)) {
            moved.insert(candidate.recordID);
        }
    }
}

} // namespace zelmar
