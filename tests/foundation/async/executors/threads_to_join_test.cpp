/*
 * Checks, with two threads, that a thread is handed over for joining only after it has reported
 * its own end. Each thread reports under the mutex; the test waits on the condition variable,
 * takes the ended threads under the same mutex and joins them after letting go of it.
 */
#include "foundation/async/executors/threads_to_join.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>

namespace zelmar::detail {
namespace {

// Of two threads, only the one that reported its end is handed back; the other stays counted.
TEST(ThreadsToJoin, OnlyThreadsThatReportedTheirEndAreHandedBackToBeJoined) {
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t reported = 0;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    ThreadsToJoin threads;
    const auto reportEnd = [&] {
        const std::lock_guard lock(mutex);
        threads.markCurrentEnded();
        ++reported;
        changed.notify_all();
    };
    {
        // Held across both starts, the mutex keeps a quick first thread from reporting into
        // threads while the second is still being added.
        const std::lock_guard lock(mutex);
        threads.start(reportEnd);
        threads.start([&, released] {
            released.wait();
            reportEnd();
        });
        EXPECT_EQ(threads.unjoinedCount(), 2u);
    }

    std::vector<std::thread> first;
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return reported == 1; });
        EXPECT_FALSE(threads.allEnded());
        first = threads.takeEnded();
        EXPECT_EQ(threads.unjoinedCount(), 1u);
        // Taking moves the thread out, so asking again yields nothing until another thread
        // reports.
        EXPECT_TRUE(threads.takeEnded().empty());
    }
    ASSERT_EQ(first.size(), 1u);
    joinThreads(first);
    EXPECT_FALSE(first.front().joinable());

    // The first thread is joined by now, so the one let go here is the only one left to report.
    release.set_value();
    std::vector<std::thread> second;
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return threads.allEnded(); });
        EXPECT_EQ(reported, 2u);
        second = threads.takeEnded();
        EXPECT_EQ(threads.unjoinedCount(), 0u);
    }
    ASSERT_EQ(second.size(), 1u);
    joinThreads(second);
    EXPECT_FALSE(second.front().joinable());
}

} // namespace
} // namespace zelmar::detail
