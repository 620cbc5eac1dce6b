/*
 * Merges one registry snapshot and one read of the workspace list into a single list of
 * applications. A pass first prunes the pairing book, then pairs by remembered serial number, by
 * process and by bundle, each step working on what the earlier ones left unclaimed. New pairings
 * collect in maps owned by the pass and reach the book only while the result is built, which is
 * where the next pass picks them up. The matching and identity rules are free functions that use
 * no pass state.
 */
#include "running/monitor/sources/registry_reconciliation.h"

#include "foundation/text/text.h"
#include "running/monitor/monitor_map_operations.h"

#include <utility>

namespace zelmar {
namespace {

// Identifiers that differ only in case count as equal: com.Example.App matches com.example.app.
// The exact test comes first and spares the lowered copies when the strings already agree.
bool sameBundleIdentifiers(const std::string& a, const std::string& b) {
    return a == b || lowercased(a) == lowercased(b);
}

bool sameFileURLs(const Url& a, const Url& b) {
    return a.standardized() == b.standardized();
}

// Metadata without an object counts as terminated, so both matching rules reject it.
bool isTerminatedApplication(const ApplicationMetadata& metadata) {
    return !metadata.application || metadata.application->isTerminated;
}

// The values of one pass, dropped at its end.
class RegistryPass {
public:
    // Keeps references only, so the records, book and context must outlive the pass. The maps are
    // filled during a run and not reset, so one pass object serves one run.
    RegistryPass(const std::vector<LaunchServicesRunningApplicationRecord>& records, RegistryPairingBook& book,
                 RegistryReconciliationContext& context)
        : records_(records), book_(book), context_(context) {}

    std::vector<ReconciledApplication> run();

private:
    void readWorkspace();
    void updateSerialNumberBookkeeping();
    void pairByRememberedSerialNumbers();
    void pairByProcess();
    void pairByBundle();
    void synchronizeObservations();
    void appendRecords(std::vector<ReconciledApplication>& result);
    void appendWorkspaceOnlyApplications(std::vector<ReconciledApplication>& result);

    Uuid identifierOf(const platform::RunningApplicationRef& application);
    const ApplicationMetadata& metadataOf(const platform::RunningApplicationRef& application);
    bool isPaired(const LaunchServicesRunningApplicationRecord& record) const;
    bool isTerminated(const LaunchServicesRunningApplicationRecord& record) const;
    // Pairs when the object is not claimed yet and `matches` accepts its metadata.
    template <typename Matches>
    bool pairIfUnclaimed(const LaunchServicesRunningApplicationRecord& record,
                         const platform::RunningApplicationRef& application, Matches matches);
    void pair(const LaunchServicesRunningApplicationRecord& record, const ApplicationMetadata& metadata,
              const Uuid& identifier);

    const std::vector<LaunchServicesRunningApplicationRecord>& records_;
    RegistryPairingBook& book_;
    RegistryReconciliationContext& context_;

