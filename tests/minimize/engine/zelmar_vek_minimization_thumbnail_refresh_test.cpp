/*
 * Tests the scheduler that decides when the thumbnail of a minimized window is taken again. Calls
 * to update register the windows with a suspended flag and an interval, and hovering or activity
 * shifts when each one is due. The fixture supplies a clock read from a member and a timer that
 * holds one action and its deadline, so time passes only in advance(). The recorded refresh times
 * are then compared exactly.
 */
#include "minimize/engine/images/zelmar_vek_minimization_thumbnail_refresh.h"

#include "foundation/async/executors/manual_executor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace zelmar {
namespace {

using Refresh = ZelmarVekMinimizationThumbnailRefresh;

// Each call makes a new Uuid, so two calls with the same number name different windows. Tests that
// speak of one window repeatedly keep the returned value.
ZelmarVekMinimizedWindowID windowNumbered(std::uint32_t number) {
    return {500, std::nullopt, number, Uuid::random()};
}

// The scheduler on a hand-moved clock: `advance` fires the armed timer when its time comes, and
// every refresh is recorded with the time it started.
class ThumbnailRefreshTest : public ::testing::Test {
protected:
    void SetUp() override {
        refresh = Refresh::create({executor,
                                   [this](Refresh::Key key) -> Task<void> {
                                       refreshed.push_back({key.windowID, now});
                                       return done();
                                   },
                                   [this] { return now; },
                                   [this](double delay, std::function<void()> action) {
                                       // Each arming takes a new number, and its cancel function
                                       // works only while that number is the latest. Once timer 2
                                       // is armed, cancelling timer 1 leaves it alone.
                                       const int armed = ++timers;
                                       deadline = now + delay;
                                       fire = std::move(action);
                                       return [this, armed] {
                                           if (armed == timers) {
                                               fire = {};
                                           }
                                       };
                                   }});
    }

    static Task<void> done() { co_return; }

    // Moves the clock in steps of 0.25 s, firing the timer when due.
    void advance(double seconds) {
        const double end = now + seconds;
        // A timer that is already due fires before the clock moves, so its refresh is recorded at
        // the present time, such as 105 and not 105.25.
        fireIfDue();
        while (now < end) {
            // The minimum keeps the last step from passing the end. Quarters are exact in binary,
            // so deadlines such as 101.5 are met without rounding and the tests can compare with
            // plain equality.
            now = std::min(end, now + 0.25);
            fireIfDue();
        }
    }
    void fireIfDue() {
        // Queued work may arm or cancel the timer, so it runs before the deadline is looked at.
        executor.runUntilIdle();
        if (fire && deadline <= now) {
            std::function<void()> action = std::move(fire);
            // The slot is emptied before the action runs, because the action may arm the next
            // timer. Clearing it afterwards would lose that timer.
            fire = {};
            action();
        }
        // Lets the refresh that was just started finish and the next timer be armed.
        executor.runUntilIdle();
    }

    std::vector<double> timesOf(std::uint32_t number) const {
        std::vector<double> times;
        for (const Refreshed& each : refreshed) {
            if (each.window == number) {
                times.push_back(each.at);
            }
        }
        return times;
    }

