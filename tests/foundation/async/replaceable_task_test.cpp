/*
 * Checks a slot that holds one task for its owner: starting another cancels the one before, and
 * destroying the owner cancels what is pending. The model's refreshes wait on a manual clock or on
 * a parked continuation, and on waking they ask whether they are still current before they write a
 * result. The tests move the clock and the executor by hand, so no real time has to pass.
 */
#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/async/continuation.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/replaceable_task.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmar {
namespace {

using namespace std::chrono_literals;

// An owner with one refresh purpose, in the shape models use: the task holds the owner weakly and
// ends silently when it was cancelled, replaced, or the owner is gone.
class Model : public std::enable_shared_from_this<Model> {
public:
    Model(ManualExecutor& main, ManualClock& clock) : main_(main), clock_(clock) {}

    void refreshAfter(Duration delay, std::string label) {
        // The weak pointer is usable only if a shared_ptr owns the model, which is why the fixture
        // creates it with make_shared.
        refresh_.start(main_, delayedRefresh(weak_from_this(), &clock_, delay, std::move(label)));
    }
    void refreshWhenSignalled(std::string label) {
        refresh_.start(main_, signalledRefresh(weak_from_this(), std::move(label)));
    }
    // Empties the slot before resuming, so a continuation is resumed only once. One must be
    // parked: run the executor up to the task's wait before calling this.
    void signal() { std::exchange(signal_, std::nullopt)->resume(); }

    const ReplaceableTask& refresh() const { return refresh_; }
    std::vector<std::string> refreshed;

private:
    // Static, with its parameters held in the coroutine frame, so the task has no this to dangle
    // once the model is gone. The clock comes as its own pointer for the same reason.
    static Task<void> delayedRefresh(std::weak_ptr<Model> weak, ManualClock* clock, Duration delay, std::string label) {
        try {
            co_await sleepFor(*clock, delay);
        } catch (const CancellationError&) {
            co_return;
        }
        // Locking keeps the model alive during the write. The check for being current turns away a
        // task that was replaced but woke up without an exception.
        if (auto self = weak.lock(); self && self->refresh_.isCurrent()) {
            self->refreshed.push_back(label);
        }
    }

    static Task<void> signalledRefresh(std::weak_ptr<Model> weak, std::string label) {
        const auto park = [weak](Continuation<void> continuation) {
            if (auto self = weak.lock()) {
                self->signal_ = continuation;
            }
        };
        co_await withCheckedContinuation<void>(park);
        if (auto self = weak.lock(); self && self->refresh_.isCurrent()) {
            self->refreshed.push_back(label);
        }
    }

    ManualExecutor& main_;
    ManualClock& clock_;
    ReplaceableTask refresh_;
    std::optional<Continuation<void>> signal_;
};

class ReplaceableTaskTest : public ::testing::Test {
protected:
    // The executor and clock are declared before model_ and so destroyed after it, which keeps the
    // references inside the model valid.
    ManualExecutor main_;
    ManualClock clock_;
    std::shared_ptr<Model> model_ = std::make_shared<Model>(main_, clock_);
};

TEST_F(ReplaceableTaskTest, StartingANewTaskCancelsItsPredecessor) {
    model_->refreshAfter(5s, "first");
    const TaskHandle<void> first = model_->refresh().handle();
    // Lets the first task get under way, well short of its 5s.
    clock_.advance(1s, main_);
    model_->refreshAfter(5s, "second");
    EXPECT_TRUE(first.isCancelled());
    EXPECT_TRUE(model_->refresh().isActive());

    // Ten seconds pass both deadlines, so a first task that was still sleeping would have written
    // its entry by now.
    clock_.advance(10s, main_);
    EXPECT_TRUE(first.isFinished());
    EXPECT_EQ(model_->refreshed, std::vector<std::string>{"second"});
    EXPECT_FALSE(model_->refresh().isActive());
}

TEST_F(ReplaceableTaskTest, ReplacedTaskWokenLaterEndsSilently) {
    model_->refreshWhenSignalled("stale");
    main_.runUntilIdle();
    model_->refreshAfter(1s, "fresh");
    // The stale task waits on something cancellation does not interrupt; it wakes afterwards.
    model_->signal();
    // Runs the woken stale task and the 1s refresh. The stale wait ended normally, so only the
    // check for being current keeps its entry out.
    clock_.advance(1s, main_);
    EXPECT_EQ(model_->refreshed, std::vector<std::string>{"fresh"});
}

TEST_F(ReplaceableTaskTest, OwnerDyingWithAPendingTaskCancelsIt) {
    model_->refreshAfter(5s, "never");
    // Brings the task to its sleep, so a timer is pending when the owner goes.
    main_.runUntilIdle();
    const TaskHandle<void> pending = model_->refresh().handle();
    std::weak_ptr<Model> watch = model_;
    model_.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(pending.isCancelled());
    clock_.advance(10s, main_);
    EXPECT_TRUE(pending.isFinished());
    // The cancelled sleep has taken its timer off the clock.
    EXPECT_EQ(clock_.pendingTimerCount(), 0u);
}

TEST_F(ReplaceableTaskTest, IsCurrentIsFalseOutsideTheTask) {
    model_->refreshAfter(5s, "x");
    // The slot does hold a task, but the question comes from the test body and not from inside
    // that task.
    EXPECT_FALSE(model_->refresh().isCurrent());
}

} // namespace
} // namespace zelmar
