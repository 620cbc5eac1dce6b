#pragma once

// ZelmarVekDockSnapshotSource: every Dock read for a snapshot, on a queue of its own so that the
// main thread never waits for the Dock.
//
// - It keeps the Dock's element list between requests (the topology cache) and reads it again only
//   on a new session, a `topology` change, another Dock process, another demand or an empty cache;
//   otherwise it reads just the values that can have changed (status labels of identified
//   application items, the Handoff item's title and label).
// - Before every walk it gives the Dock's application element a short messaging time-out, so a Dock
//   that hangs costs each read a quarter second instead of the system's six.
// - Item URLs become bundle identifiers through the resolver; the Handoff title names an application
//   item of the Dock when one has that title.
// - Sessions: a request of an older session is answered with the empty snapshot; a newer one drops
//   every cache first. Each distinct diagnostic sentence is logged once, at error level.
// - In the background it keeps the bundles behind the Dock's application items (and the Handoff
//   application) observed on disk: a changed bundle is read again and, when an identifier that
//   palettes may show changed, `identifiersDidChange` runs on the main thread. A Handoff activity
//   named only by title gains the installed application of that name and its bundle identifier.
// The source's state is touched only on its queue; the static entry points hop there and their
// caller resumes on its own executor.

#include "dock/mirror/availability/zelmar_vek_dock_bundle_availability_observation.h"
#include "dock/mirror/dock_conditions_logged_once.h"
#include "dock/mirror/handoff/dock_handoff_application_tracker.h"
#include "dock/mirror/zelmar_vek_dock_accessibility_element.h"
#include "dock/mirror/zelmar_vek_dock_badge_accessing.h"
#include "dock/mirror/zelmar_vek_dock_bundle_identifier_resolver.h"

#include "platform/windows/accessibility.h"

#include "foundation/async/executors/executor.h"
#include "foundation/async/task.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zelmar {

inline constexpr double kDockMessagingTimeout = 0.25;

// What the source does between requests; without it, nothing is observed and Handoff titles
// are not looked up.
struct DockSnapshotBackground {
    std::function<std::shared_ptr<ZelmarVekDockBundleAvailabilityObserving>()> makeBundleAvailabilityObservation;
    std::shared_ptr<ZelmarVekHandoffApplicationDiscovery> applicationDiscovery;
    // Seconds of uptime.
    std::function<double()> now;
    // Where `identifiersDidChange` runs; outlives the source.
    Executor* mainExecutor = nullptr;
};

class ZelmarVekDockSnapshotSource : public std::enable_shared_from_this<ZelmarVekDockSnapshotSource> {
public:
    using Background = DockSnapshotBackground;

    ZelmarVekDockSnapshotSource(std::shared_ptr<platform::Accessibility> accessibility,
                                std::unique_ptr<ZelmarVekDockBundleIdentifierResolver> resolver, Executor& queue,
                                Background background = {});
    ~ZelmarVekDockSnapshotSource();

    static Task<ZelmarVekDockSnapshot> snapshot(std::shared_ptr<ZelmarVekDockSnapshotSource> source,
                                                std::uint64_t session, std::optional<platform::Pid> dock,
                                                DockAccessibilityDemand demand, ZelmarVekDockChange change,
                                                std::function<void()> identifiersDidChange = {});
    static Task<void> invalidateSession(std::shared_ptr<ZelmarVekDockSnapshotSource> source, std::uint64_t session);
    // The snapshot with its Handoff activity's application completed from the installed lookup.
    static Task<ZelmarVekDockSnapshot> resolveHandoffApplication(std::shared_ptr<ZelmarVekDockSnapshotSource> source,
                                                                 ZelmarVekDockSnapshot snapshot, std::uint64_t session);
    // Bundles on disk changed: those given, or any (none given, as after a volume notice).
    static Task<void> handleBundleAvailabilityChange(std::shared_ptr<ZelmarVekDockSnapshotSource> source,
                                                     std::optional<DockBundleUrls> changed, std::uint64_t session);

    // The parts of a request, on the source's queue.
    ZelmarVekDockSnapshot take(std::uint64_t session, std::optional<platform::Pid> dock, DockAccessibilityDemand demand,
                               const ZelmarVekDockChange& change);
    void moveToSession(std::uint64_t session);
    std::optional<HandoffActivityDescriptor> makeHandoffActivity();
    ZelmarVekDockSnapshot makeSnapshot(DockAccessibilityDemand demand);
    void reportUnexpectedCondition(const std::string& sentence);

private:
    static Task<void> bundlesChanged(std::weak_ptr<ZelmarVekDockSnapshotSource> weak, Executor* queue,
                                     std::uint64_t session, std::uint64_t observation, DockBundleUrls changed);
    static Task<void> reportIdentifiersChanged(std::weak_ptr<ZelmarVekDockSnapshotSource> weak);
    // The looked-up Handoff application changed: its bundle joins the observed ones, and its
    // identity reaches the palettes.
    static Task<void> retainingURLs(std::weak_ptr<ZelmarVekDockSnapshotSource> weak);
    DockBundleUrls candidateURLs() const;
    void observeBundleAvailability();
    void stopBundleAvailabilityObservation();
    void stopBackgroundWork();
    // Reads the identifiers of these URLs again; true when one that palettes may show changed.
    bool reresolve(const DockBundleUrls& urls);
    std::optional<std::pair<std::string, Url>> resolvedHandoffIdentity();
    DockHandoffApplicationTracker& ensureHandoffApplication();
    bool rebuildTopology(platform::Pid dock, DockAccessibilityDemand demand);
    void invalidateTopology();
    std::optional<std::set<std::size_t>> changedElementIndices(const ZelmarVekDockChange& change) const;
    void refreshValues(DockAccessibilityDemand demand, const std::optional<std::set<std::size_t>>& positions);
    std::optional<std::pair<std::string, Url>> matchingApplicationItem(const std::string& name) const;

    std::shared_ptr<platform::Accessibility> accessibility_;
    std::unique_ptr<ZelmarVekDockBundleIdentifierResolver> resolver_;
    Executor& queue_;
    std::uint64_t sessionGeneration_ = 0;
    std::optional<platform::Pid> dockProcessIdentifier_;
    DockAccessibilityDemand demand_;
    std::vector<ZelmarVekDockAccessibilityElement> cachedDockElements_;
    std::map<std::size_t, std::vector<std::size_t>> cachedDockElementIndicesByHash_;
    DockBundleUrls applicationItemURLs_;
    std::uint64_t topologyGeneration_ = 0;
    std::optional<std::size_t> cachedHandoffElementIndex_;
    bool cachedHandoffSupportsPress_ = false;
    DockConditionsLoggedOnce conditions_;
    Background background_;
    std::function<void()> identifiersDidChange_;
    std::shared_ptr<ZelmarVekDockBundleAvailabilityObserving> bundleAvailabilityObservation_;
    std::uint64_t bundleAvailabilityObservationGeneration_ = 0;
    std::shared_ptr<DockHandoffApplicationTracker> handoffApplication_;
};

} // namespace zelmar
