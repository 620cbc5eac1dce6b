/*
 * Follows pointer events from the simulated input through the controller, checking which are
 * judged and what a judgement changes: hover eligibility, magnification, the tooltip pointer and
 * click-through. Tests either hand an event straight to handleMonitoredPointerEvent or move the
 * pointer and let the monitors deliver it. Most compare judgedPointerEvents() with an earlier
 * reading, since showing a palette and earlier moves may already have raised it. Tests that need
 * exact regions report a hand-made geometry, stamped with the presentation's current revision.
 */
#include "support/palette/window/palette_window_controller_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "foundation/logging/log_sink.h"

namespace zelmar::testing {
namespace {

class PalettePointerIntakeTest : public PaletteWindowControllerTest {};

TEST_F(PalettePointerIntakeTest, HoverIsEligibleOnlyWhereNoOtherApplicationsWindowCoversThePalette) {
    show(plainPalette());
    const Point inside{700, 40};
    EXPECT_TRUE(controller->isPointerHoverEligible(inside));
    // The other window spans x from 600 to 900, so it covers the point at 700 but not the one at
    // 530; eligibility is lost point by point, not for the whole palette.
    const platform::WindowNumber browser = openForeignWindow(Rect(600, 20, 300, 300));
    EXPECT_FALSE(controller->isPointerHoverEligible(inside));
    EXPECT_TRUE(controller->isPointerHoverEligible(Point(530, 40)));
    // Behind the panel in the window order, the other window no longer counts.
    controller->panel().window().orderFront();
    EXPECT_TRUE(controller->isPointerHoverEligible(inside));
    (void)browser;
}

TEST_F(PalettePointerIntakeTest, OneEventSeenByTwoPathsIsJudgedOnce) {
    using Source = PointerEventSource;
    show(plainPalette());
    platform::InputEvent event;
    event.type = platform::EventType::mouseMoved;
    event.eventNumber = 3;
    event.timestamp = 12.5;
    event.location = Point(700, 40);
    // Taken as a baseline so that the counts below do not depend on what show() caused.
    const int before = controller->judgedPointerEvents();
    controller->handleMonitoredPointerEvent(event, Source::localMonitor, nullptr);
    // Same type, number and timestamp through another source: the first judgement is reused, so
    // the count stays at one above the baseline.
    controller->handleMonitoredPointerEvent(event, Source::trackingArea, nullptr);
    EXPECT_EQ(controller->judgedPointerEvents(), before + 1);
    // The pending record went with its reuse: the same event again is a new judgement.
    controller->handleMonitoredPointerEvent(event, Source::trackingArea, nullptr);
    EXPECT_EQ(controller->judgedPointerEvents(), before + 2);
    // A new timestamp alone makes this a different event. The local monitor's call is judged and
    // the tracking area reuses it, which takes the total from 2 to 3.
    event.timestamp = 12.6;
    controller->handleMonitoredPointerEvent(event, Source::localMonitor, nullptr);
    controller->handleMonitoredPointerEvent(event, Source::trackingArea, nullptr);
    EXPECT_EQ(controller->judgedPointerEvents(), before + 3);
    // A release has no key: it is never reused.
    event.type = platform::EventType::leftMouseUp;
    controller->handleMonitoredPointerEvent(event, Source::localMonitor, nullptr);
    controller->handleMonitoredPointerEvent(event, Source::trackingArea, nullptr);
    // Both deliveries of the release were judged, so 3 becomes 5.
    EXPECT_EQ(controller->judgedPointerEvents(), before + 5);
}

// The signpost of a judged move is written only while signposts are kept.
TEST_F(PalettePointerIntakeTest, AJudgedMoveLeavesATooltipPointerSignpostOnlyWhileSignpostsAreKept) {
    PaletteConfiguration palette = plainPalette();
    palette.appearance.showToolTips = true;
    show(palette);
    // Counts lines that carry both texts, so a signpost written for another source is left out and
    // one move heard by the local monitor gives exactly 1.
    const auto signposts = [](const LogCapture& logs) {
        const std::vector<std::string> lines = logs.lines();
        return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("Tooltip pointer") != std::string::npos &&
                   line.find("source=local monitor") != std::string::npos;
        });
    };
    {
        const LogCapture kept(LogLevel::debug);
        moveTo(Point(700, 40));
        EXPECT_EQ(signposts(kept), 1);
    }
    const LogCapture quiet(LogLevel::info);
    moveTo(Point(710, 40));
    EXPECT_EQ(signposts(quiet), 0);
}

