/*
 * Drives a palette drag session event by event and checks the edge, anchor and offset it settles
 * on, together with the cursor and the marker window it controls. The fixture shows a bottom
 * palette, builds the session's inputs from the live controller and model, and feeds it mouse
 * events at chosen points. Each drag updates the shared model and moves the real panel, so results
 * are read partly from the session and partly from the model or window. The last test checks the
 * marker's box arithmetic on its own, without a session.
 */
#include "palette/window/drag/palette_drag_session.h"

#include "support/palette/window/palette_window_controller_fixture.h"

#include <gtest/gtest.h>

namespace zelmar::testing {
namespace {

// A whole-palette drag of the fixture's bottom palette on the 1440 × 900 display, 40 points to the
// centimetre, grabbed at its start.
class PaletteDragSessionTest : public PaletteWindowControllerTest {
protected:
    void SetUp() override {
        PaletteWindowControllerTest::SetUp();
        // Set before the palette is shown and before any session copies the screen. It makes the
        // snapping distance of one centimetre 40 points in the tests below.
        screen.pointsPerCentimeter = 40;
        show(plainPalette());
        length = model->layoutMetrics().contentLength();
    }

    // Builds a session wired to the live panel, with one placement context for the whole drag.
    // Neighbouring palettes and taken corners are simulated by passing a context with obstacles or
    // insets.
    std::unique_ptr<PaletteDragSession> start(PaletteDragPlacementContext context = {}) {
        PaletteDragSession::Inputs inputs;
        inputs.displaySnapshot = screen;
        inputs.startEdge = model->configuration().edge;
        inputs.model = model;
        // Counts announcements and does nothing else, so a test can tell one edge change from
        // repeated ones.
        inputs.onEdgeChanged = [this] { ++edgeChanges; };
        inputs.startPresentedFrame = controller->panel().presentedFrame();
        // The palette is held at its very start, so a free palette's offset equals the pointer's x
        // on the bottom edge: a pointer at lower + 30 gives the offset lower + 30.
        inputs.grabFraction = 0;
        // Ignores the edge and the numbers it is asked about and returns the captured copy, so the
        // answer stays the same wherever the palette goes.
        inputs.placementContext = [context](PaletteEdge, double, double, double) { return context; };
        inputs.applyFrame = [this](const Rect& frame) { controller->applyDragFrame(frame); };
        // A triangle 10 points wide and 8 high at the content's origin, or no points at all when
        // the flag is off, which is how a test asks for no marker.
        inputs.anchorTriangle = [this](PaletteEdge, PaletteAnchor, bool, const Rect&, const Rect& content) {
            return triangle ? std::vector<Point>{content.origin, Point(content.minX() + 10, content.minY()),
                                                 Point(content.minX() + 5, content.minY() - 8)}
                            : std::vector<Point>{};
        };
        inputs.referenceWindow = &controller->panel().window();
        // Adjoins the right side of the own display at x 1440, so a pointer at (1600, 300) is over
        // this one.
        inputs.otherDisplayFrames = {Rect(1440, 0, 1024, 768)};
        return std::make_unique<PaletteDragSession>(
            std::move(inputs), std::make_unique<AnchorMarkerPanelController>(main_, *surfaces), *host.pointerInput);
    }

    // Drags with the pointer at `point`; false when the session stopped.
    bool dragTo(PaletteDragSession& session, Point point, std::uint64_t modifiers = 0) {
        // The simulated pointer and the event's location are given the same point, so the session
        // sees one position whichever of them it reads.
        world->input().move(point);
        platform::InputEvent event;
        event.type = platform::EventType::leftMouseDragged;
        event.location = point;
        event.modifierFlags.rawValue = modifiers;
        bool stop = false;
        session.handleEvent(event, stop);
        return !stop;
    }

    PaletteAnchor anchor() const { return model->geometry().currentAnchor(); }
    // Needs a drag before it: until the pointer has moved there is no result, and the optional
    // would be empty.
    double offset(const PaletteDragSession& session) const { return session.dragResult()->second.offset; }

