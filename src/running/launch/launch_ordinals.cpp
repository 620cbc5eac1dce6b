#include "running/launch/launch_ordinals.h"

#include "running/monitor/running_application_orderings.h"
#include "running/monitor/sources/registry_reconciliation.h"

#include <unordered_map>

namespace zelmar {
namespace {

ApplicationObservations* observationsOf(const platform::RunningApplicationRef& application,
                                        const LaunchOrdinalObjectTables& tables) {
    if (!application) {
        return nullptr;
    }
    const auto found =
        tables.applicationObservations.find(tables.applicationIdentities.identifierForApplication(application));
    return found == tables.applicationObservations.end() ? nullptr : &found->second;
}

struct IdentifiedMetadata {
    const ApplicationMetadata* metadata;
    RunningApplicationIdentity identity;
};

// The ordinal an application already has under its identity, its serial number or its object.
std::optional<std::uint64_t>
knownOrdinal(const ReconciledApplication& application, const LaunchOrdinals& previousOrdinals,
             const std::unordered_map<RunningApplicationSerialNumber, std::uint64_t>& ordinalsBySerialNumber,
             const LaunchOrdinalObjectTables& tables) {
    if (const auto previous = previousOrdinals.find(application.identity); previous != previousOrdinals.end()) {
        return previous->second;
    }
    if (const auto& serialNumber = application.identity.applicationSerialNumber) {
        if (const auto bySerial = ordinalsBySerialNumber.find(*serialNumber);
            bySerial != ordinalsBySerialNumber.end()) {
            return bySerial->second;
        }
    }
    if (application.metadata) {
        if (const ApplicationObservations* observations = observationsOf(application.metadata->application, tables)) {
            return observations->launchOrdinal;
        }
    }
    return std::nullopt;
}

} // namespace

bool LaunchOrdinalBook::isAlreadyRunning(const ApplicationMetadata& metadata) const {
    if (metadata.launchDate) {
        return *metadata.launchDate <= launchReferenceDate;
    }
    return metadata.application && initialWorkspaceApplications.identifierOfApplication(*metadata.application);
}

void assignWorkspaceLaunchOrdinals(const std::vector<ApplicationMetadata>& metadata, LaunchOrdinalBook& book,
                                   const LaunchOrdinalObjectTables& tables) {
    std::vector<IdentifiedMetadata> identified;
    identified.reserve(metadata.size());
    for (const ApplicationMetadata& application : metadata) {
        std::optional<RunningApplicationIdentity> identity =
            identityForMetadata(application, tables.applicationIdentities, tables.applicationObservations);
        if (!identity) {
            continue;
        }
        // An observed object keeps its ordinal through a change of identity.
        if (ApplicationObservations* observations = observationsOf(application.application, tables)) {
            observations->lastIdentity = *identity;
            if (observations->launchOrdinal) {
                book.launchOrdinals.insert_or_assign(*identity, *observations->launchOrdinal);
            }
        }
        identified.push_back({&application, std::move(*identity)});
    }

    std::vector<IdentifiedMetadata> unnumbered;
    for (IdentifiedMetadata& application : identified) {
        if (!book.launchOrdinals.contains(application.identity)) {
            unnumbered.push_back(std::move(application));
        }
    }
    stableSortBy(unnumbered, [](const IdentifiedMetadata& a, const IdentifiedMetadata& b) {
        return precedesInLaunchDateOrder(*a.metadata, *b.metadata);
    });
    for (const IdentifiedMetadata& application : unnumbered) {
        // An identity listed twice is numbered once.
        auto [stored, inserted] = book.launchOrdinals.try_emplace(application.identity, 0);
        if (inserted) {
            stored->second = book.isAlreadyRunning(*application.metadata) ? 0 : book.makeLaunchOrdinal();
        }
        if (ApplicationObservations* observations = observationsOf(application.metadata->application, tables)) {
            observations->launchOrdinal = stored->second;
        }
    }
}

void assignRegistryLaunchOrdinals(const std::vector<ReconciledApplication>& applications,
                                  const LaunchOrdinals& previousOrdinals, LaunchOrdinalBook& book,
                                  const LaunchOrdinalObjectTables& tables) {
    // The previous map must survive the emptying below even when the caller hands in the live one.
    LaunchOrdinals previousCopy;
    const LaunchOrdinals* previous = &previousOrdinals;
    if (previous == &book.launchOrdinals) {
        previousCopy = previousOrdinals;
        previous = &previousCopy;
    }
    std::unordered_map<RunningApplicationSerialNumber, std::uint64_t> ordinalsBySerialNumber;
    for (const auto& [identity, ordinal] : *previous) {
        if (identity.applicationSerialNumber) {
            auto [kept, inserted] = ordinalsBySerialNumber.try_emplace(*identity.applicationSerialNumber, ordinal);
            if (!inserted && ordinal < kept->second) {
                kept->second = ordinal;
            }
        }
    }

    std::vector<const ReconciledApplication*> sorted;
    sorted.reserve(applications.size());
    for (const ReconciledApplication& application : applications) {
        sorted.push_back(&application);
    }
    stableSortBy(sorted, [](const ReconciledApplication* a, const ReconciledApplication* b) {
        return precedesInSerialOrder(*a, *b);
    });

    book.launchOrdinals.clear();
    const auto& initialSerialNumbers = book.initialLaunchServicesApplicationSerialNumbers;
    for (const ReconciledApplication* application : sorted) {
        const RunningApplicationIdentity& identity = application->identity;
        std::optional<std::uint64_t> ordinal = knownOrdinal(*application, *previous, ordinalsBySerialNumber, tables);
        if (!ordinal) {
            const bool inFirstSnapshot = identity.applicationSerialNumber && initialSerialNumbers &&
                                         initialSerialNumbers->contains(*identity.applicationSerialNumber);
            if (inFirstSnapshot || (application->metadata && book.isAlreadyRunning(*application->metadata))) {
                ordinal = 0;
            } else {
                ordinal = book.makeLaunchOrdinal();
            }
        }
        book.launchOrdinals.insert_or_assign(identity, *ordinal);
        if (application->metadata) {
            if (ApplicationObservations* observations = observationsOf(application->metadata->application, tables)) {
                observations->launchOrdinal = *ordinal;
                observations->lastIdentity = identity;
            }
        }
    }
}

} // namespace zelmar
