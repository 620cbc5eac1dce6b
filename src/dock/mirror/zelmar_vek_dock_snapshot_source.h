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
// - Item URLs become bundle identifiers in the background: the due URLs go in batches to the
//   resolver on its queue, and its answers fill the identifier cache and the cached elements. An
//   item without a known identifier has no badge until then; when an identifier that palettes may
//   show changed, `identifiersDidChange` runs on the main thread and is waited for.
// - Sessions: a request of an older session is answered with the empty snapshot; a newer one drops
//   every cache and all background work first. Every background answer carries the generation it
//   was asked for and is dropped once that changed. Each distinct diagnostic sentence is logged
//   once, at error level.
// - The bundles behind the Dock's application items (and the Handoff application) are observed on
//   disk: a changed bundle raises its URL's availability revision and is read again. A Handoff
//   activity named only by title gains the installed application of that name and its identifier.
// The source's state is touched only on its queue; the static entry points hop there and their
// caller resumes on its own executor.

#include "dock/mirror/availability/zelmar_vek_dock_bundle_availability_observation.h"
#include "dock/mirror/dock_conditions_logged_once.h"
#include "dock/mirror/dock_element_cache.h"
#include "dock/mirror/handoff/dock_handoff_application_tracker.h"
#include "dock/mirror/zelmar_vek_dock_badge_accessing.h"
#include "dock/mirror/zelmar_vek_dock_bundle_identifier_cache.h"
#include "dock/mirror/zelmar_vek_dock_bundle_identifier_resolver.h"

#include "platform/windows/accessibility.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/clocks/tick_grid.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/async/task.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zelmar {

inline constexpr double kDockMessagingTimeout = 0.25;

// What the source does between requests; without it, nothing is observed and Handoff titles
// are not looked up.
struct DockSnapshotBackground {
    std::function<std::shared_ptr<ZelmarVekDockBundleAvailabilityObserving>()> makeBundleAvailabilityObservation;
    std::shared_ptr<ZelmarVekHandoffApplicationDiscovery> applicationDiscovery;
    // Seconds of uptime; the resolver's clock when empty.
    std::function<double()> now;
    // Where `identifiersDidChange` runs; outlives the source.
    Executor* mainExecutor = nullptr;
    // What standing checks keep time by (the grid the main thread's periodic work keeps to, so that
    // they meet it); without them the source stands no checks. Both outlive the source.
    Clock* clock = nullptr;
    TickGrid* ticks = nullptr;
};

class ZelmarVekDockSnapshotSource : public std::enable_shared_from_this<ZelmarVekDockSnapshotSource> {
public:
    using Background = DockSnapshotBackground;
    using Identity = std::pair<std::string, Url>;

    ZelmarVekDockSnapshotSource(std::shared_ptr<platform::Accessibility> accessibility,
                                std::shared_ptr<ZelmarVekDockBundleIdentifierResolver> resolver, Executor& queue,
                                Background background = {});
    ~ZelmarVekDockSnapshotSource();

    // A snapshot without a Handoff activity is final: its Handoff step is taken with it.
    static Task<ZelmarVekDockSnapshot> snapshot(std::shared_ptr<ZelmarVekDockSnapshotSource> source,
                                                std::uint64_t session, std::optional<platform::Pid> dock,
                                                DockAccessibilityDemand demand, ZelmarVekDockChange change,
                                                std::function<void()> identifiersDidChange = {});
    // Takes what `change` asks for on the source's queue and posts `changed` to `main` only when
    // the snapshot differs from `shown`.
    static void check(std::shared_ptr<ZelmarVekDockSnapshotSource> source, std::uint64_t session,
                      std::optional<platform::Pid> dock, DockAccessibilityDemand demand, ZelmarVekDockChange change,
                      ZelmarVekDockSnapshot shown, std::function<void()> identifiersDidChange, Executor& main,
                      std::function<void()> changed);
    // Checks what `tick.change` asks for against `shown` at every `tick.interval` on the background's
    // grid, each time in the job of the source's queue that the tick's timer runs, and posts
    // `changed` with that change to `main` only for a difference, after which that tick ends. The
    // returned operation ends them all; none without the background's clock and grid.
    using CheckTick = ZelmarVekDockBadgeAccessing::CheckTick;
    using Cancel = ZelmarVekDockBadgeAccessing::Cancel;
    static std::optional<Cancel> standCheck(std::shared_ptr<ZelmarVekDockSnapshotSource> source, std::uint64_t session,
                                            std::optional<platform::Pid> dock, DockAccessibilityDemand demand,
                                            ZelmarVekDockSnapshot shown, std::vector<CheckTick> ticks,
                                            std::function<void()> identifiersDidChange, Executor& main,
                                            std::function<void(ZelmarVekDockChange)> changed);
    // Moves the source, its resolver and the discovery to a newer session.
    static Task<void> invalidateSession(std::shared_ptr<ZelmarVekDockSnapshotSource> source, std::uint64_t session);
    // The snapshot with its Handoff activity's application completed from the installed lookup;
    // only a snapshot that has one needs it.
    static Task<ZelmarVekDockSnapshot> resolveHandoffApplication(std::shared_ptr<ZelmarVekDockSnapshotSource> source,
                                                                 ZelmarVekDockSnapshot snapshot, std::uint64_t session);
    // Bundles on disk changed: those given, or any (none given, as after a volume notice).
    static Task<void> handleBundleAvailabilityChange(std::shared_ptr<ZelmarVekDockSnapshotSource> source,
                                                     std::optional<DockBundleUrls> changed, std::uint64_t session);

