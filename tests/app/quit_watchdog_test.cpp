// The last bound on a quit: armed by the program or by a quit signal's handler, it ends a process
// that has not ended in time, naming where the quit stalled. The bounds here are real time, on the
// watchdog's own thread; every wait for it is bounded too.

#include "app/program_signals.h"
#include "app/quit_watchdog.h"

#include "support/qt/qt_application.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <csignal>
#include <future>
#include <string>
#include <unistd.h>

namespace zelmar::app {
namespace {

using namespace std::chrono_literals;

constexpr auto kLongerThanAnyBoundHere = 60s;

// The stage the watchdog expired in, once it did.
struct Expiry {
    std::promise<std::string> stage;
    std::future<std::string> expired = stage.get_future();

    QuitWatchdog::Expired action() {
        return [this](std::string_view stalled) { stage.set_value(std::string(stalled)); };
    }
    bool happened() { return expired.wait_for(0s) == std::future_status::ready; }
};

TEST(QuitWatchdog, AnArmedQuitThatDoesNotEndInTimeExpiresInTheStageItReached) {
    Expiry expiry;
    QuitWatchdog watchdog(20ms, expiry.action());
    watchdog.arm("giving the Dock back");
    watchdog.setStage("stopping the work queues");
    ASSERT_EQ(expiry.expired.wait_for(kLongerThanAnyBoundHere), std::future_status::ready);
    EXPECT_EQ(expiry.expired.get(), "stopping the work queues");
}

TEST(QuitWatchdog, OneByteOnItsDescriptorArmsItAsASignalHandlerDoes) {
    Expiry expiry;
    QuitWatchdog watchdog(20ms, expiry.action());
    EXPECT_FALSE(watchdog.isArmed());
    const char signalNumber = SIGTERM;
    ASSERT_EQ(::write(watchdog.alarmDescriptor(), &signalNumber, 1), 1);
    ASSERT_EQ(expiry.expired.wait_for(kLongerThanAnyBoundHere), std::future_status::ready);
    EXPECT_EQ(expiry.expired.get(), QuitWatchdog::kAwaitingTheQuit);
    EXPECT_TRUE(watchdog.isArmed());
}

TEST(QuitWatchdog, AQuitThatEndsInTimeOrNoQuitAtAllNeverExpires) {
    // Ending the watchdog (main's end) must not wait for the bound either: the test would hang.
    for (const bool armed : {true, false}) {
        SCOPED_TRACE(armed ? "armed" : "never armed");
        Expiry expiry;
        {
            QuitWatchdog watchdog(armed ? std::chrono::duration_cast<Duration>(1h) : Duration(0), expiry.action());
            if (armed) {
                watchdog.arm("giving the Dock back");
            }
        }
        EXPECT_FALSE(expiry.happened());
    }
}

TEST(QuitWatchdog, AQuitSignalArmsItFromTheHandlerBeforeTheEventLoopHearsIt) {
    test_support::qtApplication();
    Expiry expiry;
    QuitWatchdog watchdog(20ms, expiry.action());
    std::string heard;
    {
        ProgramSignals signals([&heard](const char* name) { heard = name; }, {}, watchdog.alarmDescriptor());
        ASSERT_TRUE(signals.isInstalled());
        ::raise(SIGTERM);
        // No event has been processed: only the handler ran.
        ASSERT_EQ(expiry.expired.wait_for(kLongerThanAnyBoundHere), std::future_status::ready);
        EXPECT_TRUE(heard.empty());
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(heard, "SIGTERM");
    EXPECT_EQ(expiry.expired.get(), QuitWatchdog::kAwaitingTheQuit);
}

TEST(QuitWatchdogDeathTest, ByDefaultAStalledQuitIsLoggedAndEndsTheProcessAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QuitWatchdog watchdog(0ms);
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
