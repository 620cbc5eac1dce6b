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

// One-off work due within a while comes at the last tick before its end, to share that tick's wake;
// with no tick after now and within it, at its end.
TEST(TickGrid, OneOffWorkComesAtTheLastTickWithinItsWhile) {
    TickGrid grid(10s);
    ASSERT_EQ(grid.firstDeadline(kStart, 10s), kStart + 10s);
    const struct {
        Duration startedAfter;
        Duration within;
        Duration dueAfter;
    } cases[] = {
        {1500ms, 20s, 20s},   // the tick 18.5 s on, not the one 28.5 s on
        {0s, 20s, 20s},       // a tick at its end is within it
        {10s, 20s, 30s},      // started on a tick: the one two steps on
        {1500ms, 5s, 6500ms}, // no tick within: at its end
        {10s, 5s, 15s},       // the tick it started on is not after now
        {-25s, 20s, -10s},    // before the origin too
        {-25s, 4s, -21s},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(grid.lastDeadlineWithin(kStart + entry.startedAfter, entry.within), kStart + entry.dueAfter)
            << entry.startedAfter.count() << " ns after, within " << entry.within.count() << " ns";
    }
}

// Asked first, the while's end starts the grid.
TEST(TickGrid, OneOffWorkAskedFirstStartsTheGrid) {
    TickGrid grid(10s);
    EXPECT_EQ(grid.lastDeadlineWithin(kStart, 20s), kStart + 20s);
    EXPECT_EQ(grid.firstDeadline(kStart + 5s, 10s), kStart + 20s);
}

} // namespace
} // namespace zelmar
