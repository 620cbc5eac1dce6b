/*
 * Fills a configured pool with three times as many tasks as it has threads and holds them at a
 * gate, to see how many run at once.
 */
#include "platform/qt/qt_thread_pool.h"

#include <QSemaphore>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>

namespace zelmar::platform::qt {
namespace {

// Threads that wait without a timeout never wake to end; beyond the bound, work waits its turn.
TEST(QtThreadPool, TheDrawingPoolKeepsAFewThreadsThatNeverExpire) {
    QThreadPool pool;
    configureDrawingThreadPool(pool);
    EXPECT_EQ(pool.expiryTimeout(), -1);
    EXPECT_EQ(pool.maxThreadCount(), kDrawingPoolThreads);

    QSemaphore started;
    QSemaphore gate;
    std::atomic<int> running = 0;
    std::atomic<int> most = 0;
    constexpr int kParts = 3 * kDrawingPoolThreads;
    for (int part = 0; part < kParts; ++part) {
        pool.start([&] {
            const int now = ++running;
            int seen = most.load();
            // A failed exchange reloads the seen value, so the loop ends once the peak is stored
            // or another task has recorded one at least as high.
            while (now > seen && !most.compare_exchange_weak(seen, now)) {
            }
            started.release();
            gate.acquire();
            --running;
        });
    }
    // Waits until the pool is full before counting its active threads.
    started.acquire(kDrawingPoolThreads);
    EXPECT_EQ(pool.activeThreadCount(), kDrawingPoolThreads);
    gate.release(kParts);
    pool.waitForDone();
    EXPECT_EQ(most.load(), kDrawingPoolThreads);
    // Each part signals once and the wait above took one signal per thread, leaving two thirds of
    // them.
    EXPECT_EQ(started.available(), kParts - kDrawingPoolThreads);
}

} // namespace
} // namespace zelmar::platform::qt