    // The parts of a request, on the source's queue. `dueAt` (seconds of uptime) is when a standing
    // check fell due: the bundles it finds due are read as of then, so that their next check falls
    // due with the tick thirty seconds on, however long the reads took.
    ZelmarVekDockSnapshot take(std::uint64_t session, std::optional<platform::Pid> dock, DockAccessibilityDemand demand,
                               const ZelmarVekDockChange& change, std::function<void()> identifiersDidChange,
                               std::optional<double> dueAt = std::nullopt);
    void reportUnexpectedCondition(const std::string& sentence);
    // How often each observed bundle was reported changed, on the source's queue.
    const DockUrlMap<std::uint64_t>& bundleAvailabilityRevisions() const { return bundleAvailabilityRevisions_; }

private:
    // `readAt`: what the first batch's reads count from (`take`'s `dueAt`).
    static Task<void> resolveBundleIdentifiers(std::weak_ptr<ZelmarVekDockSnapshotSource> weak,
                                               std::uint64_t generation, std::optional<double> readAt);
    static Task<void> bundlesChanged(std::weak_ptr<ZelmarVekDockSnapshotSource> weak, Executor* queue,
                                     std::uint64_t session, std::uint64_t observation, DockBundleUrls changed);
    static Task<void> callOnMain(Executor* main, std::function<void()> work);
    static Task<void> compare(std::shared_ptr<ZelmarVekDockSnapshotSource> source, std::uint64_t session,
                              std::optional<platform::Pid> dock, DockAccessibilityDemand demand,
                              ZelmarVekDockChange change, ZelmarVekDockSnapshot shown,
                              std::function<void()> identifiersDidChange, Executor* main,
                              std::function<void()> changed);
    // `take`, and without a Handoff activity the Handoff step with it.
    ZelmarVekDockSnapshot takeFinal(std::uint64_t session, std::optional<platform::Pid> dock,
                                    DockAccessibilityDemand demand, const ZelmarVekDockChange& change,
                                    std::function<void()> identifiersDidChange,
                                    std::optional<double> dueAt = std::nullopt);
    // The looked-up Handoff application moved from `previous`: its bundle joins the observed ones,
    // and a changed identity reaches the palettes.
    static Task<void> handoffURLChanged(std::weak_ptr<ZelmarVekDockSnapshotSource> weak, std::optional<Url> previous);
    static Task<void> invalidateParts(std::shared_ptr<ZelmarVekDockBundleIdentifierResolver> resolver,
                                      std::shared_ptr<ZelmarVekHandoffApplicationDiscovery> discovery,
                                      std::uint64_t session);
    double now() const;
    void dropSessionState();
    std::vector<Url> candidateURLs(const std::vector<ZelmarVekDockAccessibilityElement>& elements) const;
    DockBundleUrls candidateURLSet() const;
    void retainBundleIdentifiersForCurrentURLs();
    void scheduleBundleIdentifierResolution(std::optional<double> readAt = std::nullopt);
    void cancelBundleIdentifierResolution();
    void finishBundleIdentifierResolution(std::uint64_t generation);
    // Applies a resolution to the cached elements; true when an identifier palettes may show changed.
    bool applyResolution(const ZelmarVekDockBundleIdentifierResolution& resolution,
                         const std::optional<Identity>& before);
    void observeBundleAvailability(const DockBundleUrls& urls);
    void stopBundleAvailabilityObservation();
    void noteBundleAvailabilityChange(const std::optional<DockBundleUrls>& changed);
    std::optional<Identity> resolvedHandoffIdentity() const;
    std::optional<Identity> identityAt(const std::optional<Url>& url) const;
    DockHandoffApplicationTracker& ensureHandoffApplication();
    void stopHandoffNameResolution();
    void forgetHandoffApplication();
    void clearHandoffApplication();
    bool rebuildTopology(platform::Pid dock, DockAccessibilityDemand demand);
    std::vector<ZelmarVekDockAccessibilityElement> makeElements(const std::vector<platform::AXElement>& objects);
    void invalidateTopology();

    std::shared_ptr<platform::Accessibility> accessibility_;
    std::shared_ptr<ZelmarVekDockBundleIdentifierResolver> resolver_;
    Executor& queue_;
    Background background_;
    // Reading the Dock may report a condition, also where nothing else changes.
    mutable DockConditionsLoggedOnce conditions_;
    std::uint64_t sessionGeneration_ = 0;
    std::optional<platform::Pid> dockProcessIdentifier_;
    DockAccessibilityDemand demand_;
    DockElementCache elements_;
    ZelmarVekDockBundleIdentifierCache bundleIdentifierCache_;
    TaskHandle<void> bundleIdentifierResolutionTask_;
    std::uint64_t bundleIdentifierResolutionGeneration_ = 0;
    std::function<void()> identifiersDidChange_;
    std::shared_ptr<ZelmarVekDockBundleAvailabilityObserving> bundleAvailabilityObservation_;
    std::uint64_t bundleAvailabilityObservationGeneration_ = 0;
    DockUrlMap<std::uint64_t> bundleAvailabilityRevisions_;
    bool bundleIdentifierMaintenanceNeeded_ = false;
    std::shared_ptr<DockHandoffApplicationTracker> handoffApplication_;
};

} // namespace zelmar
