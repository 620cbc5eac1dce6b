/*
 * Turns raw file events into the set of Dock applications to be read again. update and the event
 * stream both only mark work in the mutex-guarded state and post a rebuild to the serial queue,
 * with rebuildScheduled merging requests that arrive before it runs. A rebuild copies the state,
 * plans and starts streams without the lock, then takes it again and commits only if the
 * generation is unchanged. Committed plans produce the index through which later batches are
 * classified, and these feed the next rebuild. The handler is started last, outside the lock.
 */
#include "dock/mirror/availability/zelmar_vek_dock_bundle_availability_observation.h"

#include "foundation/async/spawn.h"
#include "foundation/logging/loggers.h"
#include "foundation/logging/signposter.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace zelmar {
namespace {

namespace Flag = platform::FileEventFlag;

const Signposter kSignposter(Loggers::dock);
constexpr std::string_view kRefreshInterval = "Dock bundle refresh";

// After one of these flags the batch no longer tells which paths changed, so the event's own path
// is not used to narrow the applications.
constexpr std::uint32_t kLostEvents = Flag::userDropped | Flag::kernelDropped | Flag::idsWrapped;
// A structural change (creation, removal, renaming, a mount, a rescan) can move a whole subtree.
constexpr std::uint32_t kStructural = Flag::mustScanSubDirs | Flag::mount | Flag::unmount | Flag::created |
                                      Flag::removed | Flag::renamed | Flag::isSymlink;
// Attribute changes can affect whether an application is usable but leave the planned paths as
// they are, so they report applications without having them planned again.
constexpr std::uint32_t kAttributes = Flag::inodeMetaMod | Flag::changeOwner | Flag::xattrMod;

void insertAll(DockBundleUrls& into, const DockBundleUrls& from) {
    into.insert(from.begin(), from.end());
}

DockBundleUrls within(const DockBundleUrls& urls, const DockBundleUrls& allowed) {
    DockBundleUrls kept;
    std::ranges::copy_if(urls, std::inserter(kept, kept.end()), [&](const Url& url) { return allowed.contains(url); });
    return kept;
}

void removeAll(DockBundleUrls& from, const DockBundleUrls& taken) {
    for (const Url& url : taken) {
        from.erase(url);
    }
}

// The pointer leads into the table itself, so it holds only while the table is alive and that
// entry remains; null means no application is concerned by the path.
const DockBundleUrls* lookup(const std::map<std::string, DockBundleUrls>& table, const std::string& path) {
    const auto found = table.find(path);
    return found == table.end() ? nullptr : &found->second;
}

} // namespace

// Each path is entered under itself and every folder above it, so an event on a high folder finds
// all applications below with one lookup. For the path "/Applications/A.app/Contents" the
// ancestors keys are that path, "/Applications/A.app", "/Applications" and "/".
DockBundleEventIndex DockBundleEventIndex::make(const DockBundlePlans& plans) {
    DockBundleEventIndex index;
    for (const auto& [application, plan] : plans) {
        index.allURLs.insert(application);
        for (const std::string& path : plan.metadataPaths) {
            index.metadata[path].insert(application);
        }
        for (const std::set<std::string>* paths : {&plan.metadataPaths, &plan.directoryPaths}) {
            for (const std::string& path : *paths) {
                Url current = Url::fileURL(path);
                while (true) {
                    const std::string currentPath = current.path();
                    index.ancestors[currentPath].insert(application);
                    const Url parent = current.deletingLastPathComponent();
                    // The second test ends the climb for a path whose parent is itself without
                    // being "/"; without it the loop would not end.
                    if (currentPath == "/" || parent.path() == currentPath) {
                        break;
                    }
                    current = parent;
                }
            }
        }
    }
    return index;
}

