#include "foundation/async/clocks/tick_grid.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using namespace std::chrono_literals;

constexpr ContinuousInstant kStart{100s};

// The grid starts with the first deadline asked of it; later jobs join it, none sooner than its
// interval less the slack, and none more than a step later than its interval.
TEST(TickGrid, JobsStartedLaterJoinTheGridOfTheFirst) {
    TickGrid grid(10s);
    ASSERT_EQ(grid.firstDeadline(kStart, 10s), kStart + 10s);
    const struct {
        Duration startedAfter;
        Duration interval;
        Duration dueAfter;
    } cases[] = {
        {0s, 60s, 60s},     // the same turn, a longer interval
        {195ms, 60s, 60s},  // just after a tick: its first sleep 195 ms short
        {1s, 60s, 60s},     // the slack's edge
        {1001ms, 60s, 70s}, // past it: up to a step longer, once
        {3500ms, 10s, 20s}, // waits for the grid rather than come sooner
        {-25s, 10s, -10s},  // before the origin too
        {0s, 1s, 10s},      // a short interval's slack is under half of it: never at once
        {9s, 1s, 10s},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(grid.firstDeadline(kStart + entry.startedAfter, entry.interval), kStart + entry.dueAfter)
            << entry.startedAfter.count() << " ns after, every " << entry.interval.count() << " ns";
    }
}

// Each next deadline counts from the previous one, whatever the handler took; one passed while the
// machine slept joins the grid again.
TEST(TickGrid, NextDeadlinesCountFromThePreviousAndALateOneJoinsTheGridAgain) {
    TickGrid grid(10s);
    const ContinuousInstant first = grid.firstDeadline(kStart, 10s);
    EXPECT_EQ(grid.nextDeadline(first, first + 5ms, 10s), first + 10s);
    EXPECT_EQ(grid.nextDeadline(first, first + 10s, 10s), first + 20s) << "due at the instant itself: late";
    EXPECT_EQ(grid.nextDeadline(first, first + 35s, 10s), first + 50s);
    EXPECT_EQ(grid.nextDeadline(first, first + 35s, 60s), first + 60s) << "not yet due";
}

} // namespace
} // namespace zelmar
