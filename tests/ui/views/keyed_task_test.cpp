#include "ui/views/keyed_task.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/async/executors/manual_executor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace zelmar::ui {
namespace {

using namespace std::chrono_literals;

// A view-like owner whose task waits a second for its key and then records it, holding the owner
// weakly as view tasks do.
class Owner : public std::enable_shared_from_this<Owner> {
public:
    Owner(ManualExecutor& main, ManualClock& clock, std::vector<int>& log)
        : clock_(clock), log_(log),
          task_(main, [this](std::optional<int> key) { return settle(weak_from_this(), &clock_, key); }) {}

    KeyedTask<std::optional<int>>& task() { return task_; }
    int started = 0;

private:
    static Task<void> settle(std::weak_ptr<Owner> weak, ManualClock* clock, std::optional<int> key) {
        if (auto self = weak.lock()) {
            ++self->started;
        }
        if (!key) {
            co_return;
        }
        try {
            co_await sleepFor(*clock, 1s);
        } catch (const CancellationError&) {
            co_return;
        }
        if (auto self = weak.lock()) {
            self->log_.push_back(*key);
        }
    }

    ManualClock& clock_;
    std::vector<int>& log_;
    KeyedTask<std::optional<int>> task_;
};

class KeyedTaskTest : public ::testing::Test {
protected:
    void advance(Duration by) { clock.advance(by, main); }

    ManualExecutor main;
    ManualClock clock;
    std::vector<int> log;
    std::shared_ptr<Owner> owner = std::make_shared<Owner>(main, clock, log);
};

TEST_F(KeyedTaskTest, RunsForTheFirstKeyAndRestartsOnlyWhenTheKeyChanges) {
    owner->task().update(1);
    EXPECT_EQ(owner->started, 0) << "never run inline";
    main.runUntilIdle();
    EXPECT_EQ(owner->started, 1);
    const TaskHandle<void> first = owner->task().handle();
    owner->task().update(1);
    EXPECT_EQ(owner->task().handle(), first);

    owner->task().update(2);
    EXPECT_TRUE(first.isCancelled());
    advance(2s);
    EXPECT_EQ(log, std::vector<int>{2});
    EXPECT_EQ(owner->started, 2);

    // A finished task is not run again for the same key; an empty key is a key too.
    owner->task().update(2);
    owner->task().update(std::nullopt);
    advance(2s);
    EXPECT_EQ(owner->started, 3);
    EXPECT_EQ(log, std::vector<int>{2});
}

TEST_F(KeyedTaskTest, CancellingEndsTheTaskAndTheNextUpdateStartsAgain) {
    owner->task().update(5);
    main.runUntilIdle();
    owner->task().cancel();
    EXPECT_FALSE(owner->task().id());
    advance(2s);
    EXPECT_TRUE(log.empty());
    owner->task().update(5);
    advance(2s);
    EXPECT_EQ(log, std::vector<int>{5});
}

TEST_F(KeyedTaskTest, DestroyingTheViewWhileItsTaskSleepsCancelsIt) {
    owner->task().update(7);
    main.runUntilIdle();
    const TaskHandle<void> handle = owner->task().handle();
    owner.reset();
    EXPECT_TRUE(handle.isCancelled());
    advance(2s);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(handle.isFinished());
}

TEST_F(KeyedTaskTest, DestroyingTheViewBeforeItsTaskStartsDropsIt) {
    owner->task().update(8);
    owner.reset();
    advance(2s);
    EXPECT_TRUE(log.empty());
}

} // namespace
} // namespace zelmar::ui
