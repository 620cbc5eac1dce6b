#pragma once

// ZelmarVekDockBundleAvailabilityObservation tells the Dock snapshot source which of its
// applications may have changed on disk (installed, removed, moved, replaced, metadata rewritten),
// so that it reads exactly those again.
// - `update` names every application to watch and the change handler; `stop` ends the observation
//   for good (later updates are ignored, queued work and batches do nothing). Both may be called
//   from any thread and return at once.
// - All work runs on the observation's serial queue: a rebuild pass plans the applications it
//   must (all of them after `update`), indexes their paths and keeps one event stream over the
//   fewest folders that see them all. A pass that an `update` or `stop` overtook stores nothing,
//   tells nobody and stops the stream it made.
// - The handler hears a non-empty set of requested applications, in a task of its own started
//   after the state lock is released; lost events report every planned application.
// - Queued work and the stream's handler hold the observation weakly: releasing it ends them all.
// - Inspection errors are logged once per application and error number.

#include "dock/mirror/availability/dock_bundle_event_stream.h"
#include "dock/mirror/availability/dock_bundle_watch_plans.h"

#include "foundation/async/executors/executor.h"
#include "foundation/async/task.h"
#include "foundation/url.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zelmar {

struct DockBundleUrlOrder {
    bool operator()(const Url& left, const Url& right) const { return left.absoluteString() < right.absoluteString(); }
};
using DockBundleUrls = std::set<Url, DockBundleUrlOrder>;
using DockBundlePlans = std::map<Url, DockBundleApplicationPlan, DockBundleUrlOrder>;

// Which applications each path concerns: `metadata` by a plan's metadata paths, `ancestors` by
// every metadata and directory path and each folder above it up to "/".
struct DockBundleEventIndex {
    DockBundleUrls allURLs;
    std::map<std::string, DockBundleUrls> metadata;
    std::map<std::string, DockBundleUrls> ancestors;

    static DockBundleEventIndex make(const DockBundlePlans& plans);
};

struct DockBundleEventClassification {
    DockBundleUrls changed;
    DockBundleUrls toInspect;
    DockBundleUrls eventPaths;
};

// Maps a batch to the applications it may have changed and those whose plans must be made again.
DockBundleEventClassification classifyDockBundleEvents(const DockBundleEventIndex& index,
                                                       const std::vector<platform::FileEvent>& events);

class ZelmarVekDockBundleAvailabilityObserving {
public:
    using ChangeHandler = std::function<Task<void>(DockBundleUrls changed)>;

    virtual ~ZelmarVekDockBundleAvailabilityObserving() = default;
    virtual void update(DockBundleUrls applications, ChangeHandler onChange) = 0;
    virtual void stop() = 0;
};

class ZelmarVekDockBundleAvailabilityObservation final
    : public ZelmarVekDockBundleAvailabilityObserving,
      public std::enable_shared_from_this<ZelmarVekDockBundleAvailabilityObservation> {
public:
    struct Configuration {
        // Serial; outlives the observation and every task it starts.
        Executor* queue = nullptr;
        DockBundleStreamFactory streamFactory;
        DockBundlePathQueries pathQueries;
        // The home folders, never watched themselves.
        std::vector<std::string> homeFolders;
        std::set<std::string> additionalBroadRootPaths;
        std::function<void(const Url&)> inspectApplication;
        std::function<void()> didBuildEventIndex;
        // The pass's pending changed applications and event paths, just before it commits.
        std::function<void(const DockBundleUrls&, const DockBundleUrls&)> beforeRebuildCommit;
    };

    static std::shared_ptr<ZelmarVekDockBundleAvailabilityObservation> create(Configuration configuration);
    ~ZelmarVekDockBundleAvailabilityObservation() override;
    ZelmarVekDockBundleAvailabilityObservation(const ZelmarVekDockBundleAvailabilityObservation&) = delete;
    ZelmarVekDockBundleAvailabilityObservation& operator=(const ZelmarVekDockBundleAvailabilityObservation&) = delete;

    void update(DockBundleUrls applications, ChangeHandler onChange) override;
    void stop() override;

private:
    struct Registration {
        std::uint64_t id = 0;
        std::set<std::string> roots;
        std::shared_ptr<ZelmarVekDockBundleStreamAccess> access;
    };

    struct State {
        std::uint64_t generation = 0;
        bool isCancelled = false;
        bool rebuildScheduled = false;
        bool refreshAllPlans = false;
        DockBundleUrls requestedURLs;
        DockBundlePlans plans;
        DockBundleEventIndex eventIndex;
        std::set<std::string> desiredRoots;
        DockBundleUrls pendingChangedURLs;
        DockBundleUrls pendingInspectURLs;
        DockBundleUrls pendingEventPaths;
        ChangeHandler onChange;
        std::optional<Registration> registration;
        std::map<std::string, int> errors;
    };

    struct PassOutcome;

    // Every requested application is planned without error and its folders are watched.
    static bool isWatchingAll(const State& state);

    explicit ZelmarVekDockBundleAvailabilityObservation(Configuration configuration);
    void scheduleRebuild();
    void rebuild();
    PassOutcome runPass(const State& snapshot);
    std::optional<Registration> registrationFor(const State& snapshot, const std::set<std::string>& roots,
                                                bool& streamStarted);
    void receiveEvents(std::uint64_t registration, std::vector<platform::FileEvent> events);
    void handleEvents(std::uint64_t registration, const std::vector<platform::FileEvent>& events);
    void startHandler(ChangeHandler handler, DockBundleUrls changed);

    Configuration configuration_;
    std::mutex mutex_;
    State state_;
    std::uint64_t lastRegistrationID_ = 0;
};

} // namespace zelmar
