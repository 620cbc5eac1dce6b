// The last bound on a quit: armed by the program or by a quit signal's handler, it ends a process
// that has not ended in time, naming where the quit stalled. The bound runs on a manual clock and
// expires on a manual executor; only the arming through the descriptor crosses a real thread, and
// the wait for it is bounded.

#include "app/program_signals.h"
#include "app/quit_watchdog.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/clocks/system_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/executors/run_loop_thread.h"

#include "support/qt/qt_application.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

namespace zelmar::app {
namespace {

using namespace std::chrono_literals;

constexpr Duration kBound = 12s;

class QuitWatchdogTest : public ::testing::Test {
protected:
    QuitWatchdog::Expired expiry() {
        return [this](std::string_view stage) { expiredIn = std::string(stage); };
    }
    // The watchdog's thread reads the descriptor; the test waits for that, never for long.
    static bool becomesArmed(const QuitWatchdog& watchdog) {
        const auto givingUp = std::chrono::steady_clock::now() + 60s;
        while (!watchdog.isArmed() && std::chrono::steady_clock::now() < givingUp) {
            std::this_thread::yield();
        }
        return watchdog.isArmed();
    }

    ManualExecutor executor;
    ManualClock clock;
    std::optional<std::string> expiredIn;
};

TEST_F(QuitWatchdogTest, AnArmedQuitThatDoesNotEndInTimeExpiresInTheStageItReached) {
    QuitWatchdog watchdog(kBound, clock, executor, expiry());
    watchdog.arm("giving the Dock back");
    clock.advance(kBound / 2, executor);
    // Arming again names the stage; the bound still runs from the first arming.
    watchdog.arm("closing the program's windows and controllers");
    watchdog.setStage("stopping the work queues");
    clock.advance(kBound / 2 - 1ns, executor);
    EXPECT_FALSE(expiredIn);
    clock.advance(1ns, executor);
    EXPECT_EQ(expiredIn, "stopping the work queues");
}

TEST_F(QuitWatchdogTest, OneByteOnItsDescriptorArmsItAsASignalHandlerDoes) {
    QuitWatchdog watchdog(kBound, clock, executor, expiry());
    EXPECT_FALSE(watchdog.isArmed());
    clock.advance(kBound, executor);
    EXPECT_FALSE(expiredIn) << "never armed, never expired";
    const char signalNumber = SIGTERM;
    ASSERT_EQ(::write(watchdog.alarmDescriptor(), &signalNumber, 1), 1);
    ASSERT_TRUE(becomesArmed(watchdog));
    clock.advance(kBound, executor);
    EXPECT_EQ(expiredIn, QuitWatchdog::kAwaitingTheQuit);
}

TEST_F(QuitWatchdogTest, AQuitThatEndsInTimeLeavesNothingToExpire) {
    // Main's end destroys the watchdog: neither a pending bound nor one already handed to the
    // executor expires afterwards, and destroying it does not wait for the bound.
    for (const bool handedOver : {false, true}) {
        SCOPED_TRACE(handedOver ? "expiry handed to the executor" : "bound pending");
        {
            QuitWatchdog watchdog(kBound, clock, executor, expiry());
            watchdog.arm("giving the Dock back");
            if (handedOver) {
                clock.advance(kBound);
            }
        }
        clock.advance(kBound, executor);
        executor.runUntilIdle();
        EXPECT_FALSE(expiredIn);
    }
}

TEST_F(QuitWatchdogTest, AQuitSignalArmsItFromTheHandlerBeforeTheEventLoopHearsIt) {
    test_support::qtApplication();
    QuitWatchdog watchdog(kBound, clock, executor, expiry());
    std::string heard;
    {
        ProgramSignals signals([&heard](const char* name) { heard = name; }, {}, watchdog.alarmDescriptor());
        ASSERT_TRUE(signals.isInstalled());
        ::raise(SIGTERM);
        // No event has been processed: only the handler ran.
        ASSERT_TRUE(becomesArmed(watchdog));
        EXPECT_TRUE(heard.empty());
        clock.advance(kBound, executor);
        EXPECT_EQ(expiredIn, QuitWatchdog::kAwaitingTheQuit);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(heard, "SIGTERM");
}

TEST(QuitWatchdogDeathTest, ByDefaultAStalledQuitIsLoggedAndEndsTheProcessAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // As the program runs it: the real clock and a thread of its own.
            SystemClock clock;
            RunLoopThread thread("quit bound");
            QuitWatchdog watchdog(0ms, clock, thread);
            watchdog.arm("closing the platform");
            // The stall: the main thread never gets further.
            for (;;) {
                ::pause();
            }
        },
        ::testing::ExitedWithCode(QuitWatchdog::kStalledExitStatus),
        "Quitting did not end within 0 seconds, closing the platform; ending the process now");
}

} // namespace
} // namespace zelmar::app
