/*
 * Checks how the clip to the palette's display is lifted during a flight: fully before the start,
 * fading as the clock runs, gone at the end. The clock is a plain variable, so the opacity can be
 * read at chosen times.
 */
#include "minimize/animation/zelmar_vek_minimization_clipping.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

// A flight from the main display into a palette hidden on the display to its right.
struct ClippingFixture : ::testing::Test {
    const Rect mainDisplay{0, 0, 1440, 900};
    const Rect rightDisplay{1440, 0, 1920, 1080};
    double now = 10;
    ZelmarVekMinimizationClipping clipping{Rect(200, 200, 400, 300), mainDisplay, Point{0, 0}, [this] { return now; }};
};

TEST_F(ClippingFixture, TheLiftIsTimedFromTheFlightsFirstStartAndEndsWithTheFlight) {
    clipping.setDisplayFrame(rightDisplay);
    EXPECT_EQ(clipping.liftOpacity(), 1) << "before the flight nothing is clipped";
    clipping.start(1.0);
    now = 10.5;
    // The flight began at 10 and lasts 1 s, so 10.9 is 0.9 s into it; timed from this second start
    // it would be just 0.4 s.
    clipping.start(1.0);
    now = 10.9;
    EXPECT_GT(clipping.liftOpacity(), 0);
    EXPECT_LT(clipping.liftOpacity(), 1) << "a second start must not restart the lift's timing";
    clipping.finish();
    clipping.start(1.0);
    EXPECT_EQ(clipping.liftOpacity(), 0) << "a finished flight stays clipped";
}

TEST_F(ClippingFixture, OnlyAClipToAnotherDisplayIsLiftedAndNoneClipsNothing) {
    EXPECT_EQ(clipping.setDisplayFrame(mainDisplay)->size(), 2u) << "its own display keeps the window's area";
    EXPECT_EQ(clipping.liftOpacity(), 0);
    EXPECT_EQ(clipping.setDisplayFrame(rightDisplay)->size(), 1u);
    EXPECT_TRUE(clipping.isRemote());
    // Without a display frame there is no clip, and so nothing to lift.
    EXPECT_FALSE(clipping.setDisplayFrame(std::nullopt).has_value());
    EXPECT_EQ(clipping.liftOpacity(), 0);
}

} // namespace
} // namespace zelmar