    std::vector<platform::RunningApplicationRef> workspaceApplications_;
    // Holds one object per identifier, the first in list order when equal objects are listed more
    // than once.
    std::unordered_map<Uuid, platform::RunningApplicationRef> applicationsByIdentifier_;
    std::unordered_map<ApplicationObjectIdentity, Uuid> identifiersByObject_;
    std::unordered_map<ApplicationObjectIdentity, ApplicationMetadata> metadataByObject_;
    std::unordered_map<platform::Pid, std::vector<platform::RunningApplicationRef>> applicationsByProcess_;
    // Keyed by the record's serial number; an entry here is what makes a record count as paired.
    std::unordered_map<RunningApplicationSerialNumber, ApplicationMetadata> matchedMetadata_;
    // Identifiers of the objects already paired. Checking this set before pairing keeps an object
    // from going to two records.
    std::unordered_set<Uuid> claimedIdentifiers_;
    // Starts from the remembered pairings and is corrected by appendRecords, so that
    // appendWorkspaceOnlyApplications can still find the serial number of an object no record
    // claimed.
    std::unordered_map<Uuid, RunningApplicationSerialNumber> serialNumbersByIdentifier_;
};

// The order of the steps sets the precedence, because an object claimed by one step is closed to
// the next. Bookkeeping must come before pairing, or remembered objects that have terminated could
// still claim records.
std::vector<ReconciledApplication> RegistryPass::run() {
    readWorkspace();
    updateSerialNumberBookkeeping();
    pairByRememberedSerialNumbers();
    pairByProcess();
    pairByBundle();
    // Runs before any identity is built, because identityForMetadata looks up objects without a
    // process in the observations.
    synchronizeObservations();
    std::vector<ReconciledApplication> result;
    // Each record and each workspace object adds at most one entry, so this is an upper bound.
    result.reserve(records_.size() + workspaceApplications_.size());
    appendRecords(result);
    appendWorkspaceOnlyApplications(result);
    return result;
}

void RegistryPass::readWorkspace() {
    for (platform::RunningApplicationRef& application : context_.workspace.runningApplications()) {
        // Null entries are dropped here, so the later steps can dereference the listed objects
        // unchecked.
        if (application) {
            workspaceApplications_.push_back(std::move(application));
        }
    }
    context_.updateUnfilteredApplications(workspaceApplications_);
    for (const platform::RunningApplicationRef& application : workspaceApplications_) {
        applicationsByIdentifier_.try_emplace(identifierOf(application), application);
    }
    applicationsByProcess_ = groupByProcessIdentifier(workspaceApplications_);
}

// Brings the book in line with the new lists. A remembered pairing ends in one of three ways: its
// object has terminated and the serial number moves to the terminated set; its object is no longer
// listed and the pairing is forgotten, which leaves the record free to be matched anew; or it is
// kept and pointed at the listed object.
void RegistryPass::updateSerialNumberBookkeeping() {
    std::unordered_set<RunningApplicationSerialNumber> listedSerialNumbers;
    for (const LaunchServicesRunningApplicationRecord& record : records_) {
        listedSerialNumbers.insert(record.applicationSerialNumber);
    }
    // Pruning comes before the loop that adds entries, so a serial number found terminated in this
    // pass stays visible to the caller even if the registry has already dropped it. The next pass
    // then removes it.
    std::erase_if(book_.terminatedApplicationSerialNumbers, [&listedSerialNumbers](const auto& serialNumber) {
        return !listedSerialNumbers.contains(serialNumber);
    });

    auto& remembered = book_.applicationsBySerialNumber;
    for (auto entry = remembered.begin(); entry != remembered.end();) {
        const platform::RunningApplicationRef& application = entry->second;
        if (!application || application->isTerminated) {
            book_.terminatedApplicationSerialNumbers.insert(entry->first);
            // Erasing invalidates the iterator, so the loop continues from the one erase returns
            // and advances by itself only for kept entries.
            entry = remembered.erase(entry);
            continue;
        }
        // An object that left the workspace list has no identifier of this pass.
        const std::optional<Uuid> identifier = context_.applicationIdentities.identifierOfApplication(*application);
        const auto listed = identifier ? applicationsByIdentifier_.find(*identifier) : applicationsByIdentifier_.end();
        if (listed == applicationsByIdentifier_.end()) {
            entry = remembered.erase(entry);
            continue;
        }
        // The remembered object may be a different instance that shares the identifier; taking the
        // listed one lets later lookups by object hit this pass's caches.
        entry->second = listed->second;
        // If two serial numbers remember the same object, the first one met stays; appendRecords
        // replaces it when a record with another serial number has claimed the object.
        serialNumbersByIdentifier_.try_emplace(*identifier, entry->first);
        ++entry;
    }
}

// When two serial numbers remember one object, the record earlier in registry order gets it and
// the later one goes on to the process and bundle steps.
void RegistryPass::pairByRememberedSerialNumbers() {
    for (const LaunchServicesRunningApplicationRecord& record : records_) {
        const auto remembered = book_.applicationsBySerialNumber.find(record.applicationSerialNumber);
        if (remembered == book_.applicationsBySerialNumber.end() || isPaired(record)) {
            continue;
        }
        pairIfUnclaimed(record, remembered->second, [](const ApplicationMetadata&) { return true; });
    }
}

void RegistryPass::pairByProcess() {
    for (const LaunchServicesRunningApplicationRecord& record : records_) {
        // Values below 1 name no single process: -1 is shared by objects without one, so matching
        // on it could join unrelated applications. A background record is skipped here but can
        // still pair by remembered serial number or by bundle.
        if (isPaired(record) || isTerminated(record) || record.processIdentifier < 1 || record.isRunningInBackground) {
            continue;
        }
        const auto matches = [&record](const ApplicationMetadata& metadata) {
            return matchesByProcess(metadata, record);
        };
        bool paired = false;
        // The group may hold several objects; one that is claimed or does not match is passed
        // over, and the first that fits ends the search.
        if (const auto group = applicationsByProcess_.find(record.processIdentifier);
            group != applicationsByProcess_.end()) {
            for (const platform::RunningApplicationRef& application : group->second) {
                if (pairIfUnclaimed(record, application, matches)) {
                    paired = true;
                    break;
                }
            }
        }
        // The workspace list can lag behind a process the system already knows.
        if (!paired) {
            // An object found this way may be absent from the workspace list, which is why
            // synchronizeObservations adds the paired objects to that list. The same claim and
            // match tests apply, so an object equal to a claimed one is refused.
            if (const platform::RunningApplicationRef application =
                    context_.workspace.runningApplication(record.processIdentifier)) {
                pairIfUnclaimed(record, application, matches);
            }
        }
    }
}

// Pairs only when the match is unique from both sides: one unclaimed object for the record, and
// one record for that object. With one record and two unclaimed objects of the same bundle, there
// are two candidates and nothing is paired.
void RegistryPass::pairByBundle() {
    for (const LaunchServicesRunningApplicationRecord& record : records_) {
        if (isPaired(record) || isTerminated(record) || !record.bundleIdentifier || !record.bundleURL) {
            continue;
        }
        std::vector<platform::RunningApplicationRef> candidates;
        for (const platform::RunningApplicationRef& application : workspaceApplications_) {
            if (!claimedIdentifiers_.contains(identifierOf(application)) &&
                matchesByBundle(metadataOf(application), record)) {
                candidates.push_back(application);
            }
        }
        if (candidates.size() != 1) {
            continue;
        }
        const ApplicationMetadata& candidate = metadataOf(candidates.front());
        std::size_t matchingRecords = 0;
        for (const LaunchServicesRunningApplicationRecord& other : records_) {
            // Counts over the whole record list, including records already paired or terminated.
            // If records A and B share a bundle and A was paired by process, the one object left
            // matches both, the count is 2 and B stays unpaired rather than being guessed.
            matchingRecords += matchesByBundle(candidate, other) ? 1 : 0;
        }
        if (matchingRecords == 1) {
            pair(record, candidate, identifierOf(candidates.front()));
        }
    }
}

// An object that is both listed and paired appears twice in the list, so the receiver has to cope
// with duplicates.
void RegistryPass::synchronizeObservations() {
    std::vector<platform::RunningApplicationRef> applications = workspaceApplications_;
    for (const LaunchServicesRunningApplicationRecord& record : records_) {
        if (const auto matched = matchedMetadata_.find(record.applicationSerialNumber);
            matched != matchedMetadata_.end()) {
            applications.push_back(matched->second.application);
        }
    }
    context_.synchronizeApplicationObservations(applications);
}

void RegistryPass::appendRecords(std::vector<ReconciledApplication>& result) {
    for (const LaunchServicesRunningApplicationRecord& record : records_) {
        // AppKit's word on termination wins unless the registry still holds the process in the background.
        if (isTerminated(record) && !record.isRunningInBackground) {
            continue;
        }
        const RunningApplicationSerialNumber serialNumber = record.applicationSerialNumber;
        const auto matched = matchedMetadata_.find(serialNumber);
        // A terminated serial number kept because it runs in the background lands here too: its
        // remembered pairing is gone and the other pairing steps skip it.
        if (matched == matchedMetadata_.end()) {
            ReconciledApplication unpaired;
            unpaired.identity.bundleIdentifier = record.bundleIdentifier;
            unpaired.identity.processIdentifier = record.processIdentifier;
            unpaired.identity.applicationSerialNumber = serialNumber;
            unpaired.record = record;
            result.push_back(std::move(unpaired));
            continue;
        }
        const ApplicationMetadata& metadata = matched->second;
        const Uuid identifier = identifierOf(metadata.application);
        // Finds the serial number the object was known by, if there was one. For example, an
        // object remembered under 7 that now pairs by process with record 9 yields 7: the book
        // entry for 7 is removed, and 9 takes its place in both maps.
        auto [known, inserted] = serialNumbersByIdentifier_.try_emplace(identifier, serialNumber);
        if (!inserted && known->second != serialNumber) {
            // The object relaunched its registry entry: its old serial number no longer names it.
            const auto previous = book_.applicationsBySerialNumber.find(known->second);
            // The old entry goes only if it still names this object, since an earlier record in
            // this loop may have given that serial number to another one.
            if (previous != book_.applicationsBySerialNumber.end() && identifierOf(previous->second) == identifier) {
                book_.applicationsBySerialNumber.erase(previous);
            }
            known->second = serialNumber;
        }
        book_.applicationsBySerialNumber[serialNumber] = metadata.application;
        // The record's bundle identifier wins when present, but the process identifier comes from
        // the object. A remembered pairing may disagree: with 50 in the record and 48 in the
        // object, 48 is published.
        RunningApplicationIdentity identity{record.bundleIdentifier ? record.bundleIdentifier
                                                                    : metadata.bundleIdentifier,
                                            metadata.processIdentifier, serialNumber, std::nullopt};
        result.push_back({std::move(identity), metadata, record});
    }
}

void RegistryPass::appendWorkspaceOnlyApplications(std::vector<ReconciledApplication>& result) {
    // Equal objects share one identifier and stand for one process, published once.
    std::unordered_set<Uuid> published;
    for (const platform::RunningApplicationRef& application : workspaceApplications_) {
        const Uuid identifier = identifierOf(application);
        if (claimedIdentifiers_.contains(identifier) || published.contains(identifier)) {
            continue;
        }
        const ApplicationMetadata& metadata = metadataOf(application);
        // Eligibility is asked only about unclaimed objects; a paired one is published through its
        // record without this test.
        if (!context_.isEligibleApplication(metadata)) {
            continue;
        }
        std::optional<RunningApplicationIdentity> identity =
            identityForMetadata(metadata, context_.applicationIdentities, context_.applicationObservations);
        // Comes before the serial number lookup, so an object whose process identifier is 0 or
        // below -1 is left out even when a serial number is remembered for it.
        if (!identity) {
            continue;
        }
        // An object whose record is not in this pass keeps its remembered serial number, so its
        // identity still carries it. The serial number then stands in for the observation
        // identifier, which is left empty.
        if (const auto serialNumber = serialNumbersByIdentifier_.find(identifier);
            serialNumber != serialNumbersByIdentifier_.end()) {
            identity = RunningApplicationIdentity{metadata.bundleIdentifier, metadata.processIdentifier,
                                                  serialNumber->second, std::nullopt};
        }
        // Marked only after all tests have passed, so a rejected instance does not hide an equal
        // one later in the list.
        published.insert(identifier);
        result.push_back({std::move(*identity), metadata, std::nullopt});
    }
}

// Asks the index for an identifier even when the object may have none yet, unlike the bookkeeping
// step, which only looks one up. The cache is keyed by object, while equal objects receive the
// same identifier.
Uuid RegistryPass::identifierOf(const platform::RunningApplicationRef& application) {
    if (const auto found = identifiersByObject_.find(objectIdentity(application));
        found != identifiersByObject_.end()) {
        return found->second;
    }
    const Uuid identifier = context_.applicationIdentities.identifierForApplication(application);
    identifiersByObject_.emplace(objectIdentity(application), identifier);
    return identifier;
}

// Caching gives all steps of a pass the same view of an object, even if its process changes
// meanwhile. The returned reference stays valid while more entries are added, because an
// unordered_map does not move its elements; pairByBundle relies on this.
const ApplicationMetadata& RegistryPass::metadataOf(const platform::RunningApplicationRef& application) {
    if (const auto found = metadataByObject_.find(objectIdentity(application)); found != metadataByObject_.end()) {
        return found->second;
    }
    return metadataByObject_
        .emplace(objectIdentity(application),
                 context_.metadataForApplication(application, application->processIdentifier))
        .first->second;
}

bool RegistryPass::isPaired(const LaunchServicesRunningApplicationRecord& record) const {
    return matchedMetadata_.contains(record.applicationSerialNumber);
}

bool RegistryPass::isTerminated(const LaunchServicesRunningApplicationRecord& record) const {
    return book_.terminatedApplicationSerialNumbers.contains(record.applicationSerialNumber);
}

// Tests the claim before touching metadata, so a claimed object is not read for nothing. A false
// result claims nothing, and the caller can go on to another object.
template <typename Matches>
bool RegistryPass::pairIfUnclaimed(const LaunchServicesRunningApplicationRecord& record,
                                   const platform::RunningApplicationRef& application, Matches matches) {
    const Uuid identifier = identifierOf(application);
    if (claimedIdentifiers_.contains(identifier)) {
        return false;
    }
    const ApplicationMetadata& metadata = metadataOf(application);
    if (!matches(metadata)) {
        return false;
    }
    pair(record, metadata, identifier);
    return true;
}

// Marks both sides together: the serial number closes the record and the identifier closes the
// object. Setting only one would let the other be paired again.
void RegistryPass::pair(const LaunchServicesRunningApplicationRecord& record, const ApplicationMetadata& metadata,
                        const Uuid& identifier) {
    matchedMetadata_.insert_or_assign(record.applicationSerialNumber, metadata);
    claimedIdentifiers_.insert(identifier);
}

} // namespace

std::vector<ReconciledApplication>
reconcileRegistryRecords(const std::vector<LaunchServicesRunningApplicationRecord>& records, RegistryPairingBook& book,
                         RegistryReconciliationContext& context) {
    return RegistryPass(records, book, context).run();
}

std::optional<RunningApplicationIdentity>
identityForMetadata(const ApplicationMetadata& metadata, const ApplicationIdentityIndex& applicationIdentities,
                    const ApplicationObservationsByIdentifier& applicationObservations) {
    if (metadata.processIdentifier == 0 || metadata.processIdentifier < -1) {
        return std::nullopt;
    }
    std::optional<Uuid> workspaceApplicationIdentifier;
    // The value -1 does not tell objects without a process apart, so the observation identifier
    // does. An unobserved object still gets an identity, only without that identifier.
    if (metadata.processIdentifier == -1 && metadata.application) {
        workspaceApplicationIdentifier =
            observedWorkspaceRecordIdentifier(metadata.application, applicationIdentities, applicationObservations);
    }
    return RunningApplicationIdentity{metadata.bundleIdentifier, metadata.processIdentifier, std::nullopt,
                                      workspaceApplicationIdentifier};
}

std::optional<Uuid>
observedWorkspaceRecordIdentifier(const platform::RunningApplicationRef& application,
                                  const ApplicationIdentityIndex& applicationIdentities,
                                  const ApplicationObservationsByIdentifier& applicationObservations) {
    // An object without identifier cannot be observed, so a lookup that creates none answers alike.
    const std::optional<Uuid> identifier =
        application ? applicationIdentities.identifierOfApplication(*application) : std::nullopt;
    const auto observations = identifier ? applicationObservations.find(*identifier) : applicationObservations.end();
    if (observations == applicationObservations.end()) {
        return std::nullopt;
    }
    // This is the identifier stored in the observation record, not the object identifier used as
    // the map key.
    return observations->second.identifier;
}

// An equal process identifier is not enough, since the system reuses them; a second property must
// agree. The record decides which: its bundle identifier if it has one, else its executable, else
// the absence of a bundle identifier on the object.
bool matchesByProcess(const ApplicationMetadata& metadata, const LaunchServicesRunningApplicationRecord& record) {
    if (isTerminatedApplication(metadata) || metadata.processIdentifier != record.processIdentifier) {
        return false;
    }
    if (record.bundleIdentifier) {
        return metadata.bundleIdentifier && sameBundleIdentifiers(*metadata.bundleIdentifier, *record.bundleIdentifier);
    }
    if (!record.executableURL) {
        // With process 40 and neither bundle identifier nor executable in the record, an object of
        // process 40 matches only if it has no bundle identifier either.
        return !metadata.bundleIdentifier;
    }
    return metadata.executableURL && sameFileURLs(*metadata.executableURL, *record.executableURL);
}

// Does not compare process identifiers, so it can join a record and an object that disagree on
// them. Identifier and location must both agree, which keeps two copies of an application in
// different folders apart.
bool matchesByBundle(const ApplicationMetadata& metadata, const LaunchServicesRunningApplicationRecord& record) {
    if (isTerminatedApplication(metadata) || !record.bundleIdentifier || !record.bundleURL) {
        return false;
    }
    // Refuses the same process identifiers as identityForMetadata but lets -1 through, so an
    // object without a process can still be paired by bundle.
    if (metadata.processIdentifier == 0 || metadata.processIdentifier < -1 || !metadata.bundleIdentifier ||
        !metadata.bundleURL) {
        return false;
    }
    return sameBundleIdentifiers(*metadata.bundleIdentifier, *record.bundleIdentifier) &&
           sameFileURLs(*metadata.bundleURL, *record.bundleURL);
}

} // namespace zelmar
