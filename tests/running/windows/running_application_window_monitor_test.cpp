#include "running/windows/running_application_window_monitor.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"
#include "foundation/observation/observation_tracking.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

namespace zelmar {
namespace {

using namespace std::chrono_literals;

const Uuid kMain = Uuid::fromString("00000000-0000-0000-0000-0000000000A1").value();

// Answers the windows it holds, after the fetch time on the clock, and counts the reads.
class ScriptedWindowSource final : public RunningApplicationWindowSourcing {
public:
    explicit ScriptedWindowSource(Clock& clock) : clock_(clock) {}

    Task<std::vector<RunningApplicationWindow>> windows() override {
        ++reads;
        return answer(current, &clock_, fetchTime);
    }

    std::vector<RunningApplicationWindow> current;
    Duration fetchTime = Duration::zero();
    int reads = 0;

private:
    static Task<std::vector<RunningApplicationWindow>> answer(std::vector<RunningApplicationWindow> windows,
                                                              Clock* clock, Duration fetchTime) {
        if (fetchTime > Duration::zero()) {
            co_await sleepFor(*clock, fetchTime);
        }
        co_return windows;
    }

    Clock& clock_;
};

class WindowMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        source = std::make_shared<ScriptedWindowSource>(clock);
        monitor = RunningApplicationWindowMonitor::create(executor, executor, source,
                                                          RunningApplicationWindowMonitor::continuousSleep(clock));
    }

    static RunningApplicationWindowPollingConfiguration configuration(double interval = 10,
                                                                      std::set<std::int32_t> pids = {7}) {
        return {{{kMain, Rect(0, 0, 1440, 900), 24}}, std::move(pids), interval};
    }

    // Window 40 of process 7 on the main display: on screen, off it, or reported closed by a source.
    static RunningApplicationWindow windowOnMain(bool isVisible, std::optional<bool> isOpen) {
        return {.id = 40,
                .processIdentifier = 7,
                .frame = Rect(100, 100, 800, 600),
                .isVisible = isVisible,
                .layer = 0,
                .isOpen = isOpen};
    }
    static RunningApplicationWindow onScreenWindow() { return windowOnMain(true, std::nullopt); }
    static RunningApplicationWindow offScreenWindow() { return windowOnMain(false, std::nullopt); }
    static RunningApplicationWindow closedWindow() { return windowOnMain(false, false); }

    std::map<std::int32_t, bool> onMain() const {
        return monitor->snapshot().value().processVisibilityByDisplayRecordID.at(kMain);
    }

    void advance(Duration by) { clock.advance(by, executor); }

    ManualExecutor executor;
    ManualClock clock;
    std::shared_ptr<ScriptedWindowSource> source;
    std::shared_ptr<RunningApplicationWindowMonitor> monitor;
};

TEST_F(WindowMonitorTest, PollsAtOnceThenThreeTimesASecondApartThenEveryInterval) {
    source->current = {onScreenWindow()};
    monitor->updatePolling(configuration(10));
    EXPECT_TRUE(monitor->isPolling());
    EXPECT_FALSE(monitor->snapshot());
    executor.runUntilIdle();
    EXPECT_EQ(source->reads, 1);
    EXPECT_EQ(onMain(), (std::map<std::int32_t, bool>{{7, true}}));

    const std::vector<std::pair<Duration, int>> steps{{999ms, 1},  {1ms, 2}, {1s, 3}, {1s, 4},
                                                      {9999ms, 4}, {1ms, 5}, {10s, 6}};
    for (const auto& [by, reads] : steps) {
        advance(by);
        EXPECT_EQ(source->reads, reads) << "after "
                                        << std::chrono::duration<double>(clock.now().time_since_epoch()).count();
    }
}

TEST_F(WindowMonitorTest, AnEqualConfigurationKeepsTheRunningPollAndItsWarmUp) {
    monitor->updatePolling(configuration(1));
    executor.runUntilIdle();
    advance(1s);
    ASSERT_EQ(source->reads, 2);

    LogCapture logs;
    monitor->updatePolling(configuration(0.5));
    executor.runUntilIdle();
    EXPECT_EQ(source->reads, 2);
    EXPECT_EQ(monitor->configuration()->interval, 1);
    ASSERT_EQ(logs.messages("windows").size(), 1U);
    EXPECT_NE(logs.messages("windows")[0].find("is outside"), std::string::npos);
    advance(1s);
    EXPECT_EQ(source->reads, 3);

    monitor->updatePolling(configuration(1, {7, 8}));
    executor.runUntilIdle();
    EXPECT_EQ(source->reads, 4);
}

struct IntervalCase {
    double given;
    double normalized;
    const char* logged;
};

