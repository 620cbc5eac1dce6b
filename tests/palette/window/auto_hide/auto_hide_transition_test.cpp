/*
 * Checks the rectangle arithmetic of the auto-hide slide: where a palette rests once hidden, and
 * which part of it may draw on the way. Frames are in display space with y growing upwards, while
 * the clip is answered in the view's own top-left space.
 */
#include "palette/window/auto_hide/auto_hide_transition.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

TEST(AutoHideTransition, TheHiddenFrameLiesJustBeyondTheDisplayAlongTheEdge) {
    const Rect screen(0, 0, 1440, 900);
    const Rect target(500, 4, 400, 80);
    struct Case {
        PaletteEdge edge;
        Rect target;
        Rect hidden;
    };
    const Case cases[] = {
        {PaletteEdge::bottom, target, Rect(500, -80, 400, 80)},
        {PaletteEdge::top, Rect(500, 800, 400, 80), Rect(500, 900, 400, 80)},
        {PaletteEdge::left, Rect(4, 300, 80, 400), Rect(-80, 300, 80, 400)},
        {PaletteEdge::right, Rect(1356, 300, 80, 400), Rect(1440, 300, 80, 400)},
    };
    for (const Case& entry : cases) {
        // The expected frames keep the outer target's full size, so the rectangle inset by 4 must
        // not shrink the result. At the bottom, a height of 80 gives y = 0 - 80 = -80.
        const AutoHideTransition transition{entry.target, entry.target.insetBy(4, 4), screen, entry.edge};
        EXPECT_EQ(transition.hiddenFrame(), entry.hidden) << static_cast<int>(entry.edge);
    }
}

TEST(AutoHideClip, OnlyThePartOnTheDisplayDrawsWhileASlideIsPrepared) {
    const Rect screen(0, 0, 1440, 900);
    const Rect bounds(0, 0, 400, 80);
    EXPECT_EQ(autoHideClipRect(std::nullopt, Rect(500, -40, 400, 80), bounds), bounds);
    EXPECT_EQ(autoHideClipRect(screen, std::nullopt, bounds), bounds);
    // Half below the display's bottom: the upper half of the view, in its top-left space.
    EXPECT_EQ(autoHideClipRect(screen, Rect(500, -40, 400, 80), bounds), Rect(0, 0, 400, 40));
    // At y = -80 the frame only touches the display's bottom, so the answer is nullopt, not a
    // rectangle of zero height.
    EXPECT_EQ(autoHideClipRect(screen, Rect(500, -80, 400, 80), bounds), std::nullopt);
    EXPECT_EQ(autoHideClipRect(screen, Rect(500, 10, 400, 80), bounds), Rect(0, 0, 400, 80));
    // Sliding off the right edge of a display that has a neighbour.
    EXPECT_EQ(autoHideClipRect(screen, Rect(1400, 300, 80, 400), Rect(0, 0, 80, 400)), Rect(0, 0, 40, 400));
}

} // namespace
} // namespace zelmar