// Content changes count only on an exact metadata path; structural and attribute changes count
// also on any folder above a planned path. With the metadata path
// "/Applications/A.app/Contents/Info.plist", a rename of "/Applications/A.app" gives changed and
// toInspect, an extended attribute change there gives changed only, and a plain write to the plist
// gives changed only.
DockBundleEventClassification classifyDockBundleEvents(const DockBundleEventIndex& index,
                                                       const std::vector<platform::FileEvent>& events) {
    DockBundleEventClassification result;
    for (const platform::FileEvent& event : events) {
        if ((event.flags & kLostEvents) != 0) {
            insertAll(result.changed, index.allURLs);
            insertAll(result.toInspect, index.allURLs);
            result.eventPaths.insert(Url::fileURL(event.path));
            continue;
        }
        // This flag marks the end of replayed history and describes no change on disk. It is
        // tested after the lost-event flags, so an event carrying both still reports everything.
        if ((event.flags & Flag::historyDone) != 0) {
            continue;
        }
        // The event path goes through the same Url conversion as the ancestors keys, since the
        // lookup compares strings exactly.
        const std::string path = Url::fileURL(event.path).path();
        DockBundleUrls candidates;
        if (const DockBundleUrls* metadata = lookup(index.metadata, path)) {
            candidates = *metadata;
        }
        const DockBundleUrls* ancestors = lookup(index.ancestors, path);
        // Flags of zero say nothing about the kind of change, so such an event is handled like a
        // structural one and the plans are made again.
        if (ancestors && (event.flags == 0 || (event.flags & kStructural) != 0)) {
            insertAll(candidates, *ancestors);
            insertAll(result.toInspect, *ancestors);
        } else if (ancestors && (event.flags & kAttributes) != 0) {
            insertAll(candidates, *ancestors);
        }
        if (!candidates.empty()) {
            insertAll(result.changed, candidates);
            result.eventPaths.insert(Url::fileURL(event.path));
        }
    }
    return result;
}

// Everything one pass computed from its snapshot, held apart from the shared state so that it can
// be stored as a whole or dropped as a whole.
struct ZelmarVekDockBundleAvailabilityObservation::PassOutcome {
    DockBundlePlans plans;
    DockBundleEventIndex eventIndex;
    std::set<std::string> desiredRoots;
    std::optional<Registration> registration;
    std::map<std::string, int> errors;
    // True only when this pass made the stream in registration. It then has to stop that stream
    // itself if it does not commit, whereas a stream carried over from the snapshot is not its to
    // stop.
    bool streamStarted = false;
    long inspected = 0;
};

std::shared_ptr<ZelmarVekDockBundleAvailabilityObservation>
ZelmarVekDockBundleAvailabilityObservation::create(Configuration configuration) {
    assert(configuration.queue != nullptr);
    // The constructor is private, which rules out make_shared. A shared_ptr must own the object,
    // because queued work and the stream handler rely on weak_from_this.
    return std::shared_ptr<ZelmarVekDockBundleAvailabilityObservation>(
        new ZelmarVekDockBundleAvailabilityObservation(std::move(configuration)));
}

ZelmarVekDockBundleAvailabilityObservation::ZelmarVekDockBundleAvailabilityObservation(Configuration configuration)
    : configuration_(std::move(configuration)) {}

ZelmarVekDockBundleAvailabilityObservation::~ZelmarVekDockBundleAvailabilityObservation() {
    stop();
}

bool ZelmarVekDockBundleAvailabilityObservation::isWatchingAll(const State& state) {
    return !state.refreshAllPlans && state.errors.empty() && (state.registration || state.requestedURLs.empty());
}

void ZelmarVekDockBundleAvailabilityObservation::update(DockBundleUrls applications, ChangeHandler onChange) {
    {
        const std::lock_guard lock(mutex_);
        if (state_.isCancelled) {
            return;
        }
        // The Dock is read again every few seconds, most often showing the same applications: their
        // stream already reports what changes on disk, so they are not walked again. Only a set whose
        // last pass failed to plan or watch everything is tried again.
        if (applications == state_.requestedURLs && (state_.rebuildScheduled || isWatchingAll(state_))) {
            state_.onChange = std::move(onChange);
            return;
        }
        ++state_.generation;
        // Changes noted but not yet reported survive for applications that are still requested;
        // those of dropped applications go, so the handler does not hear of them.
        state_.pendingChangedURLs = within(state_.pendingChangedURLs, applications);
        state_.pendingInspectURLs = within(state_.pendingInspectURLs, applications);
        state_.requestedURLs = std::move(applications);
        state_.refreshAllPlans = true;
        state_.onChange = std::move(onChange);
        // The queued pass reads the state when it starts, so it sees this request too. Several
        // updates before it runs cost one pass.
        if (state_.rebuildScheduled) {
            return;
        }
        state_.rebuildScheduled = true;
    }
    scheduleRebuild();
}

