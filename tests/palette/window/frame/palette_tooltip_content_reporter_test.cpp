/*
 * Follows a tooltip from published content to delivered request. Reporters publish titles for
 * items, the presentation finds the item under the pointer from the hit regions of the presented
 * geometry, and callbacks receive the hovered item and its request. Deliveries go through a manual
 * executor, so nothing arrives until a test runs it, while direct questions about a point are
 * answered at once. The tests also cover who owns the content when several reporters publish to
 * one window, and what remains when the geometry or the pointer goes away.
 */
#include "palette/window/frame/palette_tooltip_content_reporter.h"

#include <gtest/gtest.h>

#include "foundation/async/executors/manual_executor.h"

namespace zelmar {
namespace {

// Random identifiers keep the two items distinct without giving their order any meaning.
const PalettePresentationItemID kItemA = PalettePresentationItemID::paletteItem(Uuid::random());
const PalettePresentationItemID kItemB = PalettePresentationItemID::paletteItem(Uuid::random());

// Only A's title varies, so two calls with the same argument give equal content, and a different
// argument changes the request for A alone.
PaletteTooltipContent contentNaming(const std::string& titleOfA) {
    PaletteTooltipContent content;
    content.paletteIsVisible = true;
    content.showToolTips = true;
    content.requests = {{kItemA, titleOfA, std::nullopt}, {kItemB, "B", std::nullopt}};
    return content;
}

// One window's tooltip pipeline: the presented geometry has item A's cell at x 0..50 with a margin
// band below it to y −10, and item B's cell at x 50..100 reaching down to y −10.
class TooltipPipelineTest : public ::testing::Test {
protected:
    // The callbacks are set first, so nothing is missed. The frame must be published before the
    // geometry is reported, because publishing drops the geometry held and starts a new revision.
    void SetUp() override {
        presentation->onTooltipRequestChanged = [this](const std::optional<PaletteTooltipRequest>& request) {
            requests.push_back(request);
        };
        presentation->onHoveredItemChanged = [this](const std::optional<PalettePresentationItemID>& item) {
            hovered.push_back(item);
        };
        presentation->publishTargetFrame(Rect(0, -10, 100, 60), Rect(0, -10, 100, 60), std::nullopt);
        PalettePresentedWindowGeometry geometry;
        // B's cell begins at x 40 and so overlaps A's cell and margin between x 40 and 50. Which
        // item wins there depends on the order of this list.
        geometry.tooltipHitRegions = {{kItemA, Rect(0, 0, 50, 50), Rect(0, -10, 50, 10)},
                                      {kItemB, Rect(40, -10, 60, 60), std::nullopt}};
        presentation->reportPresentedGeometry(geometry, presentation->revision());
        main.runUntilIdle();
    }

    // Setting the field alone does not tell the presentation that the pointer moved; the second
    // call does. An empty point stands for a pointer that has left.
    void pointAt(std::optional<Point> point) {
        presentation->tooltipPointerInScreen = point;
        presentation->tooltipPointerDidChange();
        main.runUntilIdle();
    }

