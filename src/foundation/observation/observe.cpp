#include "foundation/observation/observe.h"

#include "foundation/async/coalesced_pass.h"
#include "foundation/async/executors/main_thread.h"
#include "foundation/observation/observation_tracking.h"

#include <memory>
#include <utility>

namespace zelmar {
namespace {

// Shared between the handle and posted jobs; jobs hold it weakly, so a stopped observer's job
// finds nothing to run.
class RearmingState : public std::enable_shared_from_this<RearmingState> {
public:
    RearmingState(Executor& executor, std::function<void()> apply, std::function<void()> onChange, Rearm order)
        : executor_(executor), apply_(std::move(apply)), onChange_(std::move(onChange)), order_(order) {}

    // Reactions go through a pass on the clock instead of a job of their own each.
    void pace(Clock* clock) {
        pass_ = std::make_unique<CoalescedPass>(executor_, clock, [this] {
            // Kept while it reacts, whatever the reaction drops.
            const std::shared_ptr<RearmingState> self = shared_from_this();
            self->react();
        });
    }

    void arm() {
        // The tracking belongs to this state, so its handler can never outlive `this`.
        tracking_ = withObservationTracking(apply_, [this] { schedule(); });
    }

    void stop() {
        stopped_ = true;
        tracking_.cancel();
        if (pass_) {
            pass_->cancel();
        }
    }

    bool isActive() const { return !stopped_; }

private:
    void schedule() {
        if (pass_) {
            pass_->request();
            return;
        }
        executor_.post([weak = weak_from_this()] {
            if (std::shared_ptr<RearmingState> self = weak.lock())
                self->react();
        });
    }

    // `self` in the job keeps this state alive while `onChange_` runs, even if it drops the handle.
    void react() {
        ZELMAR_ASSERT_MAIN();
        if (stopped_)
            return;
        if (order_ == Rearm::beforeReaction) {
            arm();
            if (!stopped_)
                onChange_();
        } else {
            onChange_();
            if (!stopped_)
                arm();
        }
    }

    Executor& executor_;
    std::function<void()> apply_;
    std::function<void()> onChange_;
    Rearm order_;
    ObservationHandle tracking_;
    bool stopped_ = false;
    std::unique_ptr<CoalescedPass> pass_;
};

class RearmingObservation final : public detail::Observation {
public:
    explicit RearmingObservation(std::shared_ptr<RearmingState> state) : state_(std::move(state)) {}
    ~RearmingObservation() override { state_->stop(); }
    bool isActive() const override { return state_->isActive(); }

private:
    std::shared_ptr<RearmingState> state_;
};

} // namespace

ObservationHandle observe(Executor& executor, std::function<void()> apply, std::function<void()> onChange,
                          Rearm order) {
    ZELMAR_ASSERT_MAIN();
    auto state = std::make_shared<RearmingState>(executor, std::move(apply), std::move(onChange), order);
    state->arm();
    return ObservationHandle(std::make_unique<RearmingObservation>(std::move(state)));
}

ObservationHandle observePaced(Executor& executor, Clock* clock, std::function<void()> apply,
                               std::function<void()> onChange, Rearm order) {
    ZELMAR_ASSERT_MAIN();
    auto state = std::make_shared<RearmingState>(executor, std::move(apply), std::move(onChange), order);
    state->pace(clock);
    state->arm();
    return ObservationHandle(std::make_unique<RearmingObservation>(std::move(state)));
}

} // namespace zelmar
