/*
 * Drives the main executor by hand-delivered Qt events and once through a real event loop. Jobs
 * posted from the main thread, from another thread or from inside a job wait in Qt's event queue
 * until a delivery pass runs them. The last test chains two coroutines, so control goes from the
 * main thread to a serial queue and back before the loop is told to quit.
 */
#include "platform/qt/qt_main_executor.h"
#include "platform/qt/qt_turn_end_source.h"

#include "support/fault_capture.h"
#include "support/qt/qt_application.h"

#include "foundation/async/executors/main_thread.h"
#include "foundation/async/executors/serial_queue.h"
#include "foundation/async/spawn.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace zelmar::platform::qt {
namespace {

class QtMainExecutorTest : public ::testing::Test {
protected:
    void SetUp() override { test_support::qtApplication(); }

    // Delivers every event posted so far, as one pass of the event loop would.
    static void deliverPosted() { QCoreApplication::sendPostedEvents(); }

    // A fixture member, so it outlives the executors that the tests build on it as locals.
    QtTurnEndSource turnEnds;
};

TEST_F(QtMainExecutorTest, RunsJobsInPostOrderInLaterTurnsOnTheMainThread) {
    QtMainExecutor executor(turnEnds);
    std::vector<int> order;
    bool currentInside = false;
    executor.post([&] {
        order.push_back(1);
        executor.post([&] { order.push_back(3); });
        currentInside = executor.isCurrent();
    });
    // Joined before anything is delivered, so job 2 is certainly queued behind job 1, while job 3
    // is posted only once job 1 runs.
    std::thread other([&] { executor.post([&] { order.push_back(2); }); });
    other.join();
    EXPECT_TRUE(order.empty());
    EXPECT_FALSE(executor.isCurrent());
    deliverPosted();
    deliverPosted();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(currentInside);
    EXPECT_TRUE(onMainThread());
}

TEST_F(QtMainExecutorTest, AJobThatThrowsEndsAloneAndIsReported) {
    test_support::FaultCapture faults;
    QtMainExecutor executor(turnEnds);
    bool laterJobRan = false;
    executor.post([] { throw std::runtime_error("bad input"); });
    executor.post([&] { laterJobRan = true; });
    deliverPosted();
    EXPECT_TRUE(laterJobRan);
    ASSERT_EQ(faults.messages().size(), 1u);
    EXPECT_NE(faults.messages()[0].find(" on main ended by an uncaught exception: bad input"), std::string::npos);
}

TEST_F(QtMainExecutorTest, DestroyingItDropsPendingJobsAndLaterPosts) {
    auto state = std::make_shared<int>(0);
    std::weak_ptr<int> watch = state;
    {
        QtMainExecutor executor(turnEnds);
        // The move leaves the queued job as the sole owner, so the weak pointer expires exactly
        // when the job itself is destroyed.
        executor.post([state = std::move(state)] { ADD_FAILURE() << "ran after the executor went away"; });
    }
    EXPECT_TRUE(watch.expired());
    deliverPosted();
}

Task<bool> onQueue(SerialQueue* queue) {
    co_await resumeOn(*queue);
    co_return queue->isCurrent();
}

Task<void> roundTrip(SerialQueue* queue, QtMainExecutor* main, QEventLoop* loop, std::shared_ptr<bool> ok) {
    const bool wasOnQueue = co_await onQueue(queue);
    *ok = wasOnQueue && main->isCurrent();
    // Comes last, because the test reads the result as soon as exec returns; without it the test
    // would wait forever.
    loop->quit();
}

TEST_F(QtMainExecutorTest, TasksHopToAQueueAndBackThroughTheEventLoop) {
    QtMainExecutor executor(turnEnds);
    SerialQueue queue("qt round trip");
    QEventLoop loop;
    auto ok = std::make_shared<bool>(false);
    spawn(executor, roundTrip(&queue, &executor, &loop, ok));
    loop.exec();
    EXPECT_TRUE(*ok);
}

} // namespace
} // namespace zelmar::platform::qt
