#include "app/turn_monitor.h"

#include "support/qt/qt_application.h"

#include "foundation/async/clocks/manual_clock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

using namespace std::chrono_literals;

// Turns of the real event loop, timed on a manual clock: a job that advances the clock makes its
// turn exactly that long.
class TurnMonitorTest : public ::testing::Test {
protected:
    // Runs `job` as a turn of the loop, then passes the loop once more, whose wait ends the turn.
    void runAsATurn(std::function<void()> job) {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            job();
            ran = true;
        });
        while (!ran) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        QCoreApplication::processEvents();
    }

    QApplication& application = test_support::qtApplication();
    ManualClock clock;
};

TEST_F(TurnMonitorTest, TheLongestTurnSinceTheLastAskIsReportedAndATurnStillRunningCountsNext) {
    std::unique_ptr<TurnMonitor> monitor = TurnMonitor::create(clock);
    ASSERT_TRUE(monitor) << "the test's event loop does not run on GLib";
    EXPECT_FALSE(TurnMonitor::create(clock)) << "a second monitor would take the first one's place";

    runAsATurn([&] { clock.advance(40ms); });
    runAsATurn([&] { clock.advance(5ms); });
    EXPECT_EQ(monitor->takeLongestTurn(), 40ms);
    EXPECT_EQ(monitor->takeLongestTurn(), 0ms) << "no turn ended since";

    runAsATurn([&] { clock.advance(5ms); });
    EXPECT_EQ(monitor->takeLongestTurn(), 5ms) << "the turns before the last ask do not count again";

    // Asked mid-turn: what the turn did so far is not yet an answer; the whole turn is the next.
    Duration askedMidTurn{};
    runAsATurn([&] {
        clock.advance(10ms);
        askedMidTurn = monitor->takeLongestTurn();
        clock.advance(20ms);
    });
    EXPECT_EQ(askedMidTurn, 0ms);
    EXPECT_EQ(monitor->takeLongestTurn(), 30ms);

    // Gone, it hands the loop's waits back: the loop runs on, and a new monitor can stand.
    monitor.reset();
    runAsATurn([&] { clock.advance(5ms); });
    EXPECT_TRUE(TurnMonitor::create(clock));
}

} // namespace
} // namespace zelmar::app