void ZelmarVekDockBundleAvailabilityObservation::stop() {
    std::optional<Registration> taken;
    {
        const std::lock_guard lock(mutex_);
        taken = std::move(state_.registration);
        // The count is carried over the reset and raised, so a pass that took its snapshot earlier
        // cannot match the new state and will not commit.
        const std::uint64_t generation = state_.generation + 1;
        state_ = State{};
        state_.generation = generation;
        state_.isCancelled = true;
    }
    if (taken) {
        // The closure holds the stream access and not the observation, because stop also runs from
        // the destructor, when the object will be gone before the queue gets to it.
        configuration_.queue->post([access = std::move(taken->access)] { access->stop(); });
    }
}

void ZelmarVekDockBundleAvailabilityObservation::scheduleRebuild() {
    configuration_.queue->post([weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            self->rebuild();
        }
    });
}

// Runs one pass in three steps: copy the state under the lock, work on the copy without it, then
// lock again to commit. update and stop therefore never wait for file-system queries.
void ZelmarVekDockBundleAvailabilityObservation::rebuild() {
    assert(configuration_.queue->isCurrent());
    State snapshot;
    {
        const std::lock_guard lock(mutex_);
        if (state_.isCancelled) {
            return;
        }
        // Cleared before the work starts, so an update made during the pass posts a further one
        // instead of counting on this one, which has already taken its copy.
        state_.rebuildScheduled = false;
        snapshot = state_;
    }
    const SignpostIntervalState interval =
        kSignposter.beginInterval(kRefreshInterval, "full_refresh=%{bool,public}d requested=%{public}ld",
                                  snapshot.refreshAllPlans, static_cast<long>(snapshot.requestedURLs.size()));
    PassOutcome outcome = runPass(snapshot);
    // Called without the lock and before the generation check, so an update or stop made inside
    // the hook keeps this pass from committing.
    if (configuration_.beforeRebuildCommit) {
        configuration_.beforeRebuildCommit(snapshot.pendingChangedURLs, snapshot.pendingEventPaths);
    }

    bool committed = false;
    ChangeHandler handler;
    {
        const std::lock_guard lock(mutex_);
        if (!state_.isCancelled && state_.generation == snapshot.generation) {
            state_.registration = outcome.registration;
            state_.plans = outcome.plans;
            state_.eventIndex = outcome.eventIndex;
            state_.desiredRoots = outcome.desiredRoots;
            state_.errors = outcome.errors;
            state_.refreshAllPlans = false;
            // Only what the snapshot held is taken away, and only on commit. A pass that was
            // overtaken leaves the pending sets for its successor.
            removeAll(state_.pendingChangedURLs, snapshot.pendingChangedURLs);
            removeAll(state_.pendingInspectURLs, snapshot.pendingInspectURLs);
            removeAll(state_.pendingEventPaths, snapshot.pendingEventPaths);
            // Read from the live state and not from the snapshot, because an update with the same
            // applications may have replaced it during the pass.
            handler = state_.onChange;
            committed = true;
        }
    }
    if (!committed) {
        if (outcome.streamStarted) {
            outcome.registration->access->stop();
        }
    } else {
        const auto idOf = [](const std::optional<Registration>& registration) {
            return registration ? std::optional(registration->id) : std::nullopt;
        };
        // The new stream is already running when the old one is stopped, so there is no gap in
        // watching. This also ends the old stream when no roots are left and the new registration
        // is empty.
        if (snapshot.registration && idOf(outcome.registration) != idOf(snapshot.registration)) {
            snapshot.registration->access->stop();
        }
        for (const auto& [path, error] : outcome.errors) {
            const auto before = snapshot.errors.find(path);
            // Compared with the errors of the last commit: a path failing again with the same
            // number stays quiet, while a new path or a different number is logged.
            if (before == snapshot.errors.end() || before->second != error) {
                Loggers::dock.error("Could not inspect Dock bundle observation path %{public}s, errno %{public}d", path,
                                    error);
            }
        }
        DockBundleUrls changed = within(snapshot.pendingChangedURLs, snapshot.requestedURLs);
        // Changes made between planning and the start of the new stream may have gone unseen, so
        // every requested application is reported.
        if (outcome.streamStarted) {
            insertAll(changed, snapshot.requestedURLs);
        } else if (outcome.registration && outcome.registration->roots == outcome.desiredRoots) {
            // The running stream already covers the wanted folders, so only applications without
            // an earlier plan are added. If A is watched through "/Applications" and B is added
            // with the same root, no stream is made and B alone is reported, besides pending
            // changes.
            for (const Url& url : snapshot.requestedURLs) {
                if (!snapshot.plans.contains(url)) {
                    changed.insert(url);
                }
            }
        }
        // The lock is free here, so the handler may call update or stop, which take the same
        // non-recursive mutex.
        if (!changed.empty() && handler) {
            startHandler(std::move(handler), std::move(changed));
        }
    }
    kSignposter.endInterval(kRefreshInterval, interval,
                            "inspected=%{public}ld roots=%{public}ld stream_started=%{bool,public}d "
                            "committed=%{bool,public}d",
                            outcome.inspected, static_cast<long>(outcome.desiredRoots.size()), outcome.streamStarted,
                            committed);
}