TEST_F(WindowMonitorTest, RepairsTheIntervalAndLogsTheRepair) {
    const IntervalCase cases[] = {{std::numeric_limits<double>::quiet_NaN(), 10, "Invalid running-application window"},
                                  {std::numeric_limits<double>::infinity(), 10, "Invalid running-application window"},
                                  {0.25, 1, "is outside"},
                                  {200'000, 86'400, "is outside"},
                                  {30, 30, nullptr}};
    for (const IntervalCase& item : cases) {
        LogCapture logs;
        monitor->updatePolling(configuration(item.given));
        EXPECT_EQ(monitor->configuration()->interval, item.normalized) << item.given;
        const std::vector<std::string> messages = logs.messages("windows");
        if (item.logged) {
            ASSERT_EQ(messages.size(), 1U) << item.given;
            EXPECT_NE(messages[0].find(item.logged), std::string::npos) << messages[0];
        } else {
            EXPECT_TRUE(messages.empty()) << item.given;
        }
    }
}

TEST_F(WindowMonitorTest, ARefreshCutsTheWaitShortAndSeveralGiveOnePoll) {
    monitor->requestRefresh();
    executor.runUntilIdle();
    EXPECT_EQ(source->reads, 0);

    monitor->updatePolling(configuration());
    executor.runUntilIdle();
    advance(3s);
    ASSERT_EQ(source->reads, 4);

    monitor->requestRefresh();
    monitor->requestRefresh();
    executor.runUntilIdle();
    EXPECT_EQ(source->reads, 5);
    advance(9999ms);
    EXPECT_EQ(source->reads, 5);
    advance(1ms);
    EXPECT_EQ(source->reads, 6);
}

TEST_F(WindowMonitorTest, ARefreshDuringAFetchPollsAgainRightAfterIt) {
    source->fetchTime = 500ms;
    monitor->updatePolling(configuration());
    executor.runUntilIdle();
    ASSERT_EQ(source->reads, 1);
    monitor->requestRefresh();
    monitor->requestRefresh();

    const std::vector<std::pair<Duration, int>> steps{{500ms, 2}, {500ms, 2}, {999ms, 2}, {1ms, 3}};
    for (const auto& [by, reads] : steps) {
        advance(by);
        EXPECT_EQ(source->reads, reads);
    }
}

TEST_F(WindowMonitorTest, AFetchOfAReplacedConfigurationIsNotPublished) {
    const Uuid side = Uuid::fromString("00000000-0000-0000-0000-0000000000B2").value();
    source->current = {onScreenWindow()};
    source->fetchTime = 500ms;
    monitor->updatePolling(configuration());
    executor.runUntilIdle();
    RunningApplicationWindowPollingConfiguration replacement{{{side, Rect(0, 0, 1440, 900), 24}}, {7}, 10};
    monitor->updatePolling(replacement);
    executor.runUntilIdle();
    ASSERT_EQ(source->reads, 2);

    advance(500ms);
    ASSERT_TRUE(monitor->snapshot());
    EXPECT_EQ(monitor->snapshot()->processVisibilityByDisplayRecordID,
              (std::map<Uuid, std::map<std::int32_t, bool>>{{side, {{7, true}}}}));
    advance(1500ms);
    EXPECT_EQ(source->reads, 3);
}

TEST_F(WindowMonitorTest, PublishesOnlyAChangedSnapshot) {
    source->current = {onScreenWindow()};
    monitor->updatePolling(configuration());
    executor.runUntilIdle();

    int notifications = 0;
    const ObservationHandle tracking =
        withObservationTracking([&] { (void)monitor->snapshot(); }, [&] { ++notifications; });
    advance(1s);
    EXPECT_EQ(source->reads, 2);
    EXPECT_EQ(notifications, 0);

    source->current = {closedWindow()};
    advance(1s);
    EXPECT_EQ(notifications, 1);
    EXPECT_TRUE(onMain().empty());
}

TEST_F(WindowMonitorTest, StoppingClearsTheSnapshotButKeepsTheWindowsSeenOnScreen) {
    source->current = {onScreenWindow()};
    monitor->updatePolling(configuration());
    executor.runUntilIdle();

    monitor->updatePolling(std::nullopt);
    EXPECT_FALSE(monitor->isPolling());
    EXPECT_FALSE(monitor->snapshot());
    EXPECT_FALSE(monitor->configuration());
    advance(60s);
    EXPECT_EQ(source->reads, 1);
    EXPECT_EQ(monitor->windowIDsObservedVisible(), (std::set<std::uint32_t>{40}));

    source->current = {offScreenWindow()};
    monitor->updatePolling(configuration());
    executor.runUntilIdle();
    EXPECT_EQ(onMain(), (std::map<std::int32_t, bool>{{7, false}}));
}

TEST_F(WindowMonitorTest, AnEmptyWindowListEmptiesEveryDisplay) {
    source->current = {onScreenWindow()};
    monitor->updatePolling(configuration());
    executor.runUntilIdle();
    source->current.clear();
    advance(1s);
    EXPECT_TRUE(onMain().empty());
    EXPECT_EQ(monitor->snapshot()->processVisibilityByDisplayRecordID.size(), 1U);
}

TEST_F(WindowMonitorTest, ReleasingTheMonitorEndsItsPolling) {
    monitor->updatePolling(configuration());
    executor.runUntilIdle();
    monitor.reset();
    advance(60s);
    executor.runUntilIdle();
    EXPECT_EQ(source->reads, 1);
    EXPECT_EQ(clock.pendingTimerCount(), 0U);
}

} // namespace
} // namespace zelmar
