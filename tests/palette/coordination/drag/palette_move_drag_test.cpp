/*
 * Runs whole-palette drags through the coordinator and checks where the palette ends up, what is
 * shown meanwhile and what is published when. The fixture queues the mouse events of a drag first
 * and then calls beginPaletteDrag(), which takes them from the event loop until the release. A
 * replaced marker service notes the anchor and the number of windows each time the marker is
 * drawn, so the tests can look into the drag after it has ended. The result is read from the
 * placement stored for the display's resolution.
 */
#include "support/palette/coordination/palette_window_coordinator_fixture.h"

#include "palette/coordination/placement/resolved_placement.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zelmar::test_support {
namespace {

// What held at one drawing of the marker: the anchor the palette would take, and how many windows
// the program had at that moment.
struct Recorded {
    PaletteAnchor anchor = PaletteAnchor::free;
    std::size_t ownWindows = 0;
};

// A whole-palette drag by the edit ring of a palette alone on the bottom of the studio display,
// 40 points to the centimetre, run through the coordinator's tracking loop.
class PaletteMoveDragTest : public PaletteWindowCoordinatorTest {
protected:
    void SetUp() override {
        PaletteWindowCoordinatorTest::SetUp();
        screen = studio();
        // Sets the reach of snapping: one centimetre is 40 points here, so the test distances of
        // 30 and 25 lie inside it and 300 lies outside.
        screen.pointsPerCentimeter = 40;
        attach({builtIn(), screen});
        display = recordOf(2);
        // Set before startCoordinator(), as the services are handed over when the coordinator is
        // made.
        configureCoordinator = [this](PaletteWindowCoordinatorServices& services) {
            services.surfaces = surfaces.get();
            services.anchorMarkerTriangle = [this](PaletteEdge, PaletteAnchor anchor, bool, const Rect&,
                                                   const Rect& content) {
                // The windows are counted before the triangle is returned, so a panel made to show
                // this marker is not in the count yet.
                recorded.push_back({anchor, host.windowRegistry->ownWindowsFrontToBack().size()});
                return std::vector<Point>{content.origin, Point(content.minX() + 10, content.minY()),
                                          Point(content.minX() + 5, content.minY() - 8)};
            };
        };
        store->setPalettes({spacerPalette(1, display, PaletteEdge::bottom)});
        startCoordinator();
        palette = model->paletteModel(uuidNumber(1), display);
        // Length and margin are read from the started palette and not written as numbers, so the
        // tests keep to the layout the program really uses.
        length = palette->layoutMetrics().contentLength();
        margin = palette->layoutMetrics().margin;
    }

    platform::InputEvent mouse(platform::EventType type, Point location, std::int64_t number,
                               std::uint64_t modifiers = 0) const {
        platform::InputEvent event;
        event.type = type;
        event.location = location;
        event.locationInWindow = location;
        event.eventNumber = number;
        event.modifierFlags.rawValue = modifiers;
        return event;
    }

    // Grabs the palette at its middle and drags it so that its start would lie at `desired`,
    // coming from 200 points farther along; then releases it there.
    void drag(double desired, std::uint64_t modifiers) {
        PaletteWindowController* controller = window(uuidNumber(1), display);
        const Rect start = controller->panel().presentedFrame();
        const Point press{start.midX(), start.midY()};
        // The distance from the palette's start to the pointer. With the start at 500 and the
        // press at 600 it is 100, so a pointer at 146 puts the start at 46. Adding it to `desired`
        // gives the pointer's place for a wanted start.
        const double grab = press.x - palette->geometry().resolvedOffset();
        // Held while the events are posted and the drag runs, so that the loop is in its tracking
        // mode throughout.
        const platform::EventLoop::TrackingScope tracking = host.eventLoop->enterEventTracking();
        host.eventLoop->postEvent(
            mouse(platform::EventType::leftMouseDragged, Point(desired + grab + 200, 30), 2, modifiers), false);
        host.eventLoop->postEvent(mouse(platform::EventType::leftMouseDragged, Point(desired + grab, 30), 3, modifiers),
                                  false);
        // Queued before the drag begins, since beginPaletteDrag() does not return until it has
        // seen a release. The event carries no modifiers, so the Command case also shows that
        // letting the key go with the button does not make the palette snap.
        host.eventLoop->postEvent(mouse(platform::EventType::leftMouseUp, Point(desired + grab, 30), 4), false);
        coordinator->beginPaletteDrag(*controller, mouse(platform::EventType::leftMouseDown, press, 1));
        executor.runUntilIdle();
    }

