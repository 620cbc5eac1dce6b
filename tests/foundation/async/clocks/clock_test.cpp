/*
 * Checks that a timer's job reaches its executor when its deadline passes, in order, and never
 * after its timer is cancelled or its clock is gone. ManualClock moves only when a test calls
 * advance or sleepMachine, and its executor runs jobs only when pumped, so those tests are
 * deterministic. SystemClock waits on real threads, so its tests block on promises that the jobs
 * fulfil. Both clocks keep two timelines, uptime and continuous time, and the type of the instant
 * passed to schedule picks one. A dropped Timer cancels its job, which is why tests hold handles
 * they never read.
 */
#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/clocks/system_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/executors/serial_queue.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <pthread.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace zelmar {
namespace {

using namespace std::chrono_literals;

class ManualClockTest : public ::testing::Test {
protected:
    // A negative offset gives a deadline already passed. The caller must keep the returned Timer,
    // or the label is never recorded.
    Timer at(Duration offset, std::string label) {
        return clock_.schedule(start_ + offset, main_, [this, label] { fired_.push_back(label); });
    }

    ManualExecutor main_;
    ManualClock clock_;
    // Must stay below clock_, which it reads: members are initialised in the order of their
    // declaration.
    Instant start_ = clock_.now();
    std::vector<std::string> fired_;
};

TEST_F(ManualClockTest, AdvancePostsDueJobsInDeadlineOrderAndFifoForEqualDeadlines) {
    // Scheduled out of deadline order, with the 2s timer between the two at 1s, so the expected
    // order can only come from the clock's sorting and its rule for ties.
    auto late = at(3s, "3s");
    auto first = at(1s, "1s first");
    auto middle = at(2s, "2s");
    auto second = at(1s, "1s second");
    auto beyond = at(10s, "10s");

    // Passes the deadlines at 1s, 1s, 2s and 3s in one step and leaves the one at 10s pending.
    clock_.advance(5s);
    EXPECT_TRUE(fired_.empty()) << "advance only posts; the executor runs the jobs";
    EXPECT_EQ(clock_.now(), start_ + 5s);
    main_.runUntilIdle();
    EXPECT_EQ(fired_, (std::vector<std::string>{"1s first", "1s second", "2s", "3s"}));
    EXPECT_TRUE(beyond.isPending());
    EXPECT_EQ(clock_.pendingTimerCount(), 1u);
    EXPECT_EQ(clock_.nextDeadline(), start_ + 10s);
}

TEST_F(ManualClockTest, CancelledOrDestroyedTimersNeverFireAndReleaseTheirJob) {
    auto resource = std::make_shared<int>(0);
    std::weak_ptr<int> watch = resource;
    // The move leaves the job as the only owner of the resource, so the weak pointer expires
    // exactly when the job is destroyed.
    Timer kept = clock_.schedule(start_ + 1s, main_, [resource = std::move(resource)] {});
    { auto dropped = at(1s, "dropped"); }
    // The handle stays in scope, so the release checked next comes from cancel() itself and not
    // from the Timer's destruction.
    kept.cancel();
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(kept.isPending());
    clock_.advance(2s);
    main_.runUntilIdle();
    EXPECT_TRUE(fired_.empty());
}

TEST_F(ManualClockTest, PassedDeadlineFiresAtOnceButNeverInline) {
    // The clock is never advanced here: scheduling a passed deadline is itself enough to post the
    // job.
    auto timer = at(-1s, "past");
    EXPECT_TRUE(fired_.empty());
    main_.runUntilIdle();
    EXPECT_EQ(fired_, std::vector<std::string>{"past"});
}

TEST_F(ManualClockTest, AdvanceWithAnExecutorFiresTimersScheduledByWokenWork) {
    std::vector<Duration> seen;
    std::vector<Timer> timers;
    // Each run schedules the next one a second after the time it sees, and the fourth run
    // schedules none. The handles go into the vector because a local Timer would cancel its job at
    // the end of the run.
    std::function<void()> tick = [&] {
        seen.push_back(clock_.now() - start_);
        if (seen.size() < 4) {
            timers.push_back(clock_.schedule(clock_.now() + 1s, main_, tick));
        }
    };
    timers.push_back(clock_.schedule(start_ + 1s, main_, tick));
    // With an executor, advance stops at each deadline and runs the posted work before moving on.
    // The timer for 2s exists only once the job at 1s has run; a single jump to 10s would have
    // shown the first job 10s instead of 1s.
    clock_.advance(10s, main_);
    EXPECT_EQ(seen, (std::vector<Duration>{1s, 2s, 3s, 4s}));
    EXPECT_EQ(clock_.now(), start_ + 10s);
}

TEST_F(ManualClockTest, ContinuousTimeMovesWithUptimeAndSchedulesOnIt) {
    // Continuous time has an instant type of its own, so a deadline built from this value selects
    // the continuous timeline.
    const ContinuousInstant continuousStart = clock_.continuousNow();
    auto timer = clock_.schedule(continuousStart + 2s, main_, [this] { fired_.push_back("continuous"); });
    clock_.advance(1s, main_);
    EXPECT_TRUE(fired_.empty());
    clock_.advance(1s, main_);
    EXPECT_EQ(fired_, std::vector<std::string>{"continuous"});
    EXPECT_EQ(clock_.continuousNow(), continuousStart + 2s);
}

TEST_F(ManualClockTest, AMachineSleepFiresTheContinuousDeadlinesItPassedAndLeavesUptimeOnesAhead) {
    const ContinuousInstant continuousStart = clock_.continuousNow();
    auto uptime = at(2s, "uptime");
    auto passed = clock_.schedule(continuousStart + 3s, main_, [this] { fired_.push_back("continuous 3s"); });
    auto ahead = clock_.schedule(continuousStart + 20s, main_, [this] { fired_.push_back("continuous 20s"); });

    // Moves continuous time to 10s and leaves uptime at 0s: the 3s deadline has passed, the 20s
    // one is now 10s ahead, and the uptime timer is still 2s ahead.
    clock_.sleepMachine(10s);
    EXPECT_EQ(clock_.now(), start_) << "uptime stands still";
    EXPECT_EQ(clock_.continuousNow(), continuousStart + 10s);
    EXPECT_TRUE(fired_.empty()) << "posted, not run";
    main_.runUntilIdle();
    EXPECT_EQ(fired_, std::vector<std::string>{"continuous 3s"});
    // The answer is an uptime instant. The uptime timer is 2s away and the remaining continuous
    // one 10s, so the former is next.
    EXPECT_EQ(clock_.nextDeadline(), start_ + 2s);

    // Uptime reaches its timer after 2s; continuous time goes from 10s to 20s and meets the last
    // deadline exactly at the end of the step.
    clock_.advance(10s, main_);
    EXPECT_EQ(fired_, (std::vector<std::string>{"continuous 3s", "uptime", "continuous 20s"}));
}

TEST_F(ManualClockTest, EqualDeadlinesOfBothTimelinesFireInSchedulingOrder) {
    const ContinuousInstant continuousStart = clock_.continuousNow();
    auto first = clock_.schedule(continuousStart + 1s, main_, [this] { fired_.push_back("continuous first"); });
    // Sits between two continuous timers due at the same moment, so taking one timeline's timers
    // before the other's would break the expected order.
    auto second = at(1s, "uptime second");
    auto third = clock_.schedule(continuousStart + 1s, main_, [this] { fired_.push_back("continuous third"); });
    clock_.advance(1s, main_);
    EXPECT_EQ(fired_, (std::vector<std::string>{"continuous first", "uptime second", "continuous third"}));
}

TEST_F(ManualClockTest, DestroyingTheClockDropsPendingJobs) {
    auto resource = std::make_shared<int>(0);
    std::weak_ptr<int> watch = resource;
    // Declared outside the block so that the handle outlives its clock and can still be asked
    // whether it is pending.
    Timer timer;
    {
        ManualClock clock;
        timer = clock.schedule(clock.now() + 1s, main_, [resource = std::move(resource)] {});
    }
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(timer.isPending());
}

// The clock waits on a thread of its own, or on a descriptor poller's shared thread.
class SystemClockTest : public ::testing::TestWithParam<bool> {
protected:
    // A null poller makes the clock wait on its own thread, so each test below runs once for
    // either way of waiting.
    std::shared_ptr<DescriptorPoller> makePoller() const {
        return GetParam() ? std::make_shared<DescriptorPoller>() : nullptr;
    }
};

INSTANTIATE_TEST_SUITE_P(Waits, SystemClockTest, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "onAPoller" : "onItsOwnThread";
});

