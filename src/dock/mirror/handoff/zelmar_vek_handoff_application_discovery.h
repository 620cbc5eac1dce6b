#pragma once

// ZelmarVekHandoffApplicationDiscovery: the installed application a Dock Handoff title names.
// It asks, in this order, the workspace by name; its candidate index (every installed application
// with every name it shows under, kept 300 seconds); and, when several share the name, the
// system's preferred application for their common bundle identifier.
// - While the application folders change (an installation in progress) it does not rebuild its
//   index but answers `deferred`; its quiet period says when they settled, and it then calls the
//   observer's handler once per settling.
// - Sessions and observation generations come from the snapshot source: an older one is ignored,
//   a newer one drops the index, the unmatched titles and the observation first.
// - State is touched only on its serial executor; the entry points hop there and their callers
//   resume on their own. Only the availability registration is read elsewhere, under its lock.
// - Releasing it ends its quiet period and invalidates its folder observation.

#include "dock/mirror/availability/zelmar_vek_dock_bundle_availability_observation.h"
#include "dock/mirror/handoff/handoff_application_candidate.h"
#include "dock/mirror/handoff/zelmar_vek_handoff_application_discovery_observation.h"
#include "dock/mirror/handoff/zelmar_vek_handoff_discovery_quiet_period.h"

#include "foundation/async/executors/executor.h"
#include "foundation/async/task.h"
#include "foundation/url.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zelmar {

class ZelmarVekHandoffApplicationDiscovery : public std::enable_shared_from_this<ZelmarVekHandoffApplicationDiscovery> {
public:
    using NameLookup = std::function<std::optional<Url>(const std::string& name)>;
    using ChangeHandler = std::function<Task<void>()>;

    struct LookupResult {
        std::optional<Url> url;
        bool isDeferred = false;

        static LookupResult resolved(std::optional<Url> url) { return {std::move(url), false}; }
        static LookupResult deferred() { return {std::nullopt, true}; }
        bool operator==(const LookupResult&) const = default;
    };

    struct AvailabilityRegistration {
        std::uint64_t sessionGeneration = 0;
        std::uint64_t observationGeneration = 0;
        std::uint64_t quietLifetime = 0;

        bool operator==(const AvailabilityRegistration&) const = default;
    };

    struct Configuration {
        // Serial; outlives the discovery and its tasks.
        Executor* executor = nullptr;
        // Replaces the installed lookup when set.
        NameLookup applicationLocator;
        NameLookup registeredApplication;
        // By bundle identifier.
        NameLookup preferredApplication;
        std::function<std::optional<std::string>(const Url& bundle)> freshBundleIdentifier;
        // The URL with its symbolic links resolved.
        std::function<Url(const Url&)> resolvingSymlinks;
        std::function<std::vector<Url>()> applicationRoots;
        std::function<std::vector<std::string>()> preferredLanguages;
        std::function<std::vector<HandoffApplicationCandidate>(const std::vector<Url>& roots,
                                                               const std::vector<std::string>& languages)>
            candidateProvider;
        // Seconds of uptime.
        std::function<double()> now;
        double revalidationInterval = 300;
        bool observesApplicationDirectories = true;
        std::function<std::shared_ptr<ZelmarVekHandoffApplicationDiscoveryObserving>(const DockBundleUrls& folders,
                                                                                     std::function<void()> onChange)>
            makeObservation;
        std::shared_ptr<ZelmarVekHandoffDiscoveryQuietPeriod> quietPeriod;
    };

    static std::shared_ptr<ZelmarVekHandoffApplicationDiscovery> create(Configuration configuration);
    ~ZelmarVekHandoffApplicationDiscovery();
    ZelmarVekHandoffApplicationDiscovery(const ZelmarVekHandoffApplicationDiscovery&) = delete;
    ZelmarVekHandoffApplicationDiscovery& operator=(const ZelmarVekHandoffApplicationDiscovery&) = delete;

    static Task<LookupResult> lookup(std::shared_ptr<ZelmarVekHandoffApplicationDiscovery> self, std::string title,
                                     std::uint64_t session, std::uint64_t availabilityRevision);
    // With a handler it starts or keeps the folder observation; without one it ends it.
    static Task<void> observe(std::shared_ptr<ZelmarVekHandoffApplicationDiscovery> self, std::uint64_t session,
                              std::uint64_t observationGeneration, ChangeHandler onChange);
    static Task<void> invalidateSession(std::shared_ptr<ZelmarVekHandoffApplicationDiscovery> self,
                                        std::uint64_t session);

    // Any thread: which quiet lifetime bundle changes are reported to, and for which session.
    std::optional<AvailabilityRegistration> availabilityRegistration() const;
    ZelmarVekHandoffDiscoveryQuietPeriod& quietPeriod() const { return *configuration_.quietPeriod; }

private:
    struct CandidateIndex {
        std::vector<HandoffApplicationCandidate> candidates;
        std::vector<std::string> preferredLanguages;
        std::vector<Url> roots;
        std::uint64_t availabilityRevision = 0;
        std::uint64_t ingressRevision = 0;
        std::optional<std::uint64_t> quietLifetime;
        double revalidationDeadline = 0;
    };
    struct Resolution {
        std::optional<Url> url;
        bool isDeferred = false;
    };

    explicit ZelmarVekHandoffApplicationDiscovery(Configuration configuration)
        : configuration_(std::move(configuration)) {}
    void moveToSession(std::uint64_t session);
    void stopObservation();
    void startObservation(std::uint64_t session, const DockBundleUrls& roots);
    void ensureFolderObservation(const DockBundleUrls& roots);
    static Task<void> notifyReadiness(std::weak_ptr<ZelmarVekHandoffApplicationDiscovery> weak, std::uint64_t session,
                                      std::uint64_t lifetime);
    std::optional<std::vector<HandoffApplicationCandidate>> currentCandidates();
    Resolution resolveInstalledApplication(const std::string& title);
    std::optional<Url> disambiguated(const std::string& name, const DockBundleUrls& matches) const;
    Url standardizedResolved(const Url& url) const;

    Configuration configuration_;
    mutable std::mutex registrationMutex_;
    std::optional<AvailabilityRegistration> availabilityRegistration_;
    std::uint64_t sessionGeneration_ = 0;
    std::uint64_t availabilityRevision_ = 0;
    std::optional<CandidateIndex> candidateIndex_;
    std::set<std::string> unresolvedApplicationNames_;
    std::uint64_t observationGeneration_ = 0;
    std::uint64_t observationLifetime_ = 0;
    std::optional<std::uint64_t> quietLifetime_;
    std::optional<std::uint64_t> lastNotifiedReadinessGeneration_;
    DockBundleUrls observedRoots_;
    std::shared_ptr<ZelmarVekHandoffApplicationDiscoveryObserving> observation_;
    ChangeHandler onChange_;
};

} // namespace zelmar