    std::optional<PalettePlacement> storedPlacement() const {
        const PaletteConfiguration& configuration = palette->configuration();
        // Placements are kept by resolution, so only what was stored for this display counts;
        // before the first drag there may be none.
        const auto stored = configuration.placements.find(resolutionKey(screen));
        if (stored == configuration.placements.end()) {
            return std::nullopt;
        }
        return stored->second;
    }
    std::optional<PaletteAnchor> storedAnchor() const {
        const std::optional<PalettePlacement> placement = storedPlacement();
        return placement ? std::optional(placement->anchor) : std::nullopt;
    }

    DisplaySnapshot screen;
    Uuid display;
    std::shared_ptr<PaletteModel> palette;
    double length = 0;
    double margin = 0;
    std::vector<Recorded> recorded;
};

TEST_F(PaletteMoveDragTest, ThePaletteSnapsWithinACentimetreUnlessCommandIsHeldAndShowsItsMarkerMeanwhile) {
    const double span = edgeLength(screen, PaletteEdge::bottom);
    const double lower = margin;
    // The start that centres the palette: on an edge of 1000 points a palette of 200 starts at
    // 400.
    const double centre = (span - length) * 0.5;
    struct Case {
        const char* name;
        double desired;
        std::uint64_t modifiers;
        PaletteAnchor anchor;
    };
    const std::vector<Case> cases{
        {"near the minimum corner", lower + 30, 0, PaletteAnchor::cornerMin},
        {"near the centre", centre - 25, 0, PaletteAnchor::center},
        {"near the minimum corner with Command", lower + 30, 0x100000, PaletteAnchor::free},
        {"farther than a centimetre from any snap", lower + 300, 0, PaletteAnchor::free},
    };
    // The cases run one after another on the same palette, each from where the last one left it.
    // That does no harm, because drag() measures the grab from the current frame.
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        recorded.clear();
        const std::size_t windowsBefore = host.windowRegistry->ownWindowsFrontToBack().size();
        drag(each.desired, each.modifiers);
        // One drawing for each of the two drag events; neither the press nor the release adds one.
        ASSERT_EQ(recorded.size(), 2U);
        // Only the last drawing counts for the anchor, since the first event is still 200 points
        // away from the target.
        EXPECT_EQ(recorded.back().anchor, each.anchor);
        // The marker's panel is made for the first drag event and closed with the drag.
        EXPECT_EQ(recorded.front().ownWindows, windowsBefore);
        EXPECT_EQ(recorded.back().ownWindows, windowsBefore + 1);
        EXPECT_EQ(host.windowRegistry->ownWindowsFrontToBack().size(), windowsBefore);
        EXPECT_EQ(storedAnchor(), each.anchor);
        EXPECT_FALSE(coordinator->draggingInstanceID().has_value());
    }
}