// Works from the snapshot and reads no shared state, so it needs no lock. Plans of applications
// still requested are carried over, and the index and the roots are rebuilt only when their inputs
// differ.
ZelmarVekDockBundleAvailabilityObservation::PassOutcome
ZelmarVekDockBundleAvailabilityObservation::runPass(const State& snapshot) {
    PassOutcome outcome;
    for (const auto& [url, plan] : snapshot.plans) {
        if (snapshot.requestedURLs.contains(url)) {
            outcome.plans.emplace(url, plan);
        }
    }
    // The carried plans are a subset of the old ones, so a smaller count means an application was
    // dropped, and its paths and roots have to go as well.
    bool indexChanged = outcome.plans.size() < snapshot.plans.size();
    bool rootsChanged = indexChanged;

    DockBundleUrls toInspect;
    // After an update every application is planned again. A pass caused by events plans only those
    // without a plan and those whose events called for inspection.
    if (snapshot.refreshAllPlans) {
        toInspect = snapshot.requestedURLs;
    } else {
        for (const Url& url : snapshot.requestedURLs) {
            if (!snapshot.plans.contains(url)) {
                toInspect.insert(url);
            }
        }
        insertAll(toInspect, snapshot.pendingInspectURLs);
    }
    outcome.inspected = static_cast<long>(toInspect.size());
    if (!toInspect.empty()) {
        std::vector<std::string> broadPaths = configuration_.homeFolders;
        broadPaths.insert(broadPaths.end(), configuration_.additionalBroadRootPaths.begin(),
                          configuration_.additionalBroadRootPaths.end());
        DockBundleInspectionContext context(configuration_.pathQueries, broadPaths);
        for (const Url& url : toInspect) {
            if (configuration_.inspectApplication) {
                configuration_.inspectApplication(url);
            }
            DockBundleApplicationPlan plan = context.makePlan(url);
            const auto old = outcome.plans.find(url);
            if (old == outcome.plans.end()) {
                indexChanged = true;
                rootsChanged = true;
            } else {
                // The index depends on the path sets and the stream on the roots, so they are
                // compared separately. A plan that differs in its errors alone rebuilds neither.
                indexChanged = indexChanged || old->second.metadataPaths != plan.metadataPaths ||
                               old->second.directoryPaths != plan.directoryPaths;
                rootsChanged = rootsChanged || old->second.roots != plan.roots;
            }
            outcome.plans.insert_or_assign(url, std::move(plan));
        }
        outcome.errors = context.errors();
    }
    // Carried plans were not inspected by this context, so their recorded errors are added here;
    // otherwise a partial pass would make them look resolved.
    for (const auto& [url, plan] : outcome.plans) {
        for (const auto& [path, error] : plan.errors) {
            outcome.errors[path] = error;
        }
    }

    outcome.eventIndex = snapshot.eventIndex;
    if (indexChanged) {
        outcome.eventIndex = DockBundleEventIndex::make(outcome.plans);
        if (configuration_.didBuildEventIndex) {
            configuration_.didBuildEventIndex();
        }
    }
    outcome.desiredRoots = snapshot.desiredRoots;
    if (rootsChanged) {
        std::set<std::string> roots;
        for (const auto& [url, plan] : outcome.plans) {
            roots.insert(plan.roots.begin(), plan.roots.end());
        }
        // Folders inside another root are dropped: "/Applications" and "/Applications/Utilities"
        // leave just "/Applications".
        outcome.desiredRoots = minimalRoots(roots);
    }
    outcome.registration = registrationFor(snapshot, outcome.desiredRoots, outcome.streamStarted);
    return outcome;
}

