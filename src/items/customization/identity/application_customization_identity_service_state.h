#pragma once

// The state behind ApplicationCustomizationIdentityService: the process records, recovery requests
// and tasks, all touched on the main executor only. Recovery tasks hold it weakly. The service
// updates the records; the state's own methods, the recovery of customizations stored under
// weaker identities, live in application_customization_recovery.cpp.

#include "foundation/async/spawn.h"
#include "items/customization/identity/application_customization_identity_service.h"
#include "store/zelmar_store.h"

#include <memory>
#include <unordered_map>

namespace zelmar {

struct ApplicationCustomizationIdentityService::State : std::enable_shared_from_this<State> {
    using Provenance = RunningApplicationCustomizationProvenance;

    struct Process {
        RunningApplicationIdentity identity;
        std::uint64_t launchOrdinal = 0;
        std::optional<PlistDate> launchDate;
        std::optional<Url> inputURL;
        std::optional<Url> sourceURL;
        Identifier identifier;

        bool operator==(const Process&) const = default;
    };

    struct Candidate {
        Uuid recordID;
        Identifier identifier;
        std::optional<Provenance> provenance;

        bool operator==(const Candidate&) const = default;
    };

    struct RecoveryRequest {
        Process process;
        std::vector<Candidate> candidates;

        bool operator==(const RecoveryRequest&) const = default;
    };

    using IdentitySet = std::unordered_set<RunningApplicationIdentity>;

    State(ZelmarStore& store, ApplicationCustomizationIdentifierProbe probe, Environment environment,
          std::function<Url(const Url&)> canonicalize)
        : store(store), probe(std::move(probe)), environment(std::move(environment)),
          canonicalizeApplicationURL(std::move(canonicalize)) {}

    ZelmarStore& store;
    ApplicationCustomizationIdentifierProbe probe;
    Environment environment;
    std::function<Url(const Url&)> canonicalizeApplicationURL;
    std::unordered_map<RunningApplicationIdentity, Process> processes = {};
    IdentitySet canonicalURLsNeedingRefresh = {};
    IdentitySet pendingRecoveryRefreshes = {};
    std::unordered_map<RunningApplicationIdentity, RecoveryRequest> recoveryRequests = {};
    std::unordered_map<RunningApplicationIdentity, TaskHandle<void>> recoveryTasks = {};

    // The path as a file URL, standardized and with its links resolved.
    Url canonicalFileURL(const Url& url) const;
    std::optional<Url> sourceURLFor(const std::optional<Url>& inputURL) const;
    bool hasRecoveryTask(const RunningApplicationIdentity& identity) const { return recoveryTasks.contains(identity); }
    void cancelRecoveryTask(const RunningApplicationIdentity& identity);

    bool retargetApplicationCustomization(const Identifier& from, const Identifier& to,
                                          const std::optional<Provenance>& provenance) {
        return zelmar::retargetApplicationCustomization(store, from, to, provenance);
    }

    std::vector<Candidate> candidates(const Process& process) const;
    void scheduleRecovery(const Process& process);
    void completeRecovery(const RecoveryRequest& request, const std::optional<Evidence>& evidence);
    void applyRecovery(const RecoveryRequest& request, const std::optional<Evidence>& evidence);
};

} // namespace zelmar
