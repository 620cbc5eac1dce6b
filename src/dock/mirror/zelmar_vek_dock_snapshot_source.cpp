/*
 * Turns the Dock's accessibility tree into snapshots and keeps the bundle identifiers shown in
 * them current. A call hops onto queue_, where the topology, element values, caches and
 * generations are read and changed, then `take` rereads the tree or refreshes values in the kept
 * one. Identifiers come from the cache at once; what is due is read by one background task, which
 * calls back on the main executor when an answer changes what is shown. Generations for the
 * session, topology, resolution and observation let work that resumes after an await notice that
 * it is out of date. The Handoff application is a second step, taken after a snapshot that has a
 * Handoff item.
 */
#include "dock/mirror/zelmar_vek_dock_snapshot_source.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/task_group.h"

#include <algorithm>
#include <chrono>

namespace zelmar {
namespace {

using platform::AXElement;
using Resolver = ZelmarVekDockBundleIdentifierResolver;
using Discovery = ZelmarVekHandoffApplicationDiscovery;

DockBundleUrls setOf(const std::vector<Url>& urls) {
    return DockBundleUrls(urls.begin(), urls.end());
}

// Drops the entries whose URL is not in `urls`; an empty set empties the map.
template <typename T> void retainOnly(DockUrlMap<T>& map, const DockBundleUrls& urls) {
    std::erase_if(map, [&urls](const auto& entry) { return !urls.contains(entry.first); });
}

} // namespace

// elements_ is built from the accessibility_ member, since the parameter has been moved from by
// then; the pointer must not be null.
ZelmarVekDockSnapshotSource::ZelmarVekDockSnapshotSource(std::shared_ptr<platform::Accessibility> accessibility,
                                                         std::shared_ptr<Resolver> resolver, Executor& queue,
                                                         Background background)
    : accessibility_(std::move(accessibility)), resolver_(std::move(resolver)), queue_(queue),
      background_(std::move(background)), elements_(*accessibility_, conditions_.reporter()) {}

// Running coroutines hold the source weakly or release it before they wait for long, so the
// destructor can run while a resolution is under way. That task then fails to lock its weak
// pointer and ends.
ZelmarVekDockSnapshotSource::~ZelmarVekDockSnapshotSource() {
    bundleIdentifierResolutionTask_.cancel();
    if (bundleAvailabilityObservation_) {
        bundleAvailabilityObservation_->stop();
    }
    if (handoffApplication_) {
        handoffApplication_->stop();
    }
}

// The deadlines compared with this time are on the resolver's clock, so a clock given in
// background_ has to agree with it.
double ZelmarVekDockSnapshotSource::now() const {
    return background_.now ? background_.now() : resolver_->now();
}

Task<ZelmarVekDockSnapshot>
ZelmarVekDockSnapshotSource::snapshot(std::shared_ptr<ZelmarVekDockSnapshotSource> source, std::uint64_t session,
                                      std::optional<platform::Pid> dock, DockAccessibilityDemand demand,
                                      ZelmarVekDockChange change, std::function<void()> identifiersDidChange) {
    co_await resumeOn(source->queue_);
    co_return source->takeFinal(session, dock, demand, change, std::move(identifiersDidChange));
}

// The whole first step in one visit to the queue: `take`, then the clean-up due when the Dock
// shows no Handoff item.
ZelmarVekDockSnapshot ZelmarVekDockSnapshotSource::takeFinal(std::uint64_t session, std::optional<platform::Pid> dock,
                                                             DockAccessibilityDemand demand,
                                                             const ZelmarVekDockChange& change,
                                                             std::function<void()> identifiersDidChange,
                                                             std::optional<double> dueAt) {
    ZelmarVekDockSnapshot snapshot = take(session, dock, demand, change, std::move(identifiersDidChange), dueAt);
    // A stale call also gets a snapshot without a Handoff item. With the source at session 4, a
    // call for session 3 gets the empty snapshot, and without the session test it would clear the
    // application session 4 is tracking.
    if (!snapshot.handoffActivity && session == sessionGeneration_) {
        // Without a Handoff item there is nothing to look up: what the Handoff step would do is done
        // here, so that the caller need not come back to the queue for it.
        clearHandoffApplication();
    }
    return snapshot;
}

// Returns at once; the comparison runs as a task of its own, and `changed` is called on `main`
// when the result differs from `shown`.
void ZelmarVekDockSnapshotSource::check(std::shared_ptr<ZelmarVekDockSnapshotSource> source, std::uint64_t session,
                                        std::optional<platform::Pid> dock, DockAccessibilityDemand demand,
                                        ZelmarVekDockChange change, ZelmarVekDockSnapshot shown,
                                        std::function<void()> identifiersDidChange, Executor& main,
                                        std::function<void()> changed) {
    // Taken before the spawn, as `source` is moved from among the arguments of the same call and
    // their order of evaluation is not fixed.
    Executor& queue = source->queue_;
    spawn(queue, compare(std::move(source), session, dock, demand, std::move(change), std::move(shown),
                         std::move(identifiersDidChange), &main, std::move(changed)));
}

// Started on the source's queue; the main thread hears of it only when there is something to show.
Task<void> ZelmarVekDockSnapshotSource::compare(std::shared_ptr<ZelmarVekDockSnapshotSource> source,
                                                std::uint64_t session, std::optional<platform::Pid> dock,
                                                DockAccessibilityDemand demand, ZelmarVekDockChange change,
                                                ZelmarVekDockSnapshot shown, std::function<void()> identifiersDidChange,
                                                Executor* main, std::function<void()> changed) {
    const ZelmarVekDockSnapshot current =
        source->takeFinal(session, dock, demand, change, std::move(identifiersDidChange));
    // Let go before the hop, so that a busy main thread neither keeps the source alive nor becomes
    // the place where it is destroyed.
    source.reset();
    // An empty snapshot, as a cancelled or older call gets, also differs from a `shown` that was
    // not empty.
    if (current != shown) {
        co_await callOnMain(main, std::move(changed));
    }
}

// Starts one repeating task for each tick and returns the function that cancels them all, or
// nothing when background_ has no clock or no grid. The tasks hold the source weakly, so a
// standing check does not prolong its life; `main` is captured by address and must outlive them.
std::optional<ZelmarVekDockSnapshotSource::Cancel> ZelmarVekDockSnapshotSource::standCheck(
    std::shared_ptr<ZelmarVekDockSnapshotSource> source, std::uint64_t session, std::optional<platform::Pid> dock,
    DockAccessibilityDemand demand, ZelmarVekDockSnapshot shown, std::vector<CheckTick> ticks,
    std::function<void()> identifiersDidChange, Executor& main, std::function<void(ZelmarVekDockChange)> changed) {
    Clock* clock = source->background_.clock;
    TickGrid* grid = source->background_.ticks;
    if (!clock || !grid) {
        return std::nullopt;
    }
    std::vector<TaskHandle<void>> tasks;
    const std::weak_ptr<ZelmarVekDockSnapshotSource> weak = source;
    for (CheckTick& tick : ticks) {
        std::function<bool(ContinuousInstant)> check = [weak, session, dock, demand, shown, change = tick.change,
                                                        identifiersDidChange, main = &main, changed,
                                                        clock](ContinuousInstant due) {
            const std::shared_ptr<ZelmarVekDockSnapshotSource> self = weak.lock();
            if (!self) {
                return false;
            }
            // The uptime of the grid instant the tick fell due at, before this wake's lateness.
            const double dueAt = self->now() - std::chrono::duration<double>(clock->continuousNow() - due).count();
            // dueAt takes the wake's lateness off: woken 0.4 seconds late at uptime 100.4, the
            // check counts as made at 100.0. Identifier reads it starts are then due again at
            // 130.0, on the grid, rather than at 130.4, which the tick at 130 would miss.
            if (self->takeFinal(session, dock, demand, change, identifiersDidChange, dueAt) == shown) {
                return true;
            }
            // The first difference ends this tick's repetition. The caller is told which change
            // found it and has to stand a new check with what it shows then, as `shown` is fixed
            // in the capture.
            main->post([changed, change] { changed(change); });
            return false;
        };
        tasks.push_back(spawn(source->queue_, repeatOnGrid(*clock, *grid, tick.interval, std::move(check))));
    }
    return [tasks = std::move(tasks)]() mutable {
        for (TaskHandle<void>& task : tasks) {
            task.cancel();
        }
    };
}

// Moves the source to a newer session and empties it, then does the same for the resolver and the
// discovery. A session that is equal or older is ignored, so repeated or late calls do nothing.
Task<void> ZelmarVekDockSnapshotSource::invalidateSession(std::shared_ptr<ZelmarVekDockSnapshotSource> source,
                                                          std::uint64_t session) {
    co_await resumeOn(source->queue_);
    if (session <= source->sessionGeneration_) {
        co_return;
    }
    // The session and the cleared demand are set before the state is dropped, because
    // stopHandoffNameResolution passes both on to the tracker, which thereby learns that Handoff
    // is no longer wanted.
    source->sessionGeneration_ = session;
    source->dockProcessIdentifier_.reset();
    source->demand_ = {};
    source->dropSessionState();
    // The parts are copied out so that the source can be released before the wait for them.
    std::shared_ptr<Resolver> resolver = source->resolver_;
    std::shared_ptr<Discovery> discovery = source->background_.applicationDiscovery;
    source.reset();
    co_await invalidateParts(std::move(resolver), std::move(discovery), session);
}

// Both move at once; each ignores a session that is not newer than its own.
Task<void> ZelmarVekDockSnapshotSource::invalidateParts(std::shared_ptr<Resolver> resolver,
                                                        std::shared_ptr<Discovery> discovery, std::uint64_t session) {
    TaskGroup<void> group;
    group.add(Resolver::invalidateSession(std::move(resolver), session));
    if (discovery) {
        group.add(Discovery::invalidateSession(std::move(discovery), session));
    }
    co_await group.waitForAll();
}

// Everything a session knew: the Handoff application, the identifier resolution, the bundle
// observation, the topology and the identifiers.
void ZelmarVekDockSnapshotSource::dropSessionState() {
    stopHandoffNameResolution();
    forgetHandoffApplication();
    cancelBundleIdentifierResolution();
    stopBundleAvailabilityObservation();
    invalidateTopology();
    bundleIdentifierCache_.reset();
}

// The core of a snapshot, on the queue: adopt the caller's context, reread the tree if needed, ask
// for due identifiers, refresh the values and build the result. It returns the empty snapshot for
// an older session, for no Dock, on cancellation and when no elements were found.
ZelmarVekDockSnapshot ZelmarVekDockSnapshotSource::take(std::uint64_t session, std::optional<platform::Pid> dock,
                                                        DockAccessibilityDemand demand,
                                                        const ZelmarVekDockChange& change,
                                                        std::function<void()> identifiersDidChange,
                                                        std::optional<double> dueAt) {
    if (session < sessionGeneration_) {
        return ZelmarVekDockSnapshot::empty();
    }
    // These three are worked out before the members they compare with are overwritten below; later
    // they would say that nothing changed.
    const bool sameDock = dock == dockProcessIdentifier_;
    const bool demandChanged = demand != demand_;
    const bool newSession = session > sessionGeneration_;
    if (newSession) {
        dropSessionState();
        sessionGeneration_ = session;
    }
    dockProcessIdentifier_ = dock;
    demand_ = demand;
    if (handoffApplication_) {
        handoffApplication_->setContext(sessionGeneration_, demand.handoff);
    }
    // Dropping the state empties elements_, so the next call with a Dock rereads the tree whatever
    // change it names.
    if (!dock || currentTaskIsCancelled()) {
        dropSessionState();
        return ZelmarVekDockSnapshot::empty();
    }
    // Stored only after the session state was dropped, since dropping it stops the bundle
    // observation, which also clears this callback.
    identifiersDidChange_ = std::move(identifiersDidChange);
    if (!demand.handoff) {
        stopHandoffNameResolution();
        clearHandoffApplication();
    }
    // The kept tree is used only for the same session, Dock and demand, when it has elements and
    // the change is not one of topology. A changed demand needs a reread because the Handoff
    // element is located only while the demand includes it.
    const bool readsTopology = newSession || change.kind == ZelmarVekDockChange::Kind::topology || !sameDock ||
                               demandChanged || elements_.isEmpty();
    if (readsTopology && !rebuildTopology(*dock, demand)) {
        return ZelmarVekDockSnapshot::empty();
    }
    if (currentTaskIsCancelled()) {
        return ZelmarVekDockSnapshot::empty();
    }
    // After the rebuild, as the URLs come from the new elements, but before the test for none:
    // with the last item gone, the resolver still has to be told to drop its entries.
    scheduleBundleIdentifierResolution(dueAt);
    if (elements_.isEmpty()) {
        return ZelmarVekDockSnapshot::empty();
    }
    std::optional<std::set<std::size_t>> positions;
    // Positions are worked out only against a tree that was kept; after a reread the change says
    // nothing about the new elements, so `positions` stays unset.
    if (!readsTopology && change.kind == ZelmarVekDockChange::Kind::elements) {
        positions = elements_.changedElementIndices(change);
    }
    elements_.refreshValues(demand, positions);
    if (currentTaskIsCancelled()) {
        return ZelmarVekDockSnapshot::empty();
    }
    return elements_.makeSnapshot(demand);
}

// Reads the Dock's items anew and replaces elements_, returning false when cancelled part-way.
// Since the old elements are cleared first, a cancelled rebuild leaves none, and the next `take`
// reads the tree again.
bool ZelmarVekDockSnapshotSource::rebuildTopology(platform::Pid dock, DockAccessibilityDemand demand) {
    // Read before the elements are cleared. No elements gives no set, which differs even from an
    // empty one, so the first tree always asks for maintenance; going from items A and B to A and
    // B does not.
    const std::optional<DockBundleUrls> before = elements_.isEmpty() ? std::nullopt : std::optional(candidateURLSet());
    invalidateTopology();
    const AXElement root = accessibility_->applicationElement(dock);
    // A Dock that does not answer holds this queue for the time-out of each read, never for long.
    accessibility_->setMessagingTimeout(root, kDockMessagingTimeout);
    const std::vector<AXElement> objects = ZelmarVekDockAccessibilityElement::collect(
        *accessibility_, root, [] { return currentTaskIsCancelled(); }, conditions_.reporter());
    // `collect` stops early when cancelled, so its list may be partial and must not be taken for
    // the Dock's items.
    if (currentTaskIsCancelled()) {
        return false;
    }
    std::vector<ZelmarVekDockAccessibilityElement> elements = makeElements(objects);
    const DockBundleUrls urls = setOf(candidateURLs(elements));
    std::optional<std::size_t> handoff;
    if (demand.handoff) {
        handoff = ZelmarVekDockAccessibilityElement::locateHandoffElement(*accessibility_, elements, nullptr,
                                                                          conditions_.reporter());
    }
    // Failed answers are asked again once the Dock's items changed.
    bundleIdentifierCache_.retainCurrentURLs(urls, true);
    retainOnly(bundleAvailabilityRevisions_, urls);
    // The periodic reread of the tree most often finds the same items: the resolver then has no
    // entry to drop, and is consulted only for what is due.
    if (urls != before) {
        bundleIdentifierMaintenanceNeeded_ = true;
    }
    // Asked while `elements` still holds the items, as the next statement moves them away.
    const bool supportsPress =
        handoff && ZelmarVekDockAccessibilityElement::supportsPress(*accessibility_, elements[*handoff].element);
    elements_.assign(std::move(elements), handoff, supportsPress);
    observeBundleAvailability(urls);
    return true;
}

// A known identifier is filled in at once from the cache; an element whose URL has no answer yet
// goes without until applyResolution supplies it.
std::vector<ZelmarVekDockAccessibilityElement>
ZelmarVekDockSnapshotSource::makeElements(const std::vector<AXElement>& objects) {
    std::vector<ZelmarVekDockAccessibilityElement> elements;
    elements.reserve(objects.size());
    for (const AXElement& object : objects) {
        ZelmarVekDockAccessibilityElement element;
        element.element = object;
        element.metadata = ZelmarVekDockElementMetadata::read(*accessibility_, object, conditions_.reporter());
        if (element.metadata.url) {
            element.applicationBundleIdentifier = bundleIdentifierCache_.identifier(*element.metadata.url);
        }
        element.title = element.metadata.title;
        elements.push_back(std::move(element));
    }
    return elements;
}

void ZelmarVekDockSnapshotSource::invalidateTopology() {
    // A resolution in flight carries the generation it began with, so raising it here makes the
    // cache refuse that answer and resolveBundleIdentifiers go round again.
    ++bundleIdentifierCache_.generation;
    elements_.clear();
}

// The application items' URLs, then the tracked Handoff application's if it is not among them:
// items A and B with C tracked give A, B, C, and with B tracked A, B. Without that addition the
// Handoff application's identifier would be dropped and not resolved.
std::vector<Url>
ZelmarVekDockSnapshotSource::candidateURLs(const std::vector<ZelmarVekDockAccessibilityElement>& elements) const {
    std::vector<Url> urls = DockElementCache::applicationItemURLs(elements, conditions_.reporter());
    const auto tracked = handoffApplication_ ? handoffApplication_->application() : std::nullopt;
    if (tracked && tracked->url && std::find(urls.begin(), urls.end(), *tracked->url) == urls.end()) {
        urls.push_back(*tracked->url);
    }
    return urls;
}

DockBundleUrls ZelmarVekDockSnapshotSource::candidateURLSet() const {
    return setOf(candidateURLs(elements_.elements()));
}

// For a change of the tracked Handoff application while the Dock's items stay the same; hence
// `false`, as failures are asked again only once the items changed.
void ZelmarVekDockSnapshotSource::retainBundleIdentifiersForCurrentURLs() {
    const DockBundleUrls urls = candidateURLSet();
    bundleIdentifierCache_.retainCurrentURLs(urls, false);
    retainOnly(bundleAvailabilityRevisions_, urls);
    // Makes the resolution run even when no URL is due, so that the resolver gets the new set and
    // drops entries outside it.
    bundleIdentifierMaintenanceNeeded_ = true;
    observeBundleAvailability(urls);
    scheduleBundleIdentifierResolution();
}

void ZelmarVekDockSnapshotSource::scheduleBundleIdentifierResolution(std::optional<double> readAt) {
    // One resolution at a time; a `readAt` given while one is running is not used.
    if (bundleIdentifierResolutionTask_) {
        return;
    }
    if (bundleIdentifierCache_.urlsNeedingResolution(candidateURLs(elements_.elements()), now()).empty() &&
        !bundleIdentifierMaintenanceNeeded_) {
        return;
    }
    bundleIdentifierResolutionTask_ =
        spawn(queue_, resolveBundleIdentifiers(weak_from_this(), ++bundleIdentifierResolutionGeneration_, readAt));
}

// Raises the generation before cancelling, so a task that resumes later sees that it was replaced,
// even if it had already passed its cancellation test.
void ZelmarVekDockSnapshotSource::cancelBundleIdentifierResolution() {
    ++bundleIdentifierResolutionGeneration_;
    std::exchange(bundleIdentifierResolutionTask_, {}).cancel();
}

void ZelmarVekDockSnapshotSource::finishBundleIdentifierResolution(std::uint64_t generation) {
    // Only the latest task may clear the handle. If task 5 is cancelled (generation 6) and task 7
    // started, a late finish from 5 must leave the handle of 7 alone, or a second task could start
    // beside it.
    if (generation == bundleIdentifierResolutionGeneration_) {
        bundleIdentifierResolutionTask_ = {};
    }
}

// One batch per pass; a resolution computed while the Dock's items changed is dropped and what is
// due then is asked for.
Task<void> ZelmarVekDockSnapshotSource::resolveBundleIdentifiers(std::weak_ptr<ZelmarVekDockSnapshotSource> weak,
                                                                 std::uint64_t generation,
                                                                 std::optional<double> readAt) {
    while (true) {
        // The source is held strongly only between awaits and locked anew after each, when it may
        // be gone or have moved on.
        std::shared_ptr<ZelmarVekDockSnapshotSource> self = weak.lock();
        if (!self) {
            co_return;
        }
        if (currentTaskIsCancelled() || generation != self->bundleIdentifierResolutionGeneration_) {
            self->finishBundleIdentifierResolution(generation);
            co_return;
        }
        const std::vector<Url> candidates = self->candidateURLs(self->elements_.elements());
        std::vector<Url> due = self->bundleIdentifierCache_.urlsNeedingResolution(candidates, self->now());
        if (due.empty() && !self->bundleIdentifierMaintenanceNeeded_) {
            self->finishBundleIdentifierResolution(generation);
            co_return;
        }
        const std::uint64_t topology = self->bundleIdentifierCache_.generation;
        // Cleared before the await, so that a request made while the resolver works is still seen
        // at the end of the pass.
        self->bundleIdentifierMaintenanceNeeded_ = false;
        const std::optional<Identity> before = self->resolvedHandoffIdentity();
        const std::uint64_t session = self->sessionGeneration_;
        std::shared_ptr<Resolver> resolver = self->resolver_;
        Resolver::Revisions revisions = self->bundleAvailabilityRevisions_;
        self.reset();
        // `readAt` serves the first pass only; a later pass reads at a later time and counts its
        // deadlines from then. `before` was taken ahead of this, as the cache loses the old answer
        // once the new one is applied.
        const ZelmarVekDockBundleIdentifierResolution resolution =
            co_await Resolver::resolve(std::move(resolver), std::move(due), topology, session, std::move(revisions),
                                       setOf(candidates), std::exchange(readAt, std::nullopt));
        self = weak.lock();
        if (!self || currentTaskIsCancelled() || generation != self->bundleIdentifierResolutionGeneration_) {
            co_return;
        }
        // Refused because the topology moved on during the read: the next pass starts from the
        // current items.
        if (!self->bundleIdentifierCache_.apply(resolution, topology)) {
            continue;
        }
        // applyResolution stands first in the condition because it also updates the elements,
        // which must happen even when there is no one to tell.
        if (self->applyResolution(resolution, before) && self->identifiersDidChange_ &&
            self->background_.mainExecutor) {
            Executor* main = self->background_.mainExecutor;
            std::function<void()> identifiersDidChange = self->identifiersDidChange_;
            self.reset();
            co_await callOnMain(main, std::move(identifiersDidChange));
            self = weak.lock();
            if (!self) {
                co_return;
            }
        }
        // Stops only if neither the items changed nor maintenance was asked for during the awaits,
        // the one on the main thread included.
        if (self->bundleIdentifierCache_.generation == topology && !self->bundleIdentifierMaintenanceNeeded_) {
            self->finishBundleIdentifierResolution(generation);
            co_return;
        }
    }
}

// Copies fresh answers from the cache into the elements and says whether anything shown changed,
// the Handoff identity included. An identifier that is no longer known is removed from its element
// and counts as a change.
bool ZelmarVekDockSnapshotSource::applyResolution(const ZelmarVekDockBundleIdentifierResolution& resolution,
                                                  const std::optional<Identity>& before) {
    bool changed = resolvedHandoffIdentity() != before;
    for (ZelmarVekDockAccessibilityElement& element : elements_.elements()) {
        if (!element.metadata.url || !resolution.resolvedURLs.contains(*element.metadata.url)) {
            continue;
        }
        std::optional<std::string> identifier = bundleIdentifierCache_.identifier(*element.metadata.url);
        if (identifier != element.applicationBundleIdentifier) {
            element.applicationBundleIdentifier = std::move(identifier);
            changed = true;
        }
    }
    return changed;
}

// Takes its arguments by value and knows nothing of the source, so callers can release theirs
// first. Both must be set: calling an empty std::function throws.
Task<void> ZelmarVekDockSnapshotSource::callOnMain(Executor* main, std::function<void()> work) {
    co_await resumeOn(*main);
    work();
}

// Creates the observation on first need, then gives the same one each new set of URLs. Without a
// factory, bundle changes are not observed.
void ZelmarVekDockSnapshotSource::observeBundleAvailability(const DockBundleUrls& urls) {
    if (!background_.makeBundleAvailabilityObservation) {
        return;
    }
    if (!bundleAvailabilityObservation_) {
        ++bundleAvailabilityObservationGeneration_;
        bundleAvailabilityObservation_ = background_.makeBundleAvailabilityObservation();
        // The member stays null, so the next call tries the factory again.
        if (!bundleAvailabilityObservation_) {
            return;
        }
    }
    // The callback carries the session and observation it was made for, by which late reports are
    // told apart, and the queue itself, so that it can hop there before it locks the source.
    bundleAvailabilityObservation_->update(
        urls, [weak = weak_from_this(), queue = &queue_, session = sessionGeneration_,
               observation = bundleAvailabilityObservationGeneration_](DockBundleUrls changed) {
            return bundlesChanged(weak, queue, session, observation, std::move(changed));
        });
}

void ZelmarVekDockSnapshotSource::stopBundleAvailabilityObservation() {
    // Raised first, so that a report already on its way to the queue no longer matches and is
    // dropped in bundlesChanged.
    ++bundleAvailabilityObservationGeneration_;
    if (const auto observation = std::exchange(bundleAvailabilityObservation_, nullptr)) {
        observation->stop();
    }
    bundleAvailabilityRevisions_.clear();
    bundleIdentifierMaintenanceNeeded_ = false;
    identifiersDidChange_ = nullptr;
}

Task<void> ZelmarVekDockSnapshotSource::bundlesChanged(std::weak_ptr<ZelmarVekDockSnapshotSource> weak, Executor* queue,
                                                       std::uint64_t session, std::uint64_t observation,
                                                       DockBundleUrls changed) {
    co_await resumeOn(*queue);
    std::shared_ptr<ZelmarVekDockSnapshotSource> self = weak.lock();
    if (self && observation == self->bundleAvailabilityObservationGeneration_) {
        co_await handleBundleAvailabilityChange(std::move(self), std::move(changed), session);
    }
}

// Without a set in `changed`, any bundle may have changed. It is acted on only for the current
// session and while something is demanded.
Task<void> ZelmarVekDockSnapshotSource::handleBundleAvailabilityChange(
    std::shared_ptr<ZelmarVekDockSnapshotSource> source, std::optional<DockBundleUrls> changed, std::uint64_t session) {
    co_await resumeOn(source->queue_);
    if (session == source->sessionGeneration_ && source->demand_.any()) {
        source->noteBundleAvailabilityChange(changed);
    }
}

// Narrows the change to the URLs in use, makes their answers due and schedules the read. With
// candidates A and B and a change of B and C, only B is affected; a change of C alone does
// nothing.
void ZelmarVekDockSnapshotSource::noteBundleAvailabilityChange(const std::optional<DockBundleUrls>& changed) {
    const DockBundleUrls urls = candidateURLSet();
    DockBundleUrls affected;
    const auto tracked = handoffApplication_ ? handoffApplication_->application() : std::nullopt;
    if (!changed) {
        if (handoffApplication_) {
            handoffApplication_->noteBundleChange(sessionGeneration_);
        }
        if (!urls.empty()) {
            observeBundleAvailability(urls);
        }
        affected = urls;
    } else {
        for (const Url& url : urls) {
            if (changed->contains(url)) {
                affected.insert(url);
            }
        }
        // The tracked application is looked up again only if it came from the installed lookup and
        // its own bundle is among those changed.
        if (tracked && tracked->usesInstalledLookup && tracked->url && changed->contains(*tracked->url)) {
            handoffApplication_->noteBundleChange(sessionGeneration_);
        }
    }
    if (affected.empty()) {
        return;
    }
    // The answers of these URLs, also those read before the change, are due again.
    for (const Url& url : affected) {
        // A URL without a revision starts at 0, so its first change makes it 1. The resolver
        // reuses an entry only at the same revision, so the raised number forces a new read before
        // the 30 seconds are over.
        ++bundleAvailabilityRevisions_[url];
    }
    bundleIdentifierCache_.invalidateObservations(affected);
    scheduleBundleIdentifierResolution();
}

std::optional<ZelmarVekDockSnapshotSource::Identity>
ZelmarVekDockSnapshotSource::identityAt(const std::optional<Url>& url) const {
    if (!url) {
        return std::nullopt;
    }
    std::optional<std::string> identifier = bundleIdentifierCache_.identifier(*url);
    return identifier ? std::optional(Identity(std::move(*identifier), *url)) : std::nullopt;
}

// The identity counts only for an application found by the installed lookup; for another one there
// is none, even if the cache knows its URL.
std::optional<ZelmarVekDockSnapshotSource::Identity> ZelmarVekDockSnapshotSource::resolvedHandoffIdentity() const {
    const auto tracked = handoffApplication_ ? handoffApplication_->application() : std::nullopt;
    return tracked && tracked->usesInstalledLookup ? identityAt(tracked->url) : std::nullopt;
}

// Run by the tracker when its application's URL changed, with the URL it had before. It tells the
// main executor only if the resolved identity differs, not for each change of URL.
Task<void> ZelmarVekDockSnapshotSource::handoffURLChanged(std::weak_ptr<ZelmarVekDockSnapshotSource> weak,
                                                          std::optional<Url> previous) {
    std::shared_ptr<ZelmarVekDockSnapshotSource> self = weak.lock();
    if (!self) {
        co_return;
    }
    // Has to come before the retain below, which drops the answer of a previous URL that is no
    // longer a candidate.
    const std::optional<Identity> before = self->identityAt(previous);
    self->retainBundleIdentifiersForCurrentURLs();
    if (self->resolvedHandoffIdentity() != before && self->identifiersDidChange_ && self->background_.mainExecutor) {
        Executor* main = self->background_.mainExecutor;
        std::function<void()> identifiersDidChange = self->identifiersDidChange_;
        self.reset();
        co_await callOnMain(main, std::move(identifiersDidChange));
    }
}

// Made on first use, so a source that never resolves Handoff has no tracker. Its clock holds the
// resolver and its callback holds the source weakly; a strong source in either would be a cycle,
// as the source owns the tracker.
DockHandoffApplicationTracker& ZelmarVekDockSnapshotSource::ensureHandoffApplication() {
    if (!handoffApplication_) {
        handoffApplication_ = std::make_shared<DockHandoffApplicationTracker>(
            background_.applicationDiscovery, queue_,
            [resolver = resolver_, now = background_.now] { return now ? now() : resolver->now(); },
            [weak = weak_from_this()](std::optional<Url> previous) -> Task<void> {
                return handoffURLChanged(weak, std::move(previous));
            });
        // `take` sets the context only on a tracker that exists, so a new one has to be given the
        // current session and demand here.
        handoffApplication_->setContext(sessionGeneration_, demand_.handoff);
    }
    return *handoffApplication_;
}

void ZelmarVekDockSnapshotSource::stopHandoffNameResolution() {
    if (handoffApplication_) {
        handoffApplication_->setContext(sessionGeneration_, demand_.handoff);
        handoffApplication_->stop();
    }
}

// Without re-deriving the URLs: the caller drops them all.
void ZelmarVekDockSnapshotSource::forgetHandoffApplication() {
    if (handoffApplication_) {
        handoffApplication_->clear();
    }
}

void ZelmarVekDockSnapshotSource::clearHandoffApplication() {
    // Runs for each snapshot without a Handoff item, so it does nothing when no application is
    // tracked; otherwise each would force a maintenance pass of the resolver.
    if (handoffApplication_ && handoffApplication_->application()) {
        handoffApplication_->clear();
        retainBundleIdentifiersForCurrentURLs();
    }
}

// The second step, for a snapshot with a Handoff item: tracks its application and fills in the
// bundle identifier and URL if known. The session must be the current one exactly, as the snapshot
// describes that session's Dock.
Task<ZelmarVekDockSnapshot>
ZelmarVekDockSnapshotSource::resolveHandoffApplication(std::shared_ptr<ZelmarVekDockSnapshotSource> source,
                                                       ZelmarVekDockSnapshot snapshot, std::uint64_t session) {
    co_await resumeOn(source->queue_);
    if (session != source->sessionGeneration_ || currentTaskIsCancelled()) {
        co_return ZelmarVekDockSnapshot::empty();
    }
    DockHandoffApplicationTracker& tracker = source->ensureHandoffApplication();
    // Handoff may have been switched off between the two steps, so the demand is tested again and
    // the item taken out of the snapshot.
    if (!source->demand_.handoff || !snapshot.handoffActivity) {
        source->clearHandoffApplication();
        snapshot.handoffActivity.reset();
        co_return snapshot;
    }
    HandoffActivityDescriptor& activity = *snapshot.handoffActivity;
    if (tracker.track(activity)) {
        source->retainBundleIdentifiersForCurrentURLs();
    }
    source->scheduleBundleIdentifierResolution();
    // An identifier the activity already has is kept. If none is resolved yet, the snapshot goes
    // back without one, and identifiersDidChange tells the caller when the answer arrives.
    if (!activity.applicationBundleIdentifier) {
        if (std::optional<Identity> identity = source->resolvedHandoffIdentity()) {
            activity.applicationBundleIdentifier = std::move(identity->first);
            activity.applicationBundleURL = std::move(identity->second);
        }
    }
    co_return snapshot;
}

// Goes to the same conditions_ whose reporter is handed to the accessibility reads.
void ZelmarVekDockSnapshotSource::reportUnexpectedCondition(const std::string& sentence) {
    conditions_.report(sentence);
}

} // namespace zelmar