    double length = 0;
    int edgeChanges = 0;
    bool triangle = true;
};

TEST_F(PaletteDragSessionTest, PressAndReleaseWithoutMovingGivesNoResult) {
    auto session = start();
    platform::InputEvent up;
    up.type = platform::EventType::leftMouseUp;
    bool stop = false;
    session->handleEvent(up, stop);
    EXPECT_TRUE(stop);
    EXPECT_FALSE(session->dragResult().has_value());
    bool stopWithoutEvent = false;
    // A missing event ends the session just as a mouse-up does.
    session->handleEvent(std::nullopt, stopWithoutEvent);
    EXPECT_TRUE(stopWithoutEvent);
}

TEST_F(PaletteDragSessionTest, ABottomPaletteKeepsItsEdgeUntilThePointerRisesAboveItsStartingFrame) {
    auto session = start();
    const double top = controller->panel().presentedFrame().maxY();
    // The pointer is exactly level with the frame's top, the last height at which the palette
    // keeps its bottom edge.
    ASSERT_TRUE(dragTo(*session, Point(100, top)));
    EXPECT_EQ(session->dragResult()->first, PaletteEdge::bottom);
    EXPECT_EQ(edgeChanges, 0);
    // Above the frame, near the left edge of the display: the left quarter.
    ASSERT_TRUE(dragTo(*session, Point(50, 450)));
    EXPECT_EQ(session->dragResult()->first, PaletteEdge::left);
    EXPECT_EQ(model->configuration().edge, PaletteEdge::left);
    EXPECT_EQ(edgeChanges, 1);
    // Still on the left side, so the model keeps its edge and no second change is announced.
    ASSERT_TRUE(dragTo(*session, Point(60, 460)));
    EXPECT_EQ(edgeChanges, 1);
}

TEST_F(PaletteDragSessionTest, WithinOneCentimetreOfACornerThePaletteSnapsUnlessCommandIsHeld) {
    auto session = start();
    // The margin is the lowest offset a palette can take on this edge, and so the position of the
    // minimum corner.
    const double lower = model->layoutMetrics().margin;
    // 30 points right of the lowest position: within the 40-point centimetre.
    dragTo(*session, Point(lower + 30, 10));
    EXPECT_EQ(anchor(), PaletteAnchor::cornerMin);
    EXPECT_DOUBLE_EQ(offset(*session), lower);
    EXPECT_EQ(session->dragResult()->second.reference, std::nullopt);
    // The same point with command held: the offset follows the pointer and is not pulled back to
    // the corner.
    dragTo(*session, Point(lower + 30, 10), platform::ModifierFlags::command);
    EXPECT_EQ(anchor(), PaletteAnchor::free);
    EXPECT_DOUBLE_EQ(offset(*session), lower + 30);
    // Farther than a centimetre: no snap.
    dragTo(*session, Point(lower + 41, 10));
    EXPECT_EQ(anchor(), PaletteAnchor::free);
    // At the far end.
    const double upper = 1440 - lower - length;
    dragTo(*session, Point(upper - 20, 10));
    EXPECT_EQ(anchor(), PaletteAnchor::cornerMax);
    EXPECT_DOUBLE_EQ(offset(*session), upper);
    // The window follows at once.
    EXPECT_EQ(controller->panel().window().frame(),
              PaletteFrameSolution::solve(PaletteEdge::bottom, model->layoutMetrics(), screen, upper).windowFrame);
}

TEST_F(PaletteDragSessionTest, TheCentreSnapsOnlyWhileNoOtherPaletteOnTheEdgeIsCentred) {
    const double centre = (1440 - length) / 2;
    {
        auto session = start();
        dragTo(*session, Point(centre + 25, 10));
        EXPECT_EQ(anchor(), PaletteAnchor::center);
        EXPECT_DOUBLE_EQ(offset(*session), centre);
    }
    PaletteDragPlacementContext context;
    // It stands far to the right, away from the dragged palette, and so does not block the
    // position. Its centre anchor alone rules out the snap, and the offset stays at the pointer's
    // 25 points past the centre.
    context.obstacles.push_back(EdgeObstacle{ClosedRange{1300, 1400}, PaletteAnchor::center, 8});
    auto session = start(context);
    dragTo(*session, Point(centre + 25, 10));
    EXPECT_EQ(anchor(), PaletteAnchor::free);
    EXPECT_DOUBLE_EQ(offset(*session), centre + 25);
}

TEST_F(PaletteDragSessionTest, APositionAnotherPaletteBlocksResolvesAsideAndIsNeverCentred) {
    const double centre = (1440 - length) / 2;
    PaletteDragPlacementContext context;
    // Reaches 10 points past both ends of a centred palette. With the pointer at centre + 5 the
    // palette would span centre + 5 to centre + length + 5, wholly inside the obstacle.
    context.obstacles.push_back(EdgeObstacle{ClosedRange{centre - 10, centre + length + 10}, PaletteAnchor::free, 8});
    auto session = start(context);
    dragTo(*session, Point(centre + 5, 10));
    EXPECT_GT(std::abs(offset(*session) - (centre + 5)), 1);
    EXPECT_EQ(anchor(), PaletteAnchor::free);
}

TEST_F(PaletteDragSessionTest, ACornerTakenByAnotherEdgeBumpsTheCornerAnchor) {
    PaletteDragPlacementContext context;
    // Moves the minimum corner from the margin to 70 points plus the margin. The palette still
    // counts as standing in the corner, but is marked as bumped from it.
    context.minCornerInset = 70;
    auto session = start(context);
    dragTo(*session, Point(90, 10));
    EXPECT_EQ(anchor(), PaletteAnchor::cornerMin);
    EXPECT_TRUE(model->geometry().isBumpedFromCorner());
    EXPECT_DOUBLE_EQ(offset(*session), 70 + model->layoutMetrics().margin);
}

TEST_F(PaletteDragSessionTest, OverAnotherDisplayTheCursorSaysNoAndComesBackOnTheOwnDisplay) {
    // The cursor in place before the session starts is the one it must bring back, both on return
    // to the own display and at the end.
    host.pointerInput->setCursor(platform::Cursor::openHand);
    auto session = start();
    dragTo(*session, Point(1600, 300));
    EXPECT_EQ(host.pointerInput->currentCursor(), platform::Cursor::operationNotAllowed);
    EXPECT_EQ(session->dragResult()->first, PaletteEdge::right);
    dragTo(*session, Point(700, 10));
    EXPECT_EQ(host.pointerInput->currentCursor(), platform::Cursor::openHand);
    // Changes the cursor behind the session's back, to show that finish restores the earlier one
    // and does not merely leave the current one.
    host.pointerInput->setCursor(platform::Cursor::arrow);
    session->finish();
    EXPECT_EQ(host.pointerInput->currentCursor(), platform::Cursor::openHand);
}

TEST_F(PaletteDragSessionTest, TheMarkerStandsAroundTheTriangleAtThePalettesLevelAndHidesWithoutOne) {
    // Set before the session starts; the marker takes its level from this reference window.
    controller->panel().window().setLevel(20);
    auto session = start();
    dragTo(*session, Point(700, 10));
    const platform::OwnWindow* marker = session->markers().window();
    ASSERT_NE(marker, nullptr);
    EXPECT_TRUE(marker->isVisible());
    EXPECT_TRUE(marker->ignoresMouseEvents());
    EXPECT_EQ(marker->level(), 20);
    // The triangle's 10 by 8 points with 1.5 added on every side. The first point lies at the
    // triangle's left and 8 points from the apex, hence (1.5, 8 + 1.5) inside the box.
    EXPECT_EQ(marker->frame().size, Size(13, 11));
    EXPECT_EQ(session->markers().canvas()->shape().points.front(), Point(1.5, 9.5));
    triangle = false;
    // Without a triangle the marker window is hidden but kept, so the pointer to it can still be
    // read. Only finish gives the window up.
    dragTo(*session, Point(710, 10));
    EXPECT_FALSE(marker->isVisible());
    session->finish();
    EXPECT_EQ(session->markers().window(), nullptr);
}

// The points span x 10 to 30 and y 5 to 20, so the grown box starts at (8.5, 3.5) and measures 23
// by 18. Its x is added to the display's 100. Its y counts down from the display's top, giving 600
// - 3.5 - 18 = 578.5. The points inside the box are only shifted, not flipped: (10, 20) becomes
// (1.5, 16.5).
TEST(AnchorMarkerPanelGeometryTest, TheBoxGrowsByOneAndAHalfPointsAndStandsBelowTheDisplayTop) {
    const auto geometry =
        AnchorMarkerPanelGeometry::make({Point(10, 20), Point(30, 20), Point(20, 5)}, Rect(100, 0, 800, 600));
    ASSERT_TRUE(geometry.has_value());
    EXPECT_EQ(geometry->frame, Rect(108.5, 578.5, 23, 18));
    EXPECT_EQ(geometry->points, (std::vector<Point>{Point(1.5, 16.5), Point(21.5, 16.5), Point(11.5, 1.5)}));
    // No points give no geometry, rather than an empty box.
    EXPECT_FALSE(AnchorMarkerPanelGeometry::make({}, Rect(0, 0, 10, 10)).has_value());
}

} // namespace
} // namespace zelmar::testing