TEST_P(SystemClockTest, PostsDueJobToItsExecutor) {
    SystemClock clock(makePoller());
    SerialQueue queue("timers test");
    std::promise<bool> ran;
    // The promise carries the answer to the test's thread, which blocks in get() until the job has
    // run. The value tells whether the job ran as one of the queue's own.
    auto timer = clock.schedule(clock.now() + 1ms, queue, [&] { ran.set_value(queue.isCurrent()); });
    EXPECT_TRUE(ran.get_future().get());
    EXPECT_GE(clock.continuousNow().time_since_epoch(), clock.now().time_since_epoch());
}

TEST_P(SystemClockTest, PostsAJobDueOnTheContinuousTimeline) {
    SystemClock clock(makePoller());
    SerialQueue queue("timers test");
    std::promise<bool> ran;
    // An uptime timer an hour away, scheduled first, must not hold back the nearer deadline on the
    // other timeline.
    auto late = clock.schedule(clock.now() + 1h, queue, [] {});
    auto timer = clock.schedule(clock.continuousNow() + 1ms, queue, [&] { ran.set_value(queue.isCurrent()); });
    EXPECT_TRUE(ran.get_future().get());
    EXPECT_TRUE(late.isPending());
}

// Scheduling does not wake the timer thread: a timer due before the one the thread already waits
// for sets its wait sooner.
TEST_P(SystemClockTest, ATimerDueSoonerThanTheAwaitedOneFiresOnEitherTimeline) {
    SystemClock clock(makePoller());
    SerialQueue queue("timers test");
    auto late = clock.schedule(clock.continuousNow() + 1h, queue, [] {});
    std::promise<void> started;
    // Once this job has run, the thread has been through one wake and has only the timer an hour
    // away left to wait for.
    auto first = clock.schedule(clock.now() + 1ms, queue, [&] { started.set_value(); });
    started.get_future().get();
    // The thread now waits for the late timer alone.
    std::promise<void> uptime;
    auto sooner = clock.schedule(clock.now() + 1ms, queue, [&] { uptime.set_value(); });
    // The limit turns a missed wake into a failure: without it the test would block until the
    // timer an hour away fell due.
    EXPECT_EQ(uptime.get_future().wait_for(60s), std::future_status::ready);
    std::promise<void> continuous;
    auto soonerContinuous = clock.schedule(clock.continuousNow() + 1ms, queue, [&] { continuous.set_value(); });
    EXPECT_EQ(continuous.get_future().wait_for(60s), std::future_status::ready);
    EXPECT_TRUE(late.isPending());
}

