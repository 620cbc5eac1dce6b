/*
 * Pins the launch and attention bounces down in two forms, as offsets computed for a given time
 * and as keyframe animations. Both forms take the palette's edge, which sets the axis and sign of
 * the movement, and a size that scales its height, so a change to one curve has to be matched in
 * the other.
 */
#include "palette/root_view/launch/bounce_curves.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

// Launch time is a fraction of one hop: at size 64 the peak is 0.3 × 64 = 19.2, and a quarter in
// it is 4 × 0.25 × 0.75 of that, 14.4. Attention hops meet at 0.503 and 0.833 and end at 1.057, so
// their peaks lie midway, at 0.2515, 0.668 and 0.945.
TEST(BounceCurves, OffsetsAtFixedTimes) {
    struct Case {
        const char* name;
        bool attention;
        PaletteEdge edge;
        double t;
        Point offset;
    } const cases[] = {
        {"launch at 0", false, PaletteEdge::bottom, 0, {0, 0}},
        {"launch peak, bottom: up", false, PaletteEdge::bottom, 0.5, {0, 19.2}},
        {"launch at 1", false, PaletteEdge::bottom, 1, {0, 0}},
        {"launch before 0 is clamped", false, PaletteEdge::bottom, -3, {0, 0}},
        {"launch after 1 is clamped", false, PaletteEdge::bottom, 4, {0, 0}},
        {"launch quarter, top: down", false, PaletteEdge::top, 0.25, {0, -14.4}},
        {"launch peak, left: right", false, PaletteEdge::left, 0.5, {19.2, 0}},
        {"launch peak, right: left", false, PaletteEdge::right, 0.5, {-19.2, 0}},
        {"attention first peak", true, PaletteEdge::bottom, 0.2515, {0, 64 * 62.0 / 57.0}},
        {"attention second peak", true, PaletteEdge::bottom, 0.668, {0, 64 * 31.0 / 57.0}},
        {"attention third peak", true, PaletteEdge::right, 0.945, {-64 * 15.0 / 57.0, 0}},
        {"attention at a hop boundary", true, PaletteEdge::bottom, 0.503, {0, 0}},
        {"attention at its end", true, PaletteEdge::bottom, 1.057, {0, 0}},
        {"attention after its end", true, PaletteEdge::bottom, 1.5, {0, 0}},
        {"attention before it starts", true, PaletteEdge::bottom, -0.1, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Point offset = c.attention ? attentionBounceOffset(c.edge, c.t, 64) : launchBounceOffset(c.edge, c.t, 64);
        EXPECT_NEAR(offset.x, c.offset.x, 1e-9);
        EXPECT_NEAR(offset.y, c.offset.y, 1e-9);
    }
    // A size of zero or less gives no movement at all, not a bounce in the opposite direction.
    EXPECT_EQ(launchBounceOffset(PaletteEdge::bottom, 0.5, -10), Point{});
    EXPECT_EQ(attentionBounceOffset(PaletteEdge::bottom, 0.2515, 0), Point{});
}

TEST(BounceCurves, KeyframeAnimationsMoveAlongTheEdgesNormal) {
    const ui::KeyframeAnimation launch = makeLaunchBounceAnimation(PaletteEdge::right, 64);
    EXPECT_EQ(launch.keyPath, ui::kTranslationX);
    ASSERT_EQ(launch.values.size(), 3u);
    EXPECT_DOUBLE_EQ(launch.values[1], -19.2) << "a right palette bounces to the left";
    EXPECT_EQ(launch.keyTimes, (std::vector<double>{0, 0.5, 1}));
    EXPECT_EQ(launch.duration, 0.7);
    // One timing function for each stretch between two keyframes, so one fewer than the values.
    EXPECT_EQ(launch.timingFunctions.size(), 2u);

    // Size 57 cancels the divisor in the heights, leaving whole peaks of 62, 31 and 15, negative
    // because a top palette bounces down.
    const ui::KeyframeAnimation attention = makeAttentionBounceAnimation(PaletteEdge::top, 57);
    EXPECT_EQ(attention.keyPath, ui::kTranslationY);
    ASSERT_EQ(attention.values.size(), 7u);
    EXPECT_NEAR(attention.values[1], -62, 1e-9);
    EXPECT_NEAR(attention.values[3], -31, 1e-9);
    EXPECT_NEAR(attention.values[5], -15, 1e-9);
    // The hop boundaries and peaks divided by the duration: 0.2515 / 1.057 is 0.237938 and 0.503 /
    // 1.057 is 0.475875.
    const std::vector<double> keyTimes{0, 0.237938, 0.475875, 0.631977, 0.788079, 0.894040, 1};
    ASSERT_EQ(attention.keyTimes.size(), keyTimes.size());
    for (std::size_t i = 0; i < keyTimes.size(); ++i) {
        EXPECT_NEAR(attention.keyTimes[i], keyTimes[i], 1e-6);
    }
    EXPECT_EQ(attention.duration, 1.057);
    // Each hop rises on the decelerating quadratic: half-way through its rise it has gone 3/4 up.
    EXPECT_NEAR(attention.valueAt(0.237938 / 2), -62 * 0.75, 0.1);

    const ui::KeyframeAnimation pause = makeAttentionPauseAnimation(PaletteEdge::bottom);
    EXPECT_EQ(pause.values, (std::vector<double>{0, 0}));
    EXPECT_TRUE(pause.timingFunctions.empty());
    // Bounce and pause together fill two seconds: 1.057 + 0.943.
    EXPECT_NEAR(pause.duration, 0.943, 1e-12);
    EXPECT_EQ(makeLaunchBounceAnimation(PaletteEdge::bottom, -5).values, (std::vector<double>{0, 0, 0}));
}

} // namespace
} // namespace zelmar
