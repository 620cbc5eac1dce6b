#pragma once

// ObservedLayoutRefresh: runs the palette layout refresh under observation tracking, so that the
// first change of anything a refresh read schedules one re-run, and one change costs one refresh.
//
// - Nothing is tracked before `markStarted`; until then a refresh runs untracked.
// - At most one tracking is armed. Its change notice is handed to `scheduleChange` and re-arms
//   (refreshing) when it arrives, unless the refresh is paused by then; a paused refresh arms
//   nothing until it is asked to refresh again.
// - `abandon` drops the armed tracking and its notice if already queued (a generation number
//   tells the notices apart), then refreshes under a new tracking.
// - Notices hold the part weakly and do nothing once it is gone.
// Main thread only.

#include "foundation/observation/observation_handle.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace zelmar {

class ObservedLayoutRefresh : public std::enable_shared_from_this<ObservedLayoutRefresh> {
public:
    struct Services {
        // The layout refresh itself; the tracked one reads what it depends on.
        std::function<void(bool animated)> refreshLayout;
        // While true (the displays are unsettled), no tracking is armed.
        std::function<bool()> isPaused;
        // Hands a change notice to the main executor.
        std::function<void(std::function<void()>)> scheduleChange;
    };

    static std::shared_ptr<ObservedLayoutRefresh> create(Services services);
    ObservedLayoutRefresh(const ObservedLayoutRefresh&) = delete;
    ObservedLayoutRefresh& operator=(const ObservedLayoutRefresh&) = delete;

    // Tracking may begin; false when it already had.
    bool markStarted();
    // Arms a tracked refresh when started, not armed and not paused.
    void armIfIdle(bool animated);
    // A refresh: tracked when started and nothing is armed yet (none while paused), else untracked.
    void refresh(bool animated);
    void abandon();

    bool hasStarted() const { return hasStarted_; }
    bool isArmed() const { return isArmed_; }

private:
    explicit ObservedLayoutRefresh(Services services) : services_(std::move(services)) {}
    void arm(bool animated);

    Services services_;
    bool hasStarted_ = false;
    bool isArmed_ = false;
    std::uint64_t generation_ = 0;
    ObservationHandle observation_;
};

} // namespace zelmar