TEST_P(SystemClockTest, DroppedClockReleasesPendingJobs) {
    auto resource = std::make_shared<int>(0);
    std::weak_ptr<int> watch = resource;
    // This one keeps an owner in the test, so the release of its job shows as a use count back at
    // 1, where the other resource shows it through an expired weak pointer.
    auto continuousResource = std::make_shared<int>(0);
    ManualExecutor executor;
    Timer timer;
    Timer continuousTimer;
    {
        SystemClock clock(makePoller());
        timer = clock.schedule(clock.now() + 1h, executor, [resource = std::move(resource)] {});
        continuousTimer = clock.schedule(clock.continuousNow() + 1h, executor, [resource = continuousResource] {});
    }
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(continuousResource.use_count(), 1);
    // The jobs are dropped with the clock, not posted early.
    EXPECT_EQ(executor.pendingCount(), 0u);
}

// A queue that runs its due timer jobs where they fall due runs them on the clock's waiting thread,
// as its own jobs, with what they post to it after them: the timer wakes that thread alone. Another
// queue's timer job, and one of a queue that is busy, is posted to it as before.
TEST_P(SystemClockTest, AQueueThatRunsDueJobsWhereTheyFallRunsThemOnTheWaitingThread) {
    SystemClock clock(makePoller());
    SerialQueue ticking("ticking test", QualityOfService::standard, DueTimerJobs::runWhereTheyFallDue);
    SerialQueue posting("posting test");
    struct Ran {
        std::thread::id thread;
        bool onQueue = false;
    };
    // Returns the thread that ran a due job of the queue. It waits for both promises before it
    // returns, because the job and the one it posts write to these locals by reference.
    const auto runsOn = [&clock](SerialQueue& queue) {
        std::promise<Ran> ran;
        std::promise<std::thread::id> after;
        auto timer = clock.schedule(clock.now() + 1ms, queue, [&] {
            ran.set_value({std::this_thread::get_id(), queue.isCurrent()});
            // Posted from inside the job, so it can only run after it. It must find the same
            // thread, even when that is the clock's waiting thread and not the queue's worker.
            queue.post([&] { after.set_value(std::this_thread::get_id()); });
        });
        const Ran job = ran.get_future().get();
        EXPECT_TRUE(job.onQueue);
        EXPECT_EQ(after.get_future().get(), job.thread) << "what the job posted ran after it, there";
        return job.thread;
    };
    const std::thread::id waiting = runsOn(ticking);
    EXPECT_NE(waiting, std::this_thread::get_id());
    // The thread that took the timer waits on the clock's descriptor: the one job it ran there named
    // no worker thread after the queue.
    std::promise<std::string> named;
    auto probe = clock.schedule(clock.now() + 1ms, ticking, [&named] {
        // Linux limits a thread's name to 16 bytes with its terminator, so this buffer always
        // holds it whole.
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        named.set_value(name);
    });
    EXPECT_EQ(named.get_future().get(), GetParam() ? DescriptorPoller::kThreadName : "zelmar timers");
    EXPECT_NE(runsOn(posting), waiting) << "a queue that posts its due jobs runs them on its worker";

    // A busy queue keeps its order: the due job waits behind the running one, on its worker.
    std::promise<void> release;
    // A shared future can be copied into the posted job, which a plain future, being move-only,
    // would not allow in a copyable closure.
    std::shared_future<void> released = release.get_future().share();
    std::promise<std::thread::id> busy;
    ticking.post([released, &busy] {
        busy.set_value(std::this_thread::get_id());
        released.wait();
    });
    // Returns only once the blocking job is running, so the queue is certainly busy before the
    // next timer is scheduled.
    const std::thread::id worker = busy.get_future().get();
    std::promise<std::thread::id> queued;
    auto behind =
        clock.schedule(clock.now() + 1ms, ticking, [&queued] { queued.set_value(std::this_thread::get_id()); });
    // Until the clock has handed the job on, found the queue busy and posted it.
    while (behind.isPending()) {
        std::this_thread::yield();
    }
    // Must come after the wait above. Released sooner, the queue could be idle when the timer
    // falls due, and the job would then run on the waiting thread.
    release.set_value();
    EXPECT_EQ(queued.get_future().get(), worker);
}

