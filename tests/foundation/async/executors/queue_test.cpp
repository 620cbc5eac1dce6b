#include "foundation/async/clocks/system_clock.h"
#include "foundation/async/executors/concurrent_queue.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/executors/serial_queue.h"
#include "foundation/async/spawn.h"

#include "support/process_threads.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <future>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zelmar {
namespace {

// Jobs that report when they start and stay running until the test lets each one go.
class Gates {
public:
    explicit Gates(std::size_t count) : open_(count, false) {}

    Job job(std::size_t index) {
        return [this, index] {
            std::unique_lock lock(mutex_);
            started_.push_back(index);
            ++running_;
            maxRunning_ = std::max(maxRunning_, running_);
            changed_.notify_all();
            changed_.wait(lock, [&] { return open_[index]; });
            --running_;
            ++finished_;
            changed_.notify_all();
        };
    }
    void open(std::size_t index) {
        std::lock_guard lock(mutex_);
        open_[index] = true;
        changed_.notify_all();
    }
    void openAll() {
        for (std::size_t i = 0; i < open_.size(); ++i) {
            open(i);
        }
    }
    void waitUntilStarted(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return started_.size() >= count; });
    }
    void waitUntilFinished(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return finished_ >= count; });
    }
    std::vector<std::size_t> started() {
        std::lock_guard lock(mutex_);
        return started_;
    }
    std::size_t maxRunning() {
        std::lock_guard lock(mutex_);
        return maxRunning_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<bool> open_;
    std::vector<std::size_t> started_;
    std::size_t running_ = 0;
    std::size_t maxRunning_ = 0;
    std::size_t finished_ = 0;
};

TEST(ConcurrentQueue, RunsAtMostItsBoundAtOnceAndStartsInPostOrder) {
    constexpr std::size_t kJobs = 6;
    Gates gates(kJobs);
    ConcurrentQueue queue("bounded", 2);
    for (std::size_t i = 0; i < kJobs; ++i) {
        queue.post(gates.job(i));
    }
    gates.waitUntilStarted(2);
    // The two workers take jobs 0 and 1 in post order but may record their starts either way round.
    std::vector<std::size_t> firstTwo = gates.started();
    std::sort(firstTwo.begin(), firstTwo.end());
    EXPECT_EQ(firstTwo, (std::vector<std::size_t>{0, 1}));

    // Freeing one slot lets exactly the next job in line start.
    gates.open(1);
    gates.waitUntilStarted(3);
    EXPECT_EQ(gates.started().back(), 2u);

    gates.openAll();
    gates.waitUntilFinished(kJobs);
    EXPECT_EQ(gates.maxRunning(), 2u);
    EXPECT_EQ(gates.started().size(), kJobs);
}

TEST(SerialQueue, RunsOneJobAtATimeInPostOrder) {
    constexpr std::size_t kJobs = 4;
    Gates gates(kJobs);
    SerialQueue queue("serial");
    for (std::size_t i = 0; i < kJobs; ++i) {
        queue.post(gates.job(i));
    }
    gates.openAll();
    gates.waitUntilFinished(kJobs);
    EXPECT_EQ(gates.started(), (std::vector<std::size_t>{0, 1, 2, 3}));
    EXPECT_EQ(gates.maxRunning(), 1u);
}

// A shared worker takes the name of the queue whose jobs it runs, by the label's last part: the
// kernel keeps 15 bytes, and the labels' common prefix would leave every queue one name.
TEST(SerialQueue, AWorkerRunningAQueuesJobsIsNamedByTheLabelsLastPart) {
    const struct {
        const char* label;
        const char* name;
    } cases[] = {
        {"co.orvento.Zelmar.outside-calls", "outside-calls"},
        {"co.orvento.ZelmarVek.HandoffApplicationDiscovery", "HandoffApplicat"},
        {"preferences writer", "preferences wri"},
        {"trailing.", "trailing."},
    };
    for (const auto& entry : cases) {
        SerialQueue queue(entry.label);
        std::promise<std::string> named;
        queue.post([&named] {
            char name[16] = {};
            pthread_getname_np(pthread_self(), name, sizeof name);
            named.set_value(name);
        });
        EXPECT_EQ(named.get_future().get(), entry.name) << entry.label;
        queue.stop();
    }
}

