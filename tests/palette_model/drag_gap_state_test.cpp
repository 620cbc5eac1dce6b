/*
 * Checks that DragGapState tells its observers and advances its animation step only for a real
 * change, and that setting a cell delta replaces any kinds held before.
 */
#include "palette_model/drag_gap_state.h"

#include <gtest/gtest.h>

#include "foundation/observation/observation_tracking.h"

namespace zelmar {
namespace {

std::vector<PaletteLayoutItemKind> items(int count) {
    return std::vector<PaletteLayoutItemKind>(static_cast<std::size_t>(count), PaletteLayoutItemKind::item());
}

TEST(DragGapState, TheSameKindsTwiceNotifyAndAnimateOnce) {
    DragGapState gap;
    int notified = 0;
    auto tracking = withObservationTracking([&] { gap.transientLayoutItemKinds(); }, [&] { ++notified; });
    gap.setTransientLayoutItemKinds(items(4), true, 3);
    // The observation is one-shot, so the unchanged step is what shows that this call did nothing.
    // The delta is 4 kinds less the 3 passed in, so 1.
    gap.setTransientLayoutItemKinds(items(4), true, 3);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(gap.dragGapAnimationStep(), 1U);
    EXPECT_EQ(gap.transientCellDelta(), 1);
}

TEST(DragGapState, ResettingClearsTheKindsEvenWhenTheDeltaWasZeroAndIsOtherwiseANoOp) {
    DragGapState gap;
    gap.setTransientLayoutItemKinds(std::nullopt, true, 3);
    EXPECT_EQ(gap.dragGapAnimationStep(), 0U);

    gap.setTransientLayoutItemKinds(items(3), false, 3);
    EXPECT_EQ(gap.transientCellDelta(), 0);
    // The delta is already 0 (3 less 3). Comparing deltas alone would leave the kinds held.
    gap.setTransientCellDelta(0, true);
    EXPECT_FALSE(gap.transientLayoutItemKinds());
    EXPECT_EQ(gap.dragGapAnimationStep(), 1U);

    gap.setTransientCellDelta(0, true);
    EXPECT_EQ(gap.dragGapAnimationStep(), 1U);
    gap.setTransientCellDelta(-2, false);
    EXPECT_EQ(gap.transientCellDelta(), -2);
}

} // namespace
} // namespace zelmar