// With magnification the tracking area hears every move inside too; the local monitor hears it
// first, and the tracking area reuses its judgement.
TEST_F(PalettePointerIntakeTest, AMoveOverThePaletteReachesItByTwoPathsAndIsJudgedOnce) {
    for (const bool magnifies : {false, true}) {
        PaletteConfiguration palette = plainPalette();
        palette.appearance.magnificationEnabled = magnifies;
        show(palette);
        ASSERT_EQ(controller->hostingView().tracksMagnification, magnifies);
        moveTo(Point(700, 40));
        // Read after a first move onto the palette, so the work of entering it is not part of the
        // difference.
        const int before = controller->judgedPointerEvents();
        moveTo(Point(710, 40));
        EXPECT_EQ(controller->judgedPointerEvents(), before + 1) << (magnifies ? "magnifying" : "plain");
        // Destroys the controller and drains the main queue before the next pass, so nothing left
        // over from the plain palette can add to the count of the magnifying one.
        controller->destroy();
        controller.reset();
        main_.runUntilIdle();
    }
}

// Over another window of ours far from the palette, its local monitor hears every move; the first
// one out there is judged (magnification ends), the rest only move the tooltip pointer until the
// palette's regions change or the pointer comes back.
TEST_F(PalettePointerIntakeTest, LocalMovesOutsideThePalettesRegionsAreJudgedOnceUntilTheyChange) {
    PaletteConfiguration palette = plainPalette();
    palette.appearance.magnificationEnabled = true;
    palette.appearance.showToolTips = true;
    palette.items = {PaletteItem::makeDivider(Uuid::random()),
                     PaletteItem::makeSpacer(PaletteSpacerKind::regular, Uuid::random())};
    palette.clampSectionsToItems();
    show(palette);
    platform::sim::SimWindowOptions settings;
    // The simulated window server takes its own coordinates, hence the conversion. In AppKit terms
    // the window spans x 100 to 500 and y 300 to 600, which contains the outside points from (200,
    // 400) to (240, 440).
    settings.frame = windowServerRectFromAppKit(Rect(100, 300, 400, 300), world->windows().primaryHeight());
    world->windows().open(world->windows().ownPid(), settings);
    PaletteWindowFramePresentation& presentation = *controller->panel().framePresentation();
    ASSERT_FALSE(model->displayedPresentationItems().empty());
    const PalettePresentationItemID cell = model->displayedPresentationItems().front().id;
    // A geometry with one known cell gives the palette definite regions. It is reported under the
    // current revision, as the presentation takes a revision with every report.
    PalettePresentedWindowGeometry geometry;
    geometry.frame = controller->panel().presentedFrame();
    geometry.items = {cell};
    geometry.itemFrames[cell] = Rect(600, 10, 50, 60);
    geometry.tooltipHitRegions = {{cell, Rect(600, 10, 50, 60), std::nullopt}};
    presentation.reportPresentedGeometry(geometry, presentation.revision());
    moveTo(Point(700, 40));
    ASSERT_TRUE(presentation.magnificationPointer().current.has_value());
    int judged = controller->judgedPointerEvents();
    // Returns the judgements made since the last call and moves the baseline up. With a baseline
    // of 5 and a counter of 6 it returns 1 and leaves 6, so every expectation below covers only
    // the moves just before it.
    const auto judgedSince = [&] {
        return controller->judgedPointerEvents() - std::exchange(judged, controller->judgedPointerEvents());
    };

    moveTo(Point(200, 400));
    EXPECT_EQ(judgedSince(), 1) << "leaving";
    EXPECT_FALSE(presentation.magnificationPointer().current.has_value());
    ASSERT_EQ(presentation.tooltipPointerInScreen, Point(200, 400));
    moveTo(Point(210, 410));
    moveTo(Point(220, 420));
    // Two further moves were heard but not judged; the tooltip pointer at (220, 420) below shows
    // that they still arrived.
    EXPECT_EQ(judgedSince(), 0) << "out there";
    EXPECT_EQ(presentation.tooltipPointerInScreen, Point(220, 420));

    // Renews the regions, so the earlier finding that the pointer is outside no longer holds. The
    // first of the next two moves is judged again and the second is not, giving 1 for both.
    relayout();
    moveTo(Point(230, 430));
    moveTo(Point(240, 440));
    EXPECT_EQ(judgedSince(), 1) << "after the regions changed";

    moveTo(Point(700, 40));
    EXPECT_EQ(judgedSince(), 1) << "back over the palette";
    EXPECT_TRUE(presentation.magnificationPointer().current.has_value());
}