TEST(SerialQueue, StopLetsTheRunningJobFinishAndDropsTheRest) {
    Gates gates(1);
    auto queued = std::make_shared<int>(0);
    std::weak_ptr<int> watchQueued = queued;
    auto late = std::make_shared<int>(0);
    std::weak_ptr<int> watchLate = late;
    SerialQueue queue("stopping");
    queue.post(gates.job(0));
    queue.post([queued = std::move(queued)] { ADD_FAILURE() << "a queued job ran after stop"; });
    gates.waitUntilStarted(1);

    auto stopped = std::async(std::launch::async, [&] { queue.stop(); });
    while (!queue.isStopped()) {
        std::this_thread::yield();
    }
    gates.open(0);
    stopped.get();
    queue.post([late = std::move(late)] { ADD_FAILURE() << "a job posted after stop ran"; });
    EXPECT_TRUE(watchQueued.expired());
    EXPECT_TRUE(watchLate.expired());
}

TEST(ConcurrentQueue, FinishingRunsTheQueuedJobsBeforeItStops) {
    // The gate opens while the queue is being finished, so a stop that dropped the queued jobs would
    // lose some of them in most rounds.
    for (int round = 0; round < 20; ++round) {
        Gates gates(1);
        ConcurrentQueue queue("finishing", 1);
        std::atomic<int> ran = 0;
        queue.post(gates.job(0));
        queue.post([&ran] { ++ran; });
        queue.post([&ran] { ++ran; });
        gates.waitUntilStarted(1);

        auto opened = std::async(std::launch::async, [&] { gates.open(0); });
        queue.finishQueuedJobsAndStop();
        opened.get();
        EXPECT_EQ(ran, 2) << "round " << round;
        EXPECT_TRUE(queue.isStopped());
        auto late = std::make_shared<int>(0);
        std::weak_ptr<int> watchLate = late;
        queue.post([late = std::move(late)] { ADD_FAILURE() << "a job posted after the queue finished ran"; });
        EXPECT_TRUE(watchLate.expired());
    }
}

std::size_t threadsOfThisProcess() {
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return static_cast<std::size_t>(std::distance(begin(tasks), end(tasks)));
}

TEST(SerialQueue, QueuesShareTheirThreadsAndGiveThemBackWhenIdle) {
    // Twenty queues, one job at a time: each finds the thread the one before gave back.
    const std::size_t before = threadsOfThisProcess();
    std::vector<std::unique_ptr<SerialQueue>> queues;
    for (int index = 0; index < 20; ++index) {
        queues.push_back(std::make_unique<SerialQueue>("queue " + std::to_string(index)));
        std::promise<void> ran;
        queues.back()->post([&] { ran.set_value(); });
        ran.get_future().get();
        // Stopping waits until the worker has been given back, so the next queue finds it idle
        // however slowly this machine runs.
        queues.back()->stop();
    }
    EXPECT_LE(threadsOfThisProcess(), before + 1) << "a thread per queue";
}

// Counts the worker threads that ended after running a job of the test below.
struct ThreadEnds {
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t ended = 0;
};

// Never destroyed: a kept thread may end long after the test, in another test's burst.
ThreadEnds& threadEnds() {
    static auto* ends = new ThreadEnds;
    return *ends;
}

struct EndWatch {
    bool armed = false;
    ~EndWatch() {
        if (armed) {
            std::lock_guard lock(threadEnds().mutex);
            ++threadEnds().ended;
            threadEnds().changed.notify_all();
        }
    }
};

// A burst that needs a thread per job leaves only the kept ones waiting: the others end as soon as
// their job is done (not at a later wake-up), and the next work runs on the kept ones.
TEST(ConcurrentQueue, ABurstOfWorkLeavesOnlyTheKeptThreadsWaiting) {
    constexpr std::size_t kJobs = 8;
    const std::size_t endedBefore = [] {
        std::lock_guard lock(threadEnds().mutex);
        return threadEnds().ended;
    }();
    std::mutex mutex;
    std::vector<std::thread::id> burst;
    Gates gates(kJobs);
    {
        ConcurrentQueue queue("burst", kJobs);
        for (std::size_t index = 0; index < kJobs; ++index) {
            queue.post([&, index, job = gates.job(index)] {
                thread_local EndWatch watch;
                watch.armed = true;
                {
                    std::lock_guard lock(mutex);
                    burst.push_back(std::this_thread::get_id());
                }
                job();
            });
        }
        gates.waitUntilStarted(kJobs);
        gates.openAll();
        gates.waitUntilFinished(kJobs);
    }
    {
        // A bound against a hang only: the threads end right after their jobs.
        std::unique_lock lock(threadEnds().mutex);
        ASSERT_TRUE(threadEnds().changed.wait_for(lock, std::chrono::seconds(60), [&] {
            return threadEnds().ended - endedBefore >= kJobs - detail::kKeptIdleWorkerThreads;
        })) << "the threads of the burst are still there";
    }
    Gates next(detail::kKeptIdleWorkerThreads);
    std::vector<std::thread::id> reused;
    ConcurrentQueue queue("after the burst", detail::kKeptIdleWorkerThreads);
    for (std::size_t index = 0; index < detail::kKeptIdleWorkerThreads; ++index) {
        queue.post([&, job = next.job(index)] {
            {
                std::lock_guard lock(mutex);
                reused.push_back(std::this_thread::get_id());
            }
            job();
        });
    }
    next.waitUntilStarted(detail::kKeptIdleWorkerThreads);
    next.openAll();
    next.waitUntilFinished(detail::kKeptIdleWorkerThreads);
    queue.stop();
    for (const std::thread::id thread : reused) {
        EXPECT_NE(std::find(burst.begin(), burst.end(), thread), burst.end()) << "a new thread instead of a kept one";
    }
    std::lock_guard lock(threadEnds().mutex);
    EXPECT_EQ(threadEnds().ended - endedBefore, kJobs - detail::kKeptIdleWorkerThreads);
}

