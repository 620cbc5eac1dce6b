/*
 * Checks a run loop in two settings: driven by hand on the test's own thread, and running on a
 * thread of its own. In the first, a test queues jobs, sources and timers under modes, sees to it
 * that the loop will stop or has nothing to do, calls run and reads the log for what ran and in
 * which order. In the second, work is posted from the test thread, and promises and futures tell
 * when it has run, so plain vectors are read only after the writing is over.
 */
#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/run_loop.h"
#include "foundation/async/executors/run_loop_thread.h"
#include "foundation/async/spawn.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace zelmar {
namespace {

using namespace std::chrono_literals;

// A loop driven on the test's own thread, so the order of everything is exact.
class RunLoopTest : public ::testing::Test {
protected:
    // The destructor's body runs before the members are destroyed, so the loop is invalidated
    // while log_, which queued jobs reach through this, still exists.
    ~RunLoopTest() override { loop_->invalidate(); }

    Job note(std::string entry) {
        return [this, entry] { log_.push_back(entry); };
    }
    // Queued last in a mode, it ends the run only after the jobs queued before it in that mode.
    Job stop() {
        return [this] { loop_->stop(); };
    }

    std::shared_ptr<RunLoop> loop_ = RunLoop::create("test loop");
    // Its callback does nothing. What counts is its presence: a mode with a source has something
    // to wait for, so a run in it does not finish at once.
    std::shared_ptr<RunLoopSource> keepAlive_ = RunLoopSource::create([] {});
    std::vector<std::string> log_;
};

TEST_F(RunLoopTest, BlocksRunInOrderOnlyInTheirModes) {
    loop_->perform(note("default"), RunLoopMode::defaultMode);
    loop_->perform(note("common"));
    loop_->perform(note("tracking"), RunLoopMode::eventTracking);
    loop_->perform(stop(), RunLoopMode::eventTracking);
    // "default" was queued first, yet this run passes over it. A job queued without a mode runs in
    // tracking too, so "common" comes before "tracking".
    EXPECT_EQ(loop_->run(RunLoopMode::eventTracking), RunLoopResult::stopped);
    EXPECT_EQ(log_, (std::vector<std::string>{"common", "tracking"}));

    loop_->perform(stop(), RunLoopMode::defaultMode);
    // The job passed over earlier is still queued and runs ahead of this stop.
    EXPECT_EQ(loop_->run(RunLoopMode::defaultMode), RunLoopResult::stopped);
    EXPECT_EQ(log_, (std::vector<std::string>{"common", "tracking", "default"}));
}

TEST_F(RunLoopTest, NestedTrackingRunHoldsBackDefaultOnlyWork) {
    // With the source in the common modes, neither the outer nor the nested run ends for lack of
    // work; each goes on until its stop job.
    loop_->addSource(keepAlive_, RunLoopModes::common());
    loop_->perform([this] {
        // The nested run takes "common" and the stop, but leaves this job in the queue until the
        // outer run in the default mode carries on.
        loop_->perform(note("default-only"), RunLoopMode::defaultMode);
        loop_->perform(note("common"));
        loop_->perform(stop(), RunLoopMode::eventTracking);
        log_.push_back(loop_->currentMode() == RunLoopMode::defaultMode ? "outer in default" : "outer elsewhere");
        loop_->run(RunLoopMode::eventTracking);
        log_.push_back("tracking ended");
        // Queued behind "default-only", so that job still runs before the outer run ends.
        loop_->perform(stop(), RunLoopMode::defaultMode);
    });
    loop_->run(RunLoopMode::defaultMode);
    EXPECT_EQ(log_, (std::vector<std::string>{"outer in default", "common", "tracking ended", "default-only"}));
}

TEST_F(RunLoopTest, RunWithNothingToDoInItsModeFinishesAtOnce) {
    EXPECT_EQ(loop_->run(), RunLoopResult::finished);
    loop_->addSource(keepAlive_, RunLoopMode::eventTracking);
    // The source belongs to tracking only, so the default mode still has nothing to wait for.
    EXPECT_EQ(loop_->run(RunLoopMode::defaultMode), RunLoopResult::finished);
}

TEST_F(RunLoopTest, StopBeforeARunEndsTheNextRun) {
    loop_->addSource(keepAlive_);
    // The stop is remembered until a run begins. Without that, the source would keep the run
    // waiting with nothing to wake it.
    loop_->stop();
    EXPECT_EQ(loop_->run(), RunLoopResult::stopped);
}

TEST_F(RunLoopTest, SignalledSourcesArePerformedOnceAndInvalidOnesNever) {
    auto source = RunLoopSource::create([this] { log_.push_back("source"); });
    auto invalid = RunLoopSource::create([this] { log_.push_back("invalid"); });
    loop_->addSource(source);
    loop_->addSource(invalid);
    source->signal();
    // A second signal before the loop gets to the source merges with the first: one call, not two.
    source->signal();
    invalid->signal();
    // Invalidated after its signal, the source is still not performed.
    invalid->invalidate();
    loop_->perform(stop());
    loop_->run();
    // A second run shows that no leftover signal is performed later.
    loop_->perform(stop());
    loop_->run();
    EXPECT_EQ(log_, std::vector<std::string>{"source"});
}

TEST_F(RunLoopTest, TimersFireInTheirModesWhenTheClockReachesThem) {
    ManualClock clock;
    auto timer = loop_->addTimer(clock, clock.now() + 1s, note("timer"), RunLoopMode::eventTracking);
    auto cancelled = loop_->addTimer(clock, clock.now() + 1s, note("cancelled"));
    cancelled.cancel();
    // The clock lands exactly on the deadline, which is enough to make the timer due.
    clock.advance(1s);
    // This run passes over the due timer because of its mode; it stays due for the tracking run
    // below.
    loop_->perform(stop(), RunLoopMode::defaultMode);
    loop_->run(RunLoopMode::defaultMode);
    EXPECT_TRUE(log_.empty());
    loop_->perform(stop(), RunLoopMode::eventTracking);
    loop_->run(RunLoopMode::eventTracking);
    EXPECT_EQ(log_, std::vector<std::string>{"timer"});
}

TEST(RunLoopThread, RunsPostedWorkInOrderOnItsThread) {
    RunLoopThread thread("Zelmar Test Loop");
    std::vector<int> order;
    std::promise<bool> done;
    for (int i = 0; i < 3; ++i) {
        thread.post([&order, i] { order.push_back(i); });
    }
    // Posted last, so once its promise is set the three pushes are over and the test thread can
    // read order.
    thread.post([&] { done.set_value(thread.isCurrent()); });
    EXPECT_TRUE(done.get_future().get());
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(thread.isCurrent());
}

TEST(RunLoopThread, CommandsQueuedBeforeTheBodyRunsItsLoopWaitForIt) {
    std::promise<void> go;
    std::shared_future<void> goSignal = go.get_future().share();
    std::vector<std::string> log;
    std::promise<void> commandsDone;
    RunLoopThread thread("Zelmar Test Body", [&, goSignal](RunLoop& loop) {
        goSignal.wait();
        log.push_back("body ready");
        loop.addSource(RunLoopSource::create([] {}));
        loop.run();
        log.push_back("body ends");
    });
    thread.post([&] { log.push_back("first command"); });
    thread.post([&] {
        log.push_back("second command");
        thread.runLoop()->stop();
        commandsDone.set_value();
    });
    // Both commands are queued by now, while the body still waits, so they can run only inside its
    // call to loop.run.
    go.set_value();
    commandsDone.get_future().wait();
    // Once this returns the body has written its last entry, and log can be read here without a
    // lock.
    thread.stop();
    EXPECT_EQ(log, (std::vector<std::string>{"body ready", "first command", "second command", "body ends"}));
}

TEST(RunLoopThread, StoppedThreadDropsQueuedAndLaterWork) {
    auto late = std::make_shared<int>(0);
    std::weak_ptr<int> watch = late;
    RunLoopThread thread("Zelmar Test Stop");
    std::promise<void> ran;
    thread.post([&] { ran.set_value(); });
    ran.get_future().wait();
    thread.stop();
    // The closure owns the only strong reference, so watch expires only if the closure itself is
    // destroyed, not if it is merely left in a queue.
    thread.post([late = std::move(late)] { ADD_FAILURE() << "ran after stop"; });
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(thread.runLoop()->isInvalidated());
}

Task<bool> awayAndBack(RunLoopThread* thread) {
    co_await resumeOn(*thread);
    co_return thread->isCurrent();
}

Task<void> reportTo(std::shared_ptr<std::promise<bool>> promise, RunLoopThread* thread) {
    // The child hops to the thread this task already runs on, so both halves of the answer must be
    // true.
    const bool wasOnThread = co_await awayAndBack(thread);
    promise->set_value(wasOnThread && thread->isCurrent());
}

TEST(RunLoopThread, TasksRunOnTheLoop) {
    RunLoopThread thread("Zelmar Test Tasks");
    auto promise = std::make_shared<std::promise<bool>>();
    auto result = promise->get_future();
    spawn(thread, reportTo(promise, &thread));
    EXPECT_TRUE(result.get());
}

} // namespace
} // namespace zelmar
