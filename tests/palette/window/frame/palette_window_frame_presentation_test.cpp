/*
 * Checks the state a palette window's frame presentation holds between the controller and the
 * drawn content. Publishing a target frame starts a new revision and drops the presented geometry;
 * later reports and animation completions count only if they match that revision. An accepted
 * report is passed on at once, while geometry changes are gathered and delivered through the
 * executor. Further tests cover observed values that must not notify without a change, and the
 * hovered item, which is picked again when either the pointer or the geometry moves.
 */
#include "palette/window/frame/palette_window_frame_presentation.h"

#include <gtest/gtest.h>

#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"
#include "foundation/observation/observation_tracking.h"

namespace zelmar {
namespace {

class PaletteWindowFramePresentationTest : public ::testing::Test {
protected:
    // The two counters tell the two kinds of notice apart: reports rises as soon as a report is
    // accepted, geometryChanges only when the executor runs.
    PaletteWindowFramePresentationTest() {
        presentation->onGeometryChanged = [this] { ++geometryChanges; };
        presentation->onGeometryReported = [this](const PalettePresentedWindowGeometry&) { ++reports; };
    }

    // Has to come before the presentation, which is created from it during member initialization.
    ManualExecutor main;
    std::shared_ptr<PaletteWindowFramePresentation> presentation = PaletteWindowFramePresentation::create(main);
    int geometryChanges = 0;
    int reports = 0;
};

TEST_F(PaletteWindowFramePresentationTest, OnlyTheNewestAnimatedRevisionsCompletionIsAccepted) {
    presentation->publishTargetFrame(Rect(0, 0, 500, 100), Rect(50, 0, 400, 80), ui::Animation::easeInOut(0.25));
    presentation->publishTargetFrame(Rect(0, 0, 500, 100), Rect(60, 0, 400, 80), ui::Animation::easeInOut(0.25));
    // Revisions count from 1, so the second publish has made this one out of date.
    EXPECT_FALSE(presentation->consumeCompletion(1));
    EXPECT_TRUE(presentation->consumeCompletion(2));
    // A completion can be used only once, even while its revision is still the newest.
    EXPECT_FALSE(presentation->consumeCompletion(2));
    presentation->publishTargetFrame(Rect(0, 0, 500, 100), Rect(70, 0, 400, 80), std::nullopt);
    EXPECT_TRUE(presentation->viewport()->suppressesContentAnimation);
    // Revision 3 was published without an animation, so there is no completion to wait for,
    // although it is the newest.
    EXPECT_FALSE(presentation->consumeCompletion(3));
}

TEST_F(PaletteWindowFramePresentationTest, StaleAndRepeatedReportsAreIgnoredAndDeliveriesCoalesce) {
    presentation->publishTargetFrame(Rect(0, 0, 500, 100), Rect(50, 0, 400, 80), ui::Animation::easeOut(0.2));
    PalettePresentedWindowGeometry geometry;
    geometry.frame = Rect(50, 0, 400, 80);
    // Revision 0 is older than the one just published, so the report is dropped before any
    // callback.
    presentation->reportPresentedGeometry(geometry, 0);
    EXPECT_EQ(reports, 0);
    presentation->reportPresentedGeometry(geometry, 1);
    // Equal to the geometry already held, so it is not counted.
    presentation->reportPresentedGeometry(geometry, 1);
    EXPECT_EQ(reports, 1);
    // The revision is the same but the content differs, which is enough for the report to be
    // accepted.
    geometry.magnifiedBackgroundFrame = Rect(40, 0, 420, 100);
    presentation->reportPresentedGeometry(geometry, 1);
    EXPECT_TRUE(presentation->hasPresentedMagnification());
    main.runUntilIdle();
    // Two reports were accepted before the executor ran, yet they give a single delivery.
    EXPECT_EQ(geometryChanges, 1);

    // The frames are the same as before, but a publish still starts a new revision. It clears the
    // geometry, and that counts as one more change.
    presentation->publishTargetFrame(Rect(0, 0, 500, 100), Rect(50, 0, 400, 80), std::nullopt);
    EXPECT_FALSE(presentation->presentedGeometry());
    main.runUntilIdle();
    EXPECT_EQ(geometryChanges, 2);
}

TEST_F(PaletteWindowFramePresentationTest, TheMagnificationPointerKeepsItsAnchorWhenThePointerLeaves) {
    int changes = 0;
    auto tracking = withObservationTracking([&] { presentation->magnificationPointer(); }, [&] { ++changes; });
    // There was no point before, so clearing it changes nothing and must not notify.
    presentation->setMagnificationPoint(std::nullopt);
    EXPECT_EQ(changes, 0);
    presentation->setMagnificationPoint(Point{10, 5});
    presentation->setMagnificationPoint(std::nullopt);
    EXPECT_EQ(presentation->magnificationPointer().current, std::nullopt);
    EXPECT_EQ(presentation->magnificationPointer().anchor, (Point{10, 5}));
    presentation->setMagnificationPoint(Point{12, 5});
    EXPECT_EQ(presentation->magnificationPointer().anchor, (Point{12, 5}));
    // Three real changes followed, but a tracking reports only the first change after its read, so
    // the count stops at one.
    EXPECT_EQ(changes, 1);
}

TEST_F(PaletteWindowFramePresentationTest, TheSameDrawingFrameTwiceNotifiesOnce) {
    int changes = 0;
    auto tracking = withObservationTracking([&] { presentation->drawingScreenFrame(); }, [&] { ++changes; });
    presentation->setDrawingScreenFrame(Rect(0, 0, 1440, 900));
    // The first tracking has already fired for the first frame. This new one is needed to notice a
    // second notice, and the equal frame must not cause any.
    auto again = withObservationTracking([&] { presentation->drawingScreenFrame(); }, [&] { ++changes; });
    presentation->setDrawingScreenFrame(Rect(0, 0, 1440, 900));
    EXPECT_EQ(changes, 1);
}

TEST_F(PaletteWindowFramePresentationTest, AnEnvelopeAdjustmentKeepsTheRevisionAndItsPendingCompletion) {
    presentation->publishTargetFrame(Rect(0, 0, 500, 100), Rect(50, 0, 400, 80), ui::Animation::easeIn(0.2));
    // Only the envelope is replaced. A new revision here would turn the completion of the running
    // animation into an outdated one.
    presentation->adjustEnvelope(Rect(0, 0, 520, 120));
    EXPECT_EQ(presentation->viewport()->revision, 1U);
    EXPECT_EQ(presentation->viewport()->envelopeFrame, Rect(0, 0, 520, 120));
    EXPECT_TRUE(presentation->consumeCompletion(1));
}

TEST_F(PaletteWindowFramePresentationTest, TheHoveredItemFollowsTheGeometryUnderAPointerThatStays) {
    const PalettePresentationItemID first = PalettePresentationItemID::paletteItem(Uuid::random());
    const PalettePresentationItemID second = PalettePresentationItemID::paletteItem(Uuid::random());
    std::vector<std::optional<PalettePresentationItemID>> hovered;
    presentation->onHoveredItemChanged = [&](const std::optional<PalettePresentationItemID>& item) {
        hovered.push_back(item);
    };
    presentation->publishTargetFrame(Rect(0, 0, 500, 100), Rect(0, 0, 400, 80), std::nullopt);
    // Reports the two cells in a fixed order with the current revision and runs the executor, so
    // any hover change has been delivered on return.
    const auto report = [&](Rect firstCell, Rect secondCell) {
        PalettePresentedWindowGeometry geometry;
        geometry.tooltipHitRegions = {{first, firstCell, std::nullopt}, {second, secondCell, std::nullopt}};
        presentation->reportPresentedGeometry(geometry, presentation->revision());
        main.runUntilIdle();
    };
    // Set without announcing a pointer change, so the first pick comes from the geometry report
    // alone.
    presentation->tooltipPointerInScreen = Point{5, 5};
    {
        // A sink that keeps debug lines hears of each new pick; picking again from the same
        // pointer and geometry says nothing.
        LogCapture logs;
        report(Rect(0, 0, 10, 10), Rect(10, 0, 10, 10));
        // Neither pointer nor geometry has changed since the report, so this must add no second
        // line.
        presentation->tooltipPointerDidChange();
        ASSERT_EQ(logs.lines().size(), 1u);
        EXPECT_NE(logs.lines().front().find("Tooltip selection"), std::string::npos);
        EXPECT_NE(logs.lines().front().find(first.description()), std::string::npos);
    }
    // The magnified cells move under the pointer.
    report(Rect(-10, 0, 10, 10), Rect(0, 0, 10, 10));
    presentation->tooltipPointerDidChange();
    // The pointer leaves and comes back to where it was, over the same geometry.
    presentation->tooltipPointerInScreen.reset();
    presentation->tooltipPointerDidChange();
    presentation->tooltipPointerInScreen = Point{5, 5};
    presentation->tooltipPointerDidChange();
    // One entry for each change: the first report, the shifted cells, the pointer leaving, and its
    // return. The extra calls after each report add none.
    const std::vector<std::optional<PalettePresentationItemID>> expected{first, second, std::nullopt, second};
    EXPECT_EQ(hovered, expected);
    EXPECT_EQ(presentation->tooltipHoveredItemID(), second);
}

TEST_F(PaletteWindowFramePresentationTest,
       AnExchangedReportHandsBackTheGeometryHeldAndARefusedOneStaysWithItsReporter) {
    presentation->publishTargetFrame(Rect(0, 0, 500, 100), Rect(50, 0, 400, 80), std::nullopt);
    PalettePresentedWindowGeometry first;
    first.frame = Rect(50, 0, 400, 80);
    // A separate copy, because an accepted exchange replaces the argument with whatever was held
    // before.
    PalettePresentedWindowGeometry kept = first;
    presentation->exchangePresentedGeometry(kept, presentation->revision());
    EXPECT_EQ(presentation->presentedGeometry(), first);
    // Nothing was held after the publish, so the reporter gets back a default geometry.
    EXPECT_EQ(kept, PalettePresentedWindowGeometry{});
    PalettePresentedWindowGeometry second = first;
    second.magnifiedBackgroundFrame = Rect(40, 0, 420, 100);
    kept = second;
    presentation->exchangePresentedGeometry(kept, presentation->revision());
    EXPECT_EQ(presentation->presentedGeometry(), second);
    EXPECT_EQ(kept, first);
    // A repeat and a report for an older revision are not taken.
    kept = second;
    presentation->exchangePresentedGeometry(kept, presentation->revision());
    EXPECT_EQ(kept, second);
    kept = first;
    // The geometry differs from the one held, so the older revision is the only ground for
    // refusing it.
    presentation->exchangePresentedGeometry(kept, presentation->revision() - 1);
    EXPECT_EQ(kept, first);
    EXPECT_EQ(presentation->presentedGeometry(), second);
    // Only the first two exchanges were accepted; neither of the refused ones reached the
    // callback.
    EXPECT_EQ(reports, 2);
}

} // namespace
} // namespace zelmar