// At the end of a run no worker thread is left starting or ending: the idle ones end and every one
// that ended is joined, so none of them is in the process any more. Work after that still runs.
TEST(ConcurrentQueue, EndingTheIdleWorkerThreadsJoinsEveryThreadThatServedTheQueues) {
    constexpr std::size_t kJobs = 4;
    Gates gates(kJobs);
    {
        ConcurrentQueue queue("ending burst", kJobs);
        for (std::size_t index = 0; index < kJobs; ++index) {
            queue.post(gates.job(index));
        }
        gates.waitUntilStarted(kJobs);
        gates.openAll();
        gates.waitUntilFinished(kJobs);
    }
    ASSERT_GE(test_support::threadsNamed("ending burst"), 1) << "the kept threads wait, still so named";

    detail::endIdleWorkerThreads();

    EXPECT_EQ(test_support::threadsNamed("ending burst"), 0);
    std::promise<void> ran;
    SerialQueue after("after the end");
    after.post([&] { ran.set_value(); });
    EXPECT_EQ(ran.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
}

// An idle program starts no thread it does not use: queues and the clock make theirs (or take a
// shared one) only when work arrives.
TEST(Executors, NothingStartsAThreadBeforeItsFirstWork) {
    const std::size_t before = threadsOfThisProcess();
    {
        SystemClock clock;
        SerialQueue serial("idle serial");
        ConcurrentQueue concurrent("idle concurrent", 4);
        EXPECT_LE(threadsOfThisProcess(), before) << "made, nothing posted";

        std::promise<void> fired;
        const Timer timer = clock.schedule(clock.now(), serial, [&] { fired.set_value(); });
        fired.get_future().get();
        EXPECT_GE(threadsOfThisProcess(), before + 1) << "the first timer starts the clock's thread";
    }
}

TEST(SerialQueue, AJobThatWaitsForAnotherQueuesJobIsNotStuckBehindIt) {
    // Two queues whose jobs need each other at the same time get a thread each.
    std::promise<void> firstRunning;
    std::promise<void> secondRunning;
    std::shared_future<void> firstStarted = firstRunning.get_future().share();
    std::shared_future<void> secondStarted = secondRunning.get_future().share();
    std::promise<void> bothRan;
    // Declared last: destroying the queues waits for their jobs, which use what is above.
    SerialQueue first("first");
    SerialQueue second("second");
    first.post([&] {
        firstRunning.set_value();
        secondStarted.wait();
    });
    second.post([&] {
        secondRunning.set_value();
        firstStarted.wait();
        bothRan.set_value();
    });
    bothRan.get_future().get();
}

Task<bool> onQueue(Executor* queue) {
    co_await resumeOn(*queue);
    co_return queue->isCurrent();
}

Task<void> hopThereAndBack(Executor* queue, ManualExecutor* main, std::shared_ptr<std::promise<bool>> done) {
    const bool ranOnQueue = co_await onQueue(queue);
    done->set_value(ranOnQueue && main->isCurrent());
}

TEST(SerialQueue, TaskAwaitingWorkOnAQueueComesBackToItsExecutor) {
    ManualExecutor main;
    SerialQueue queue("worker");
    auto done = std::make_shared<std::promise<bool>>();
    auto result = done->get_future();
    spawn(main, hopThereAndBack(&queue, &main, done));
    main.runUntilIdle();
    // The child finishes on the queue and posts the parent back to main; wait for that post.
    while (result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        std::promise<void> drained;
        queue.post([&] { drained.set_value(); });
        drained.get_future().wait();
        main.runUntilIdle();
    }
    EXPECT_TRUE(result.get());
}

} // namespace
} // namespace zelmar
