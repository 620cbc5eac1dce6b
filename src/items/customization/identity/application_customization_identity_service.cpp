#include "items/customization/identity/application_customization_identity_service.h"

#include "items/customization/identity/application_customization_identity_service_state.h"

namespace zelmar {

namespace {

using Service = ApplicationCustomizationIdentityService;
using Identifier = ApplicationCustomizationIdentifier;

Url standardizedFileURL(const Url& url) {
    return Url::fileURL(url.path()).standardized();
}

// Whether `path` is the volume's own path or lies below it.
bool liesOnVolume(const std::string& path, const std::string& volumePath) {
    const std::string folder = volumePath.ends_with('/') ? volumePath : volumePath + "/";
    return path == folder.substr(0, folder.size() - 1) || path.starts_with(folder);
}

// A process that is still the same process moves its customization only towards a stronger
// identity, or from one path to another.
bool movesCustomization(const Identifier& from, const Identifier& to) {
    if (from == to) {
        return false;
    }
    const bool bothPaths = from.kind() == Identifier::Kind::filePath && to.kind() == Identifier::Kind::filePath;
    return bothPaths || isStrictlyWeaker(from, to);
}

// Cancels the inspections of processes that are gone and forgets their requests and refreshes.
void forgetProcessesOtherThan(Service::State& state, const Service::State::IdentitySet& current) {
    std::erase_if(state.recoveryTasks, [&](auto& entry) {
        if (current.contains(entry.first)) {
            return false;
        }
        entry.second.cancel();
        return true;
    });
    std::erase_if(state.recoveryRequests, [&](const auto& entry) { return !current.contains(entry.first); });
    std::erase_if(state.canonicalURLsNeedingRefresh, [&](const auto& identity) { return !current.contains(identity); });
    std::erase_if(state.pendingRecoveryRefreshes, [&](const auto& identity) { return !current.contains(identity); });
}

} // namespace

Service::ApplicationCustomizationIdentityService(ZelmarStore& store, ApplicationCustomizationIdentifierProbe probe,
                                                 Environment environment, std::function<Url(const Url&)> canonicalize)
    : linkReads_(environment.linkReads),
      state_(std::make_shared<State>(store, std::move(probe), std::move(environment), std::move(canonicalize))),
      migration_(store, *linkReads_) {}

Service::~ApplicationCustomizationIdentityService() {
    for (auto& [identity, task] : state_->recoveryTasks) {
        task.cancel();
    }
}

bool Service::hasRecoveryTask(const RunningApplicationIdentity& identity) const {
    return state_->hasRecoveryTask(identity);
}

void Service::updateRunningApplications(const std::vector<RunningApplicationDescriptor>& applications) {
    State& state = *state_;
    State::IdentitySet current;
    for (const RunningApplicationDescriptor& descriptor : applications) {
        if (descriptor.applicationCustomizationIdentifier) {
            current.insert(descriptor.id);
        }
    }
    forgetProcessesOtherThan(state, current);

    std::unordered_map<RunningApplicationIdentity, State::Process> updated;
    for (const RunningApplicationDescriptor& descriptor : applications) {
        if (!descriptor.applicationCustomizationIdentifier) {
            continue;
        }
        const RunningApplicationIdentity& identity = descriptor.id;
        const auto found = state.processes.find(identity);
        const State::Process* existing = found == state.processes.end() ? nullptr : &found->second;
        const std::optional<Url> inputURL =
            state.environment.resolveApplicationBundleURL(descriptor.bundleURL, descriptor.executableURL);
        const bool sameRun = existing && existing->launchOrdinal == descriptor.launchOrdinal &&
                             existing->launchDate == descriptor.launchDate;

        std::optional<Url> sourceURL;
        if (state.pendingRecoveryRefreshes.contains(identity) && state.hasRecoveryTask(identity)) {
            sourceURL = existing ? existing->sourceURL : std::nullopt;
        } else if (!state.canonicalURLsNeedingRefresh.contains(identity) && sameRun && existing->inputURL == inputURL) {
            sourceURL = existing->sourceURL;
        } else {
            sourceURL = state.sourceURLFor(inputURL);
            state.canonicalURLsNeedingRefresh.erase(identity);
        }

        State::Process process{identity, descriptor.launchOrdinal, descriptor.launchDate,
                               inputURL, std::move(sourceURL),     *descriptor.applicationCustomizationIdentifier};
        if (sameRun && movesCustomization(existing->identifier, process.identifier)) {
            state.retargetApplicationCustomization(existing->identifier, process.identifier,
                                                   makeProvenance(descriptor,
                                                                  state.environment.resolveApplicationBundleURL,
                                                                  state.environment.resolvingSymlinks));
        }
        const State::Process& stored = updated.insert_or_assign(identity, std::move(process)).first->second;
        state.scheduleRecovery(stored);
    }
    state.processes = std::move(updated);
}

void Service::invalidateIdentities(const std::unordered_set<RunningApplicationIdentity>& identities) {
    State& state = *state_;
    for (const RunningApplicationIdentity& identity : identities) {
        state.canonicalURLsNeedingRefresh.insert(identity);
        if (state.hasRecoveryTask(identity)) {
            state.pendingRecoveryRefreshes.insert(identity);
        } else {
            state.recoveryRequests.erase(identity);
        }
    }
}

void Service::volumesDidChange(const std::vector<VolumeChange>& changes) {
    std::vector<std::string> volumePaths;
    for (const VolumeChange& change : changes) {
        volumePaths.push_back(standardizedFileURL(change.url).path());
        if (change.oldURL) {
            volumePaths.push_back(standardizedFileURL(*change.oldURL).path());
        }
    }
    const auto onChangedVolume = [&](const std::optional<Url>& url) {
        if (!url) {
            return false;
        }
        const std::string path = standardizedFileURL(*url).path();
        return std::any_of(volumePaths.begin(), volumePaths.end(),
                           [&](const std::string& volume) { return liesOnVolume(path, volume); });
    };
    std::unordered_set<RunningApplicationIdentity> affected;
    for (const auto& [identity, process] : state_->processes) {
        if (onChangedVolume(process.inputURL) || onChangedVolume(process.sourceURL)) {
            affected.insert(identity);
        }
    }
    invalidateIdentities(affected);
}

PaletteItem Service::resolveCustomization(const PaletteItem& previous, PaletteItem updated, bool continuityIsProven,
                                          bool recordsDestinationPath, const std::optional<Evidence>& evidence) {
    return migration_.resolveCustomization(previous, std::move(updated), continuityIsProven, recordsDestinationPath,
                                           evidence);
}

Service::MigrationOutcome Service::attemptMigration(const ApplicationCustomizationMigrationSource& source,
                                                    const PaletteItem& item, bool continuityIsProven,
                                                    const std::optional<Evidence>& evidence) {
    return migration_.attemptMigration(source, item, continuityIsProven, evidence);
}

std::optional<RunningApplicationCustomizationProvenance>
Service::makeProvenance(const RunningApplicationDescriptor& descriptor,
                        const BundleURLResolver& resolveApplicationBundleURL,
                        const SymlinkResolver& resolvingSymlinks) {
    if (!descriptor.id.applicationSerialNumber && !descriptor.launchDate) {
        return std::nullopt;
    }
    const std::optional<Url> bundleURL = resolveApplicationBundleURL(descriptor.bundleURL, descriptor.executableURL);
    if (!bundleURL) {
        return std::nullopt;
    }
    const std::string standardized = standardizedFileURL(*bundleURL).path();
    return RunningApplicationCustomizationProvenance{
        descriptor.id.processIdentifier, descriptor.id.applicationSerialNumber, descriptor.launchDate,
        resolvingSymlinks ? resolvingSymlinks(standardized) : standardized};
}

} // namespace zelmar