    struct Refreshed {
        std::uint32_t window;
        double at;
    };
    ManualExecutor executor;
    double now = 100;
    // Means something only while fire holds an action.
    double deadline = 0;
    int timers = 0;
    std::function<void()> fire;
    std::vector<Refreshed> refreshed;
    std::shared_ptr<Refresh> refresh;
};

TEST_F(ThumbnailRefreshTest, IntervalsAreAtLeastOneSecondAndTwentyWhenUnusable) {
    struct Case {
        double given;
        double used;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // Short positive values are raised to 1, while negative, infinite and NaN ones fall back to
    // 20. Zero is left out, since it stops refreshing altogether.
    for (const Case& c : {Case{0.25, 1}, Case{45, 45}, Case{-3, 20}, Case{infinity, 20}, Case{nan, 20}}) {
        refresh->update({windowNumbered(1)}, false, c.given);
        EXPECT_EQ(refresh->interval(), c.used) << c.given;
    }
}

TEST_F(ThumbnailRefreshTest, WindowsRefreshEveryIntervalAndAZeroIntervalStopsEverything) {
    const auto window = windowNumbered(1);
    refresh->update({window}, false, 0.25);
    advance(3);
    // The given 0.25 counts as 1, so the refreshes from 100 on fall at 101, 102 and 103.
    EXPECT_EQ(timesOf(1), (std::vector<double>{101, 102, 103}));

    refresh->update({window}, false, 0);
    EXPECT_FALSE(refresh->isRegistered(window));
    EXPECT_FALSE(refresh->timerDeadline());
    advance(30);
    EXPECT_EQ(timesOf(1).size(), 3u);
}

TEST_F(ThumbnailRefreshTest, AHoveredWindowRefreshesOneSecondAfterItsLastActivity) {
    const auto window = windowNumbered(1);
    refresh->update({window}, false, 20);
    // The activity lies half a second ahead of the clock at 100, which makes the hovered window
    // due at 100.5 + 1 = 101.5.
    refresh->noteActivity(window, 100.5);
    refresh->setHoveredWindows({window});
    advance(2);
    EXPECT_EQ(timesOf(1), (std::vector<double>{101.5}));
    advance(1);
    EXPECT_EQ(timesOf(1), (std::vector<double>{101.5, 102.5})) << "hovered: every second";
    refresh->setHoveredWindows({});
    // The clock goes from 103 to 108, well short of the 20 seconds that apply again.
    advance(5);
    EXPECT_EQ(timesOf(1).size(), 2u) << "no longer hovered: the interval again";
}

TEST_F(ThumbnailRefreshTest, WhileSuspendedOnlyABecomingHoveredWindowRefreshesOncePerHover) {
    const auto window = windowNumbered(1);
    // The flag suspends polling, so even an interval of one second brings nothing between 100 and
    // 105.
    refresh->update({window}, true, 1);
    advance(5);
    EXPECT_TRUE(timesOf(1).empty());
    refresh->setHoveredWindows({window});
    advance(5);
    EXPECT_EQ(timesOf(1), (std::vector<double>{105}));
    // Leaving and entering again counts as a new hover, even with no executor turn between the two
    // calls.
    refresh->setHoveredWindows({});
    refresh->setHoveredWindows({window});
    advance(5);
    EXPECT_EQ(timesOf(1), (std::vector<double>{105, 110}));
}

TEST_F(ThumbnailRefreshTest, ARefreshSoonAfterACaptureIsDeferredToOneSecondAfterIt) {
    const auto window = windowNumbered(1);
    refresh->update({window}, false, 20);
    // The clock stands at 100. A capture at 98.5 is 1.5 seconds old and does not defer; one at
    // 99.5 is half a second old and moves the refresh to 100.5. With no capture time there is
    // nothing to wait for.
    EXPECT_FALSE(refresh->deferIfRecent(window, 98.5));
    EXPECT_FALSE(refresh->deferIfRecent(window, std::nullopt));
    EXPECT_TRUE(refresh->deferIfRecent(window, 99.5));
    EXPECT_EQ(refresh->timerDeadline(), 100.5) << "invalidated: due one second after the capture";
}

TEST_F(ThumbnailRefreshTest, ALeaseEndsWithItsRefreshOrItsWindow) {
    const auto window = windowNumbered(1);
    // lease() returns a function, which is called at once. It answers false here because the
    // window has not been registered.
    EXPECT_FALSE(refresh->lease(window)());
    refresh = Refresh::create(
        {executor, [](Refresh::Key) -> Task<void> { return std::invoke([]() -> Task<void> { co_return; }); },
         [this] { return now; },
         [this](double delay, std::function<void()> action) {
             deadline = now + delay;
             fire = std::move(action);
             return [this] { fire = {}; };
         }});
    refresh->update({window}, false, 1);
    advance(1);
    // The refresh has started and finished; no reservation is left to lease.
    EXPECT_FALSE(refresh->lease(window)());
}

} // namespace
} // namespace zelmar