// Chooses between no stream, the current one and a new one. It stops nothing itself; rebuild does
// that once it knows whether the pass committed.
std::optional<ZelmarVekDockBundleAvailabilityObservation::Registration>
ZelmarVekDockBundleAvailabilityObservation::registrationFor(const State& snapshot, const std::set<std::string>& roots,
                                                            bool& streamStarted) {
    if (roots.empty()) {
        return std::nullopt;
    }
    const auto& current = snapshot.registration;
    if (current && current->roots == roots) {
        return current;
    }
    // Reached when these roots were wanted at the last commit but no stream matches them, so an
    // earlier start failed. A pass caused by events does not try again; one with refreshAllPlans
    // or with different roots does.
    if (!snapshot.refreshAllPlans && roots == snapshot.desiredRoots) {
        return current;
    }
    // Touched only by passes on the serial queue, so it needs no lock. Numbers are not reused, so
    // a late batch of a replaced stream cannot pass for one of the current stream.
    const std::uint64_t id = ++lastRegistrationID_;
    auto access =
        configuration_.streamFactory(roots, [weak = weak_from_this(), id](std::vector<platform::FileEvent> events) {
            if (const auto self = weak.lock()) {
                self->receiveEvents(id, std::move(events));
            }
        });
    // With no new stream the current one, if there is one, is kept. streamStarted stays false, so
    // rebuild neither stops it nor reports every application on its account.
    if (!access) {
        return current;
    }
    streamStarted = true;
    return Registration{id, roots, std::move(access)};
}

// Posting puts the batch behind a running pass. Events that a new stream delivers before its pass
// commits are thus checked after the commit, when their registration number is known.
void ZelmarVekDockBundleAvailabilityObservation::receiveEvents(std::uint64_t registration,
                                                               std::vector<platform::FileEvent> events) {
    configuration_.queue->post([weak = weak_from_this(), registration, events = std::move(events)] {
        if (const auto self = weak.lock()) {
            self->handleEvents(registration, events);
        }
    });
}

// Copies the index under the lock, classifies without it, then locks again to record the result
// and ask for a pass.
void ZelmarVekDockBundleAvailabilityObservation::handleEvents(std::uint64_t registration,
                                                              const std::vector<platform::FileEvent>& events) {
    assert(configuration_.queue->isCurrent());
    DockBundleEventIndex index;
    {
        const std::lock_guard lock(mutex_);
        if (state_.isCancelled || !state_.registration || state_.registration->id != registration) {
            return;
        }
        index = state_.eventIndex;
    }
    std::uint32_t flags = 0;
    for (const platform::FileEvent& event : events) {
        flags |= event.flags;
    }
    if ((flags & (Flag::userDropped | Flag::kernelDropped)) != 0) {
        Loggers::dock.error("Dock bundle event stream dropped events, flags %{public}u. Revalidating all subscribed "
                            "applications",
                            flags);
    }
    if ((flags & Flag::idsWrapped) != 0) {
        Loggers::dock.notice("Dock bundle event identifiers wrapped. Revalidating all subscribed applications");
    }
    const DockBundleEventClassification classified = classifyDockBundleEvents(index, events);
    if (classified.changed.empty()) {
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        // Checked again because stop may have run on another thread during the classification. An
        // update may also have narrowed the request, so the results are cut to the current
        // applications below.
        if (state_.isCancelled || !state_.registration || state_.registration->id != registration) {
            return;
        }
        const DockBundleUrls changed = within(classified.changed, state_.requestedURLs);
        if (changed.empty()) {
            return;
        }
        insertAll(state_.pendingChangedURLs, changed);
        insertAll(state_.pendingInspectURLs, within(classified.toInspect, state_.requestedURLs));
        insertAll(state_.pendingEventPaths, classified.eventPaths);
        // A pass already queued has not taken its snapshot yet, so it will find these additions.
        if (state_.rebuildScheduled) {
            return;
        }
        state_.rebuildScheduled = true;
    }
    scheduleRebuild();
}

void ZelmarVekDockBundleAvailabilityObservation::startHandler(ChangeHandler handler, DockBundleUrls changed) {
    spawn(*configuration_.queue, handler(std::move(changed)));
}

} // namespace zelmar