    // Declared before the presentation, whose initializer uses it: members are initialized in the
    // order of their declaration.
    ManualExecutor main;
    std::shared_ptr<PaletteWindowFramePresentation> presentation = PaletteWindowFramePresentation::create(main);
    std::vector<std::optional<PaletteTooltipRequest>> requests;
    std::vector<std::optional<PalettePresentationItemID>> hovered;
};

TEST_F(TooltipPipelineTest, TheHoveredItemsRequestIsDeliveredOncePerChange) {
    PaletteTooltipContentReporter reporter;
    reporter.update(presentation, contentNaming("A"));
    pointAt(Point(10, 10));
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests.back()->title, "A");
    // The same content again schedules nothing new; a changed title for the same item delivers.
    reporter.update(presentation, contentNaming("A"));
    // The executor reports how much it ran, so zero shows that nothing was queued, not merely that
    // nothing was delivered.
    EXPECT_EQ(main.runUntilIdle(), 0U);
    reporter.update(presentation, contentNaming("A2"));
    main.runUntilIdle();
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_EQ(requests.back()->title, "A2");
    // Another point in A's cell: the item and its title are unchanged, so neither a request nor a
    // hover change follows.
    pointAt(Point(10, 20));
    EXPECT_EQ(requests.size(), 2U);
    EXPECT_EQ(hovered.size(), 1U);
}

TEST_F(TooltipPipelineTest, AnEarlierItemsMarginWinsOverALaterItemsCell) {
    // Inside both A's margin and B's cell, where A wins because it comes first in the list. At x
    // 50 the margin has ended, since its maximum edge is outside, and B answers.
    EXPECT_EQ(presentation->hoveredTooltipItem(Point(45, -5)), kItemA);
    EXPECT_EQ(presentation->hoveredTooltipItem(Point(50, -5)), kItemB);
    // Half-open: the maximum edge of B's cell is outside.
    EXPECT_EQ(presentation->hoveredTooltipItem(Point(100, 10)), std::nullopt);
}

// The answer for a point is kept only while the geometry it came from is presented.
TEST_F(TooltipPipelineTest, TheItemAtAPointFollowsANewGeometry) {
    ASSERT_EQ(presentation->hoveredTooltipItem(Point(10, 10)), kItemA);
    PalettePresentedWindowGeometry swapped;
    swapped.tooltipHitRegions = {{kItemB, Rect(0, 0, 50, 50), std::nullopt}};
    presentation->reportPresentedGeometry(swapped, presentation->revision());
    // Answered from the new geometry without running the executor, so an answer remembered for the
    // same point has to be dropped as soon as the report is taken.
    EXPECT_EQ(presentation->hoveredTooltipItem(Point(10, 10)), kItemB);
    presentation->publishTargetFrame(Rect(0, 0, 10, 10), Rect(0, 0, 10, 10), std::nullopt);
    EXPECT_EQ(presentation->hoveredTooltipItem(Point(10, 10)), std::nullopt);
}

TEST_F(TooltipPipelineTest, WithThePointerGoneNothingIsHoveredEvenWithoutGeometry) {
    pointAt(Point(10, 10));
    ASSERT_EQ(presentation->tooltipHoveredItemID(), kItemA);
    // Publishing a frame discards the geometry but leaves the hovered item standing until the
    // pointer is looked at again.
    presentation->publishTargetFrame(Rect(0, 0, 10, 10), Rect(0, 0, 10, 10), std::nullopt);
    ASSERT_FALSE(presentation->presentedGeometry().has_value());
    // Without geometry a moving pointer keeps the old item; a pointer that left clears it.
    pointAt(Point(70, 10));
    EXPECT_EQ(presentation->tooltipHoveredItemID(), kItemA);
    pointAt(std::nullopt);
    EXPECT_EQ(presentation->tooltipHoveredItemID(), std::nullopt);
    EXPECT_EQ(hovered.back(), std::nullopt);
}

TEST_F(TooltipPipelineTest, TheLaterPublisherOwnsTheContentAndAReporterWithdrawsOnlyItsOwn) {
    PaletteTooltipContentReporter first;
    auto second = std::make_unique<PaletteTooltipContentReporter>();
    first.update(presentation, contentNaming("first"));
    second->update(presentation, contentNaming("second"));
    // A pointer over A is needed for a request to be delivered at all, which the check on the
    // title relies on.
    pointAt(Point(10, 10));
    // The first reporter no longer owns the content, so its withdrawal must leave the second one's
    // in place.
    first.dismantle();
    main.runUntilIdle();
    ASSERT_TRUE(presentation->tooltipContent().has_value());
    EXPECT_EQ(presentation->deliveredTooltipRequest()->title, "second");
    // Destroying a reporter withdraws its content as dismantle does, and the request then changes
    // to none.
    second.reset();
    main.runUntilIdle();
    EXPECT_FALSE(presentation->tooltipContent().has_value());
    EXPECT_EQ(requests.back(), std::nullopt);
}

TEST_F(TooltipPipelineTest, AReporterMovedToAnotherWindowClearsTheOldOne) {
    auto other = PaletteWindowFramePresentation::create(main);
    PaletteTooltipContentReporter reporter;
    reporter.update(presentation, contentNaming("A"));
    reporter.update(other, contentNaming("A"));
    main.runUntilIdle();
    EXPECT_FALSE(presentation->tooltipContent().has_value());
    EXPECT_TRUE(other->tooltipContent().has_value());
    // A null presentation detaches the reporter: the window it published to last loses the content
    // at once, without the executor running.
    reporter.update(nullptr, contentNaming("A"));
    EXPECT_FALSE(other->tooltipContent().has_value());
}

} // namespace
} // namespace zelmar
