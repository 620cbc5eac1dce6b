#pragma once

// CoalescedRefresh: the bookkeeping that turns a burst of events into few passes. Events mark a
// pass pending; at most one refresh task runs and takes the mark before each pass, so events that
// arrive during a pass cost exactly one more pass. Main thread only.
//
// - The generation counts stops: a task started in an earlier generation takes no mark and leaves
//   the current task alone.
// - `stop` cancels the task, forgets the mark and starts a new generation.

#include "foundation/async/spawn.h"

#include <cstdint>
#include <optional>

namespace zelmar {

class CoalescedRefresh {
public:
    // Marks a pass pending; true when no task runs, so that the caller starts one.
    bool request();
    void taskStarted(TaskHandle<void> task) { task_ = std::move(task); }
    // Takes the pending mark for one pass; false when there is none or `generation` has passed.
    bool takePending(std::uint64_t generation);
    // The task of `generation` ends.
    void taskFinished(std::uint64_t generation);
    void stop();

    std::uint64_t generation() const { return generation_; }
    bool isPending() const { return pending_; }
    bool hasTask() const { return task_.has_value(); }

private:
    std::optional<TaskHandle<void>> task_;
    bool pending_ = false;
    std::uint64_t generation_ = 0;
};

} // namespace zelmar
