#include "foundation/async/coalesced_pass.h"

#include "foundation/async/executors/turn_share.h"

#include <chrono>
#include <utility>

namespace zelmar {

CoalescedPass::CoalescedPass(Executor& executor, Clock* clock, std::function<void()> pass, double restFactor)
    : executor_(executor), clock_(clock), pass_(std::move(pass)), restFactor_(restFactor),
      lifetime_(std::make_shared<CoalescedPass*>(this)) {}

CoalescedPass::~CoalescedPass() {
    cancel();
    // A run of this pass that destroyed it sees that it is gone.
    *lifetime_ = nullptr;
}

void CoalescedPass::request() {
    if (requested_) {
        return;
    }
    requested_ = true;
    // A request the pass itself makes is scheduled once the pass has ended and set the next rest.
    if (!running_) {
        schedule();
    }
}

void CoalescedPass::schedule() {
    const std::uint64_t generation = ++generation_;
    if (clock_ && nextAllowed_ && *nextAllowed_ > clock_->now()) {
        timer_ = clock_->schedule(*nextAllowed_, executor_, job(generation));
    } else {
        executor_.post(job(generation));
    }
}

void CoalescedPass::post() {
    executor_.post(job(++generation_));
}

Job CoalescedPass::job(std::uint64_t generation) {
    return [weak = std::weak_ptr<CoalescedPass*>(lifetime_), generation] {
        if (const auto self = weak.lock(); self && *self && (*self)->generation_ == generation && (*self)->requested_) {
            (*self)->runInTurn();
        }
    };
}

bool CoalescedPass::runNowIfRequested() {
    if (!requested_) {
        return false;
    }
    run();
    return true;
}

void CoalescedPass::cancel() {
    requested_ = false;
    ++generation_;
    timer_.cancel();
}

void CoalescedPass::runInTurn() {
    if (TurnShare* share = executor_.turnShare(); share && share->defers(waits_)) {
        // This turn has done its share of what can wait: the next one runs the pass.
        post();
        return;
    }
    run();
}

void CoalescedPass::run() {
    requested_ = false;
    ++generation_;
    timer_.cancel();
    ++runCount_;
    const Instant started = clock_ ? clock_->now() : Instant{};
    const std::shared_ptr<CoalescedPass*> alive = lifetime_;
    running_ = true;
    // A copy runs: the pass may destroy this, and its own closure with it.
    const std::function<void()> pass = pass_;
    pass();
    // The pass may have let go of its owner, and with it of this.
    if (*alive == nullptr) {
        return;
    }
    running_ = false;
    if (clock_) {
        const Instant ended = clock_->now();
        nextAllowed_ = ended + std::chrono::duration_cast<Duration>((ended - started) * restFactor_);
    }
    if (requested_) {
        schedule();
    }
}

} // namespace zelmar
