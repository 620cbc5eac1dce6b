#pragma once

// CoalescedPass: one pass over everything of a kind (every palette, every window) that many small
// changes ask for, one change at a time.
//
// - `request` schedules one run of the pass on the executor; requests made before it runs join it.
//   The pass never runs inline.
// - A run keeps the next one waiting in proportion to its own length: never sooner than
//   `restFactor` times its duration after it ended (on the clock, when one is given). A pass over a
//   few palettes comes on the next turn, as a posted job would; one over a thousand palettes,
//   asked for by each palette's change in turn, comes less often, so that such passes take at most
//   1 / (1 + restFactor) of the thread's time and their count falls as each grows. The work they
//   do across a start then grows with the start, not with the product of its changes and its size.
// - A run that comes when its executor's turn share is spent (TurnShare) waits for the next turn,
//   for at most the share's most turns in a row.
// - `runNowIfRequested` runs a requested pass at once, for a caller that needs its outcome now.
// - A request made while the pass runs schedules the next run once this one has ended.
// - Destroying it, or `cancel`, drops a scheduled run. The executor and the clock outlive it.
// Confined to the executor's thread.

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/executors/turn_share.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace zelmar {

class CoalescedPass {
public:
    static constexpr double kDefaultRestFactor = 4;

    CoalescedPass(Executor& executor, Clock* clock, std::function<void()> pass, double restFactor = kDefaultRestFactor);
    ~CoalescedPass();
    CoalescedPass(const CoalescedPass&) = delete;
    CoalescedPass& operator=(const CoalescedPass&) = delete;

    void request();
    // Runs the pass now when one is requested; answers whether it ran.
    bool runNowIfRequested();
    void cancel();

    bool isRequested() const { return requested_; }
    // How many times the pass has run.
    std::uint64_t runCount() const { return runCount_; }

private:
    void schedule();
    // Posts the requested run to the next turn.
    void post();
    Job job(std::uint64_t generation);
    void runInTurn();
    void run();

    Executor& executor_;
    Clock* clock_;
    std::function<void()> pass_;
    double restFactor_;
    bool requested_ = false;
    bool running_ = false;
    std::uint64_t runCount_ = 0;
    // Tells a posted run whether it is still the one scheduled.
    std::uint64_t generation_ = 0;
    std::optional<Instant> nextAllowed_;
    TurnShare::Waits waits_;
    Timer timer_;
    std::shared_ptr<CoalescedPass*> lifetime_;
};

} // namespace zelmar
