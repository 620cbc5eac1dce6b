#pragma once

// DockHandoffApplicationTracker: the application behind the Dock's Handoff item, for the snapshot
// source. An item named with a bundle identifier carries its application's URL; one named only by
// title is looked up among the installed applications through the discovery, by one name task at
// a time. A found (or not found) answer holds for kRevalidationInterval seconds; a deferred one
// waits until the discovery reports that the application folders settled.
// - Generations stamp each record, each name task and each observation of the discovery, so an
//   answer to an older question is never applied after the record changed.
// - Lives on the snapshot source's queue; its tasks run there and hold it weakly. `urlDidChange`
//   is awaited there whenever the looked-up URL changed, with the URL it had before.

#include "dock/mirror/handoff/zelmar_vek_handoff_application_discovery.h"

#include "model/palettes/cells/handoff_activity_descriptor.h"

#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/async/task.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zelmar {

class DockHandoffApplicationTracker : public std::enable_shared_from_this<DockHandoffApplicationTracker> {
public:
    static constexpr double kRevalidationInterval = 30;

    struct Record {
        std::string name;
        bool usesInstalledLookup = false;
        std::optional<Url> url;
        std::optional<double> revalidationDeadline;
        bool isWaitingForDiscovery = false;

        bool operator==(const Record&) const = default;
    };

    DockHandoffApplicationTracker(std::shared_ptr<ZelmarVekHandoffApplicationDiscovery> discovery, Executor& queue,
                                  std::function<double()> now,
                                  std::function<Task<void>(std::optional<Url>)> urlDidChange)
        : discovery_(std::move(discovery)), queue_(queue), now_(std::move(now)),
          urlDidChange_(std::move(urlDidChange)) {}
    ~DockHandoffApplicationTracker();
    DockHandoffApplicationTracker(const DockHandoffApplicationTracker&) = delete;
    DockHandoffApplicationTracker& operator=(const DockHandoffApplicationTracker&) = delete;

    // The session and whether Handoff is demanded, as the source has them now.
    void setContext(std::uint64_t session, bool demandsHandoff);
    // Follows the activity of a snapshot; true when it names another application (a new record)
    // or gave the tracked one another URL.
    bool track(const HandoffActivityDescriptor& activity);
    // Forgets the application; true when there was one.
    bool clear();
    // Ends the name task and the observation of the discovery.
    void stop();
    void scheduleNameResolution();
    // A bundle change that may concern the installed applications: told to the discovery's quiet
    // period while the discovery's observation is this tracker's.
    void noteBundleChange(std::uint64_t session);
    const std::optional<Record>& application() const { return application_; }
    bool isObservingDiscovery() const { return observationIsActive_; }

private:
    static Task<void> resolveName(std::weak_ptr<DockHandoffApplicationTracker> weak, std::uint64_t task);
    static Task<void> discoveryChanged(std::weak_ptr<DockHandoffApplicationTracker> weak, Executor* queue,
                                       std::uint64_t session, std::uint64_t observation);
    static ZelmarVekHandoffApplicationDiscovery::ChangeHandler
    discoveryChangeHandler(std::weak_ptr<DockHandoffApplicationTracker> weak, Executor* queue, std::uint64_t session,
                           std::uint64_t observation);
    void finish(std::uint64_t task);
    bool isDue() const;

    std::shared_ptr<ZelmarVekHandoffApplicationDiscovery> discovery_;
    Executor& queue_;
    std::function<double()> now_;
    std::function<Task<void>(std::optional<Url>)> urlDidChange_;
    std::uint64_t session_ = 0;
    bool demandsHandoff_ = false;
    std::optional<Record> application_;
    std::uint64_t applicationGeneration_ = 0;
    TaskHandle<void> nameTask_;
    std::uint64_t nameGeneration_ = 0;
    std::uint64_t discoveryRevision_ = 0;
    std::uint64_t observationGeneration_ = 0;
    bool observationIsActive_ = false;
};

} // namespace zelmar
