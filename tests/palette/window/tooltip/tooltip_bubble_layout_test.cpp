#include "palette/window/tooltip/tooltip_bubble.h"

#include "platform/sim/system/sim_text_measurement.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

// Fixed advances: 7 points a unit at 14 points and 6 at 12; lines 16.8 and 14.4 points tall.
const platform::sim::SimTextMeasurement kMeasurement;

TEST(TooltipBubbleLayoutTest, ATitleIsPaddedOnItsBubbleWithRoomForTheArrowAndTheMargin) {
    const TooltipBubbleLayout layout =
        TooltipBubbleLayout::make(kMeasurement, "Notes", std::nullopt, BubbleArrowEdge::bottom, 2);
    // 35 wide, 16.8 tall rounded up to the half point; 13 either side, 4.5 above and below, the
    // arrow's 7 below, 4 of margin all round.
    EXPECT_EQ(layout.titleFrame, Rect(17, 8.5, 35, 17));
    EXPECT_EQ(layout.shapeRect, Rect(4, 4, 61, 33));
    EXPECT_EQ(layout.size, (Size{69, 41}));
    EXPECT_FALSE(layout.subtitleFrame);

    const TooltipBubbleLayout leading =
        TooltipBubbleLayout::make(kMeasurement, "Notes", std::nullopt, BubbleArrowEdge::leading, 2);
    EXPECT_EQ(leading.titleFrame, Rect(24, 8.5, 35, 17));
    EXPECT_EQ(leading.size, (Size{76, 34}));
    EXPECT_EQ(TooltipBubbleLayout::make(kMeasurement, "Notes", std::nullopt, std::nullopt, 2).size, (Size{69, 34}));
}

TEST(TooltipBubbleLayoutTest, ASubtitleTightensTheVerticalPaddingAndHasFourPointsBelowIt) {
    const TooltipBubbleLayout layout =
        TooltipBubbleLayout::make(kMeasurement, "Notes", std::string("Running"), std::nullopt, 2);
    // The lines 1 point closer; 2 above and below instead of 4.5; 4 under the subtitle.
    EXPECT_EQ(layout.titleFrame, Rect(20.5, 6, 35, 17));
    ASSERT_TRUE(layout.subtitleFrame);
    EXPECT_EQ(*layout.subtitleFrame, Rect(17, 22, 42, 14.5));
    EXPECT_EQ(layout.size, (Size{76, 17 - 1 + 14.5 + 4 + 2 * 2 + 8}));
}

TEST(TooltipBubbleLayoutTest, TextIsRoundedUpToTheDisplaysPixels) {
    EXPECT_EQ(TooltipBubbleLayout::make(kMeasurement, "A", std::string("b"), std::nullopt, 1).subtitleFrame->height(),
              15);
    EXPECT_EQ(TooltipBubbleLayout::make(kMeasurement, "A", std::string("b"), std::nullopt, 2).subtitleFrame->height(),
              14.5);
    EXPECT_EQ(TooltipBubbleLayout::make(kMeasurement, "A", std::string("b"), std::nullopt, 0).subtitleFrame->height(),
              15)
        << "an unknown scale counts as 1";
}

TEST(TooltipBubbleLayoutTest, ALargerViewShowsTheBubbleInItsMiddle) {
    const TooltipBubbleLayout layout =
        TooltipBubbleLayout::make(kMeasurement, "Notes", std::nullopt, BubbleArrowEdge::bottom, 2).centredIn({79, 51});
    EXPECT_EQ(layout.shapeRect, Rect(9, 9, 61, 33));
    EXPECT_EQ(layout.titleFrame, Rect(22, 13.5, 35, 17));
}

} // namespace
} // namespace zelmar