// While the palette moves, the others hear nothing of its geometry (only minimizing follows it):
// what it publishes waits for the release and goes out then.
TEST_F(PaletteMoveDragTest, GeometryIsPublishedWhenTheDragEndsNotWhileItMoves) {
    // One entry for each publication, telling whether a drag was running just then. The order of
    // events can thus be judged after the drag is over.
    std::vector<bool> reservationWhileDragging;
    std::vector<bool> framesWhileDragging;
    const Connection reservation = coordinator->spaceReservationGeometryChanged().connect(
        [&] { reservationWhileDragging.push_back(coordinator->draggingInstanceID().has_value()); });
    const Connection frames =
        coordinator->paravelPaletteFramesChanged().connect([&](const std::vector<ParavelPaletteFrame>&) {
            framesWhileDragging.push_back(coordinator->draggingInstanceID().has_value());
        });
    int minimization = 0;
    const Connection minimizing = coordinator->minimizationGeometryChanged().connect([&] { ++minimization; });

    // 300 points past the margin is beyond the reach of the corner, so the palette really changes
    // its place and there is geometry to publish.
    drag(margin + 300, 0);

    // Needed beside the count below: with no publication at all, zero entries during the drag
    // would prove nothing.
    EXPECT_FALSE(reservationWhileDragging.empty()) << "published after the release";
    EXPECT_EQ(std::count(reservationWhileDragging.begin(), reservationWhileDragging.end(), true), 0);
    EXPECT_FALSE(framesWhileDragging.empty());
    EXPECT_EQ(std::count(framesWhileDragging.begin(), framesWhileDragging.end(), true), 0);
    EXPECT_GT(minimization, 1) << "minimizing follows the palette while it moves";
}

// Another palette on the same edge is in the way: the dragged one stops beside it instead of
// snapping onto the corner the other takes.
TEST_F(PaletteMoveDragTest, APaletteDraggedOntoAnotherOnItsEdgeStopsBesideIt) {
    store->setPalettes({spacerPalette(1, display, PaletteEdge::bottom),
                        spacerPalette(2, display, PaletteEdge::bottom, 4, PaletteAnchor::cornerMin)});
    executor.runUntilIdle();
    // Fetched again after the store's change, as drag() and storedPlacement() both work through
    // this member.
    palette = model->paletteModel(uuidNumber(1), display);
    const std::shared_ptr<PaletteModel> other = model->paletteModel(uuidNumber(2), display);
    ASSERT_NE(other, nullptr);
    // The first free point beyond the other palette: its start plus its length along the edge.
    const double otherEnd = other->geometry().resolvedOffset() + other->layoutMetrics().contentLength();
    // The same aim snaps to the corner when the palette is alone on the edge, so the different
    // result here comes from the other palette.
    ASSERT_LT(margin + 30, otherEnd) << "the drag aims into the other palette";

    drag(margin + 30, 0);

    const std::optional<PalettePlacement> placement = storedPlacement();
    ASSERT_TRUE(placement);
    EXPECT_NE(placement->anchor, PaletteAnchor::cornerMin);
    EXPECT_GE(placement->offset, otherEnd);
}

TEST_F(PaletteMoveDragTest, APressReleasedWithoutADragRaisesTheEditorsAndStoresNothing) {
    int raised = 0;
    const Connection raising = coordinator->editorsRaiseRequested().connect([&raised] { ++raised; });
    PaletteWindowController* controller = window(uuidNumber(1), display);
    const Rect start = controller->panel().presentedFrame();
    const PaletteConfiguration before = palette->configuration();
    {
        const platform::EventLoop::TrackingScope tracking = host.eventLoop->enterEventTracking();
        // The only queued event is the release, at the place of the press, so the tracking ends
        // without any movement.
        host.eventLoop->postEvent(mouse(platform::EventType::leftMouseUp, Point(start.midX(), 30), 2), false);
        coordinator->beginPaletteDrag(*controller,
                                      mouse(platform::EventType::leftMouseDown, Point(start.midX(), 30), 1));
    }
    executor.runUntilIdle();
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(recorded.empty());
    // The whole configuration is compared, so a placement stored for the spot where the palette
    // already stands would fail as well.
    EXPECT_EQ(palette->configuration(), before);
}

} // namespace
} // namespace zelmar::test_support