// A loop that waits for its descriptor only when the test asks it to.
class TestLoop final : public SystemClock::Loop {
public:
    // Jobs collect here until the test pumps them, so it can count what was posted before any of
    // it runs.
    Executor& executor() override { return executor_; }
    // Keeps the descriptor and its handler for runOnce and returns the function that ends the
    // watch. That function writes to this object, so the loop must outlive the clock that calls
    // it.
    std::function<void()> watch(int descriptor, std::function<void()> ready) override {
        descriptor_ = descriptor;
        ready_ = std::move(ready);
        return [this] {
            ready_ = nullptr;
            stopped_ = true;
        };
    }
    // One pass of the loop: waits until the descriptor is ready and calls its handler.
    bool runOnce() {
        pollfd event{descriptor_, POLLIN, 0};
        // poll returns 1 when the descriptor is ready. A timeout after 60 s gives 0 and an error
        // gives -1, and both are reported as false, so a timer that never wakes the loop fails the
        // test.
        if (::poll(&event, 1, 60'000) != 1) {
            return false;
        }
        // Valid only between watch and its stop: calling an empty std::function throws.
        ready_();
        return true;
    }

    ManualExecutor executor_;
    int descriptor_ = -1;
    std::function<void()> ready_;
    bool stopped_ = false;
};

// The loop's timers wait on a descriptor of the loop's own: the poller's thread, which posts the
// other timers' jobs, posts none of them, so they wake the loop's thread alone.
TEST(SystemClockLoopTest, TheLoopsTimersWaitInTheLoopAndTheOthersOnThePoller) {
    TestLoop loop;
    {
        SystemClock clock(std::make_shared<DescriptorPoller>());
        clock.waitInLoop(loop);
        // The descriptor is -1 until the clock has called watch, and poll ignores negative
        // descriptors, so going on would only wait for the timeout.
        ASSERT_GE(loop.descriptor_, 0);
        SerialQueue queue("timers test");
        std::vector<std::string> fired;
        // Shared by a timer of the loop and one of the queue. Once the queue's job has run, the
        // loop's timer is due as well, so an empty executor shows that nobody posted it from
        // elsewhere.
        const Instant due = clock.now() + 1ms;
        auto mine = clock.schedule(due, loop.executor_, [&fired] { fired.push_back("uptime"); });
        auto continuous =
            clock.schedule(clock.continuousNow() + 2ms, loop.executor_, [&fired] { fired.push_back("continuous"); });
        auto late = clock.schedule(clock.now() + 1h, loop.executor_, [] {});
        std::promise<bool> elsewhere;
        auto other = clock.schedule(due, queue, [&] { elsewhere.set_value(queue.isCurrent()); });
        EXPECT_TRUE(elsewhere.get_future().get());
        EXPECT_EQ(loop.executor_.pendingCount(), 0u) << "the poller's thread posted a timer of the loop";
        // The two deadlines lie 1 ms apart, so one pass may bring either one job or both; passes
        // repeat until both have run.
        while (fired.size() < 2) {
            ASSERT_TRUE(loop.runOnce());
            loop.executor_.runUntilIdle();
        }
        EXPECT_EQ(fired, (std::vector<std::string>{"uptime", "continuous"}));
        EXPECT_TRUE(late.isPending());
    }
    // Checked after the block because the clock's destruction is what ends the watch.
    EXPECT_TRUE(loop.stopped_) << "the clock stops its watch when it goes";
}

} // namespace
} // namespace zelmar