// While magnification follows the pointer, the window lets clicks through only over drawing space
// off the palette's content.
TEST_F(PalettePointerIntakeTest, WhileMagnifyingTheWindowLetsClicksThroughOnlyOffItsContent) {
    PaletteConfiguration palette = plainPalette();
    palette.appearance.magnificationEnabled = true;
    show(palette);
    platform::OwnWindow& window = controller->panel().window();
    struct Case {
        const char* where;
        Point point;
        bool passes;
    };
    // The steps share one window and run in order, so each return to the content also checks that
    // click-through is switched off again, not merely that it starts off.
    for (const Case& step : std::vector<Case>{{"over the content", Point(700, 40), false},
                                              {"over the drawing space above it", Point(700, 200), true},
                                              {"over the content again", Point(700, 40), false},
                                              {"over the drawing space beside it", Point(300, 40), true},
                                              {"back over the content", Point(600, 30), false}}) {
        moveTo(step.point);
        EXPECT_EQ(window.ignoresMouseEvents(), step.passes) << step.where;
    }
}

// Magnified cells sit at fractional places, some reaching out of the window; the palette's region
// unites them all, margins and flipped rectangles included, to the bit.
TEST_F(PalettePointerIntakeTest, ThePalettesInterestRegionUnitesItsFramesAndEveryTooltipRegion) {
    PaletteConfiguration palette = plainPalette();
    palette.appearance.magnificationEnabled = true;
    palette.items = {PaletteItem::makeDivider(Uuid::random()),
                     PaletteItem::makeSpacer(PaletteSpacerKind::regular, Uuid::random())};
    palette.clampSectionsToItems();
    show(palette);
    const auto& items = model->displayedPresentationItems();
    ASSERT_FALSE(items.empty());
    PalettePresentedWindowGeometry geometry;
    geometry.frame = controller->panel().presentedFrame();
    // The second region has negative sizes: from (990.5, 120.25) it spans x 930.377 to 990.5 and y
    // 89.5 to 120.25. The margin of the first starts at 499.9, left of its cell at 500.1234567, so
    // leaving out margins would change the union.
    geometry.tooltipHitRegions = {
        {items[0].id, Rect(500.1234567, 10.3, 47.777777, 91.0000001), Rect(499.9, 0.1, 48.3, 10.2)},
        {items[0].id, Rect(990.5, 120.25, -60.123, -30.75), std::nullopt},
    };
    PaletteWindowFramePresentation& presentation = *controller->panel().framePresentation();
    presentation.reportPresentedGeometry(geometry, presentation.revision());
    // Lets work queued by the report run before the regions are read.
    main_.runUntilIdle();

    // Rebuilds the region independently from the panel's two frames and every reported rectangle,
    // then compares without tolerance, so rounding anywhere in the controller's result would show.
    Rect expected = controller->panel().presentedFrame().unionWith(controller->panel().interactionFrame());
    for (const PaletteTooltipHitRegion& region : geometry.tooltipHitRegions) {
        expected = expected.unionWith(region.cellFrame);
        if (region.marginFrame) {
            expected = expected.unionWith(*region.marginFrame);
        }
    }
    const auto& regions = controller->pointerInterestRegions();
    ASSERT_TRUE(regions && !regions->empty());
    EXPECT_EQ(regions->front(), expected);
    // Guards the test itself: the flipped region reaches y 120.25, so the expected union must be
    // taller than the window and cannot be matched by the window's frame alone.
    EXPECT_GT(expected.maxY(), kWindowFrame.maxY());
}

TEST_F(PalettePointerIntakeTest, HoveringAConcealedOrWithdrawnPaletteIsNeverEligible) {
    show(autoHidingPalette());
    PaletteHostingView& view = controller->hostingView();
    // The view asks through a callback, which has to be set before it can be called below.
    ASSERT_TRUE(view.pointerHoverIsEligible);
    const Point overPalette(700, 40);
    EXPECT_FALSE(view.pointerHoverIsEligible(overPalette)) << "concealed";
    // The bottom edge reveals the palette without any time being advanced. The point asked about
    // stays the same throughout, so the answers differ only through the palette's state.
    moveTo(Point(720, 2));
    ASSERT_TRUE(controller->isRevealed());
    EXPECT_TRUE(view.pointerHoverIsEligible(overPalette));
    controller->setTemporarilyOrderedOut(true);
    controller->withdrawWindows();
    EXPECT_FALSE(view.pointerHoverIsEligible(overPalette)) << "withdrawn";
}

} // namespace
} // namespace zelmar::testing
