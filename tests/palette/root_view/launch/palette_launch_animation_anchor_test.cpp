/*
 * Drives a PaletteLaunchingIcon through update calls and a hand-advanced animation clock, checking
 * when it hides the icon, which animation its anchor's layer runs and what drawing extent it
 * claims. The icon reacts to changes between successive Inputs, so the order of updates and clock
 * steps matters in each test.
 */
#include "palette/root_view/launch/palette_launching_icon.h"

#include "support/qt/animation_clock.h"

#include <gtest/gtest.h>

#include <map>

namespace zelmar {
namespace {

// Stands in for the palette's drawing space and keeps the latest extent per owner; an empty map
// means that every claim was given back.
class RecordingDrawingSpace final : public PaletteLaunchAnimationDrawingSpace {
public:
    Rect presentedFrame() const override { return frame; }
    void setAnimationDrawingExtent(const Uuid& owner, double extent) override { extents[owner] = extent; }
    void removeAnimationDrawingOwner(const Uuid& owner) override { extents.erase(owner); }

    Rect frame{0, 0, 400, 80};
    std::map<Uuid, double> extents;
};

class PaletteLaunchingIconTest : public ::testing::Test {
protected:
    // Visible, ready and with full motion, so that a test changes only the condition it is about.
    PaletteLaunchingIcon::Inputs inputs(bool launching, RunningApplicationAttentionState attention = {}) {
        PaletteLaunchingIcon::Inputs result;
        result.isLaunching = launching;
        result.attention = attention;
        result.iconSize = 64;
        result.edge = PaletteEdge::bottom;
        result.isVisible = true;
        result.isReady = true;
        result.iconFrameInScreen = Rect(10, 8, 64, 64);
        return result;
    }

    test_support::AnimationClock time;
    RecordingDrawingSpace space;
    // Declared last because it holds a pointer to the space and uses the clock's animator; it is
    // destroyed before either of them.
    PaletteLaunchingIcon icon{time.animator, &space};
};

TEST_F(PaletteLaunchingIconTest, ALaunchBouncesAfterItsDelayUntilTheApplicationRuns) {
    PaletteLaunchingIcon::Inputs launching = inputs(true);
    launching.startDelay = 0.5;
    icon.update(launching);
    ASSERT_TRUE(icon.hidesIcon());
    ASSERT_NE(icon.anchor(), nullptr);
    EXPECT_EQ(space.extents.begin()->second, PaletteLaunchAnimationAnchor::kLaunchDrawingExtent);
    time.advanceSeconds(0.25);
    EXPECT_EQ(icon.anchor()->translation(), Point{}) << "at rest during the start delay";
    // 0.85 s in all, less the 0.5 s delay, is 0.35 s, half of the 0.7 s cycle, where the offset
    // peaks at 19.2.
    time.advanceSeconds(0.6);
    EXPECT_GT(icon.anchor()->translation().y, 15) << "near its peak, half a cycle in";

    icon.update(inputs(false));
    // Long enough for the cycle under way to finish.
    time.advanceSeconds(1);
    time.settle();
    icon.update(inputs(false));
    EXPECT_FALSE(icon.hidesIcon()) << "the cycle after the launch ended was the last";
    EXPECT_EQ(icon.anchor(), nullptr);
    EXPECT_TRUE(space.extents.empty()) << "the drawing extent is given back";
}

TEST_F(PaletteLaunchingIconTest, AttentionCyclesStartTwoSecondsApartAndReachBeyond160Points) {
    space.frame = Rect(0, 0, 400, 40);
    RecordingDrawingSpace& drawing = space;
    icon.update(inputs(false, {Uuid::random(), true}));
    ASSERT_NE(icon.anchor(), nullptr);
    const ui::KeyframeAnimation* first = icon.anchor()->layer().animation(PaletteLaunchAnimationAnchor::kAnimationKey);
    ASSERT_NE(first, nullptr);
    // Copied now, since later cycles replace the animation under this key and the pointer may not
    // outlive that.
    const double firstBegin = first->beginTime;
    // Two steps, so that the end of the bounce at 1.057 s is handled before the end of the pause
    // at 2.0 s.
    time.advanceSeconds(1.1);
    time.settle();
    time.advanceSeconds(1.0);
    time.settle();
    const ui::KeyframeAnimation* second = icon.anchor()->layer().animation(PaletteLaunchAnimationAnchor::kAnimationKey);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->duration, 1.057) << "an attention bounce again";
    // Exactly 2.0 although the clock stands at 2.1: a cycle begins where the schedule puts it, not
    // when the change is noticed.
    EXPECT_NEAR(second->beginTime - firstBegin, 2.0, 1e-9);
    EXPECT_GE(drawing.extents.begin()->second, PaletteLaunchAnimationAnchor::kLaunchDrawingExtent);
}

TEST_F(PaletteLaunchingIconTest, ReducedMotionOrAHiddenIconNeverBounces) {
    icon.update(inputs(false, {std::nullopt, false}));
    PaletteLaunchingIcon::Inputs reduced = inputs(true, {Uuid::random(), false});
    reduced.reduceMotion = true;
    icon.update(reduced);
    EXPECT_FALSE(icon.hidesIcon());
    reduced.reduceMotion = false;
    reduced.isLaunching = false;
    // The same Inputs object keeps the same request identifier; a fresh one would count as a new
    // request.
    icon.update(reduced);
    EXPECT_FALSE(icon.hidesIcon()) << "the request seen under reduced motion is not replayed";

    icon.update(inputs(true));
    ASSERT_TRUE(icon.hidesIcon());
    PaletteLaunchingIcon::Inputs hidden = inputs(true);
    hidden.isVisible = false;
    // No time passes here, unlike at the end of a launch, where the current cycle may finish.
    icon.update(hidden);
    EXPECT_FALSE(icon.hidesIcon()) << "an icon that becomes invisible stops at once";
}

} // namespace
} // namespace zelmar
