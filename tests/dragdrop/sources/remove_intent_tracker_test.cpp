#include "dragdrop/sources/remove_intent_tracker.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace zelmar {
namespace {

const Rect kPalette{100, 0, 400, 80};

TEST(RemoveIntentTrackerTest, RemovalStartsBeyond125PointsAndEndsOnlyAt100) {
    struct Step {
        Point point;
        bool expected;
    };
    // A bottom palette; the pointer goes up from its top edge (y 80) and comes back.
    const Step steps[] = {
        {{300, 40}, false},        // inside
        {{300, 80 + 125}, false},  // exactly 125: not yet
        {{300, 80 + 125.5}, true}, // beyond
        {{300, 80 + 100.5}, true}, // back, still beyond 100
        {{300, 80 + 100}, false},  // exactly 100 ends it
        {{300, 80 + 110}, false},  // below the start threshold again
        {{10, 80 + 90}, true},     // off the corner: dx 90, dy 90, about 127.3
    };
    RemoveIntentTracker tracker;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.point.y);
        EXPECT_EQ(tracker.update(step.point, kPalette), step.expected);
    }
}

TEST(RemoveIntentTrackerTest, AVanishedWindowOrAGarbagePointerNeverMeansRemoval) {
    RemoveIntentTracker tracker;
    EXPECT_FALSE(tracker.update({300, 900}, Rect{})) << "the zero rectangle of a window that is gone";
    EXPECT_FALSE(tracker.update({300, 900}, Rect{100, 0, 0, 80}));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(tracker.update({nan, nan}, kPalette));
    EXPECT_TRUE(tracker.update({300, 400}, kPalette));
    EXPECT_TRUE(tracker.update({nan, 40}, kPalette)) << "a pointer that is not finite leaves the intent as it was";
    EXPECT_TRUE(tracker.update({300, -std::numeric_limits<double>::infinity()}, kPalette));
}

} // namespace
} // namespace zelmar
