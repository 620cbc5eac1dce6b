/*
 * Checks the arithmetic behind the genie without any clock or animation: times are plain numbers
 * in seconds. Geometry cuts the window across its flight at a given progress, pairs neighbouring
 * cuts into strips and gives a strip the transform that draws it. Flight turns a time into
 * progress and into the destination at that moment, easing moves of the cell in as corrections.
 * The two meet where a destination from a flight becomes the cell of a geometry.
 */
#include "minimize/animation/zelmar_vek_minimization_genie_flight.h"
#include "minimize/animation/zelmar_vek_minimization_genie_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace zelmar {
namespace {

using Geometry = ZelmarVekMinimizationGenieGeometry;
using Flight = ZelmarVekMinimizationGenieFlight;

constexpr PaletteEdge kEdges[] = {PaletteEdge::top, PaletteEdge::bottom, PaletteEdge::left, PaletteEdge::right};

// A window in the middle of a 1440 × 900 viewport and a 48-point cell by the palette's edge.
Geometry flightTo(PaletteEdge edge) {
    const Rect window(400, 250, 640, 400);
    switch (edge) {
    case PaletteEdge::top:
        return {window, Rect(700, 840, 48, 48), edge};
    case PaletteEdge::bottom:
        return {window, Rect(700, 10, 48, 48), edge};
    case PaletteEdge::left:
        return {window, Rect(10, 420, 48, 48), edge};
    case PaletteEdge::right:
        return {window, Rect(1380, 420, 48, 48), edge};
    }
    // The cases cover the four edges; this return gives a value for anything else the enum's type
    // could hold.
    return {};
}

void expectNear(Point actual, Point expected, double tolerance, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

TEST(GenieGeometryTest, StripCountsFollowTheWindowsLength) {
    struct Case {
        Rect window;
        PaletteEdge edge;
        int strips;
    };
    // The length is measured along the flight: height for top and bottom, width for left and
    // right. There is one strip per 8 points, rounded up and held between 32 and 160: 1000 / 8 =
    // 125, 257 / 8 = 32.1 gives 33, 2000 / 8 = 250 is cut to 160, and 100 / 8 = 12.5 is raised to
    // 32. A length of zero or NaN gets the minimum.
    const std::vector<Case> cases = {
        {Rect(0, 0, 800, 100), PaletteEdge::bottom, 32},
        {Rect(0, 0, 800, 1000), PaletteEdge::bottom, 125},
        {Rect(0, 0, 800, 2000), PaletteEdge::top, 160},
        {Rect(0, 0, 1000, 100), PaletteEdge::left, 125},
        {Rect(0, 0, 257, 2000), PaletteEdge::right, 33},
        {Rect(0, 0, 0, 0), PaletteEdge::bottom, 32},
        {Rect(0, 0, std::numeric_limits<double>::quiet_NaN(), 10), PaletteEdge::left, 32},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Geometry::stripCount(c.window, c.edge), c.strips);
    }
}

TEST(GenieGeometryTest, TheCutsLieOnTheWindowAtTheStartAndOnTheCellAtTheEnd) {
    for (const PaletteEdge edge : kEdges) {
        const Geometry geometry = flightTo(edge);
        const int n = Geometry::stripCount(geometry.windowFrame, edge);
        for (const auto& [progress, frame] :
             {std::pair{0.0, geometry.windowFrame}, std::pair{1.0, geometry.thumbnailFrame}}) {
            // A section is a cut, not a strip: n strips need n + 1 cuts, each inner cut being
            // shared by two neighbours.
            const auto strips = Geometry::strips(geometry.sections(n, progress), edge);
            ASSERT_EQ(strips.size(), static_cast<std::size_t>(n));
            EXPECT_EQ(strips.front().bottomLeft, frame.origin);
            EXPECT_EQ(strips.back().topRight, (Point{frame.maxX(), frame.maxY()}));
        }
        // The eased phases start and end where the flat cuts are.
        const auto start = geometry.sections(n, 0);
        // A progress just inside the range goes through the eased phases instead of the exact
        // ends, so a jump at the first or last frame would show here.
        const auto justAfter = geometry.sections(n, 1e-9);
        const auto end = geometry.sections(n, 1);
        const auto justBefore = geometry.sections(n, 1 - 1e-9);
        // Up to and including n, as the last strip's far cut counts too.
        for (int i = 0; i <= n; ++i) {
            expectNear(justAfter[i].start, start[i].start, 1e-4, "start");
            expectNear(justAfter[i].end, start[i].end, 1e-4, "start");
            expectNear(justBefore[i].start, end[i].start, 1e-4, "end");
            expectNear(justBefore[i].end, end[i].end, 1e-4, "end");
        }
    }
}

TEST(GenieGeometryTest, CutsAtGivenProgress) {
    // A top palette far above a 100-point window: no lift, a span of 300 points.
    const Geometry geometry{Rect(0, 0, 100, 100), Rect(40, 300, 20, 20), PaletteEdge::top};
    EXPECT_EQ(geometry.lift(), 0);
    const auto halfway = geometry.sections(4, 0.66);
    // At this progress the cuts have moved 150 of the 300 points. The first one is at 150 / 300,
    // where the cosine weight is one half: its start is halfway from 0 to 40 and its end halfway
    // from 100 to 60.
    expectNear(halfway[0].start, {20, 150}, 1e-9, "first cut");
    expectNear(halfway[0].end, {80, 150}, 1e-9, "first cut");
    // The last cut went from 100 to 250, so its weight is (1 + 0.866) / 2 = 0.933. It runs from
    // about 37.3 to 62.7, nearly as narrow as the cell.
    const double w = (1 - std::cos(std::numbers::pi * 250.0 / 300.0)) / 2;
    expectNear(halfway[4].start, {w * 40, 250}, 1e-9, "last cut");
    expectNear(halfway[4].end, {100 + w * (60 - 100), 250}, 1e-9, "last cut");
    // While it pulls back nothing advances yet: the cuts keep their places along the flight.
    const auto early = geometry.sections(4, 0.16);
    // The third of five cuts lies at 2 / 4 of the 100-point window, still at 50.
    EXPECT_NEAR(early[2].start.y, 50, 1e-9);
}

TEST(GenieGeometryTest, ALiftPutsTheFarEdgeBehindTheCell) {
    struct Case {
        Rect window;
        Rect cell;
        PaletteEdge edge;
        double lift;
    };
    // In the two cases of 70 the window ends at 100 and the cell at 150, so the window has to rise
    // by 150 + 20 - 100 = 70 to end 20 points behind the cell. For the left edge the same sum is
    // done on widths.
    const std::vector<Case> cases = {
        // Far from the palette: no lift.
        {Rect(0, 300, 100, 400), Rect(0, 10, 48, 48), PaletteEdge::bottom, 0},
        // Close: at most 20.
        {Rect(0, 0, 100, 300), Rect(0, 10, 48, 100), PaletteEdge::bottom, 20},
        // The window's far edge lies before the cell's: 20 points behind it.
        {Rect(0, 0, 100, 100), Rect(0, 0, 48, 150), PaletteEdge::bottom, 70},
        {Rect(0, 0, 100, 100), Rect(0, 0, 150, 48), PaletteEdge::left, 70},
    };
    for (const Case& c : cases) {
        EXPECT_EQ((Geometry{c.window, c.cell, c.edge}.lift()), c.lift);
    }
    // The bounds take in the lift: the window's top goes from 100 to 100 + 70 = 170.
    EXPECT_EQ(Geometry::drawingBounds(Rect(0, 0, 100, 100), Rect(0, 0, 48, 150), false, PaletteEdge::bottom),
              Rect(0, 0, 100, 170));
    // With the flag set the first rectangle is the cell and the second the window, so the swapped
    // pair needs the same room.
    EXPECT_EQ(Geometry::drawingBounds(Rect(0, 0, 48, 150), Rect(0, 0, 100, 100), true, PaletteEdge::bottom),
              Rect(0, 0, 100, 170));
}

TEST(GenieGeometryTest, AStripsTransformMapsTheUnitSquareOntoIt) {
    // The corners come in the order bottom left, bottom right, top left, top right: 80 points wide
    // below and 40 above.
    const Geometry::Quadrilateral trapezoid{{10, 0}, {90, 0}, {30, 50}, {70, 50}};
    const auto transform = trapezoid.transform();
    ASSERT_TRUE(transform);
    expectNear(transform->map({0, 0}), trapezoid.bottomLeft, 1e-9, "bottom left");
    expectNear(transform->map({1, 0}), trapezoid.bottomRight, 1e-9, "bottom right");
    expectNear(transform->map({0, 1}), trapezoid.topLeft, 1e-9, "top left");
    expectNear(transform->map({1, 1}), trapezoid.topRight, 1e-9, "top right");
    // Narrower at the top: a perspective, not an affine map.
    EXPECT_NE(transform->m23, 0);

    const Point nowhere{5, 5};
    // Four corners in one point enclose no area and an infinite corner cannot be mapped, so
    // neither has a transform; callers must test the result before using it.
    EXPECT_FALSE((Geometry::Quadrilateral{nowhere, nowhere, nowhere, nowhere}.transform()));
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_FALSE((Geometry::Quadrilateral{{0, 0}, {inf, 0}, {0, 1}, {1, 1}}.transform()));
    // Every strip of a flight in progress can be drawn.
    for (const PaletteEdge edge : kEdges) {
        const Geometry geometry = flightTo(edge);
        for (const double progress : {0.1, 0.3, 0.5, 0.8, 0.95}) {
            for (const auto& strip : Geometry::strips(geometry.sections(80, progress), edge)) {
                EXPECT_TRUE(strip.transform());
            }
        }
    }
}

TEST(GenieFlightTest, AMovedDestinationIsReachedWithinACorrection) {
    // The flight starts at 10 and lasts 0.5 s, so it ends at 10.5.
    Flight flight = Flight::make(Rect(0, 0, 100, 100), Rect(10, 10, 40, 40), PaletteEdge::bottom, false, 10, 0.5);
    EXPECT_EQ(flight.destination(10.1), Rect(10, 10, 40, 40));
    flight.retarget(Rect(30, 10, 40, 40), 10.1);
    // A retarget does not jump: at its own moment the destination is still the old one. The
    // correction takes 0.12 s, so x is halfway, at 20, at 10.16 and reaches 30 at 10.22.
    EXPECT_EQ(flight.destination(10.1), Rect(10, 10, 40, 40));
    EXPECT_NEAR(flight.destination(10.16).origin.x, 20, 1e-9);
    EXPECT_NEAR(flight.destination(10.22).origin.x, 30, 1e-9);
    // A second move overlaps the first.
    flight.retarget(Rect(30, 50, 40, 40), 10.16);
    // Corrections add up. The second runs from 10.16 to 10.28, so at 10.22 y is halfway from 10 to
    // 50 while x has just arrived.
    EXPECT_NEAR(flight.destination(10.22).origin.y, 30, 1e-9);
    EXPECT_NEAR(flight.destination(10.28).origin.y, 50, 1e-9);
    // Both corrections are over by 10.3, so settling folds them into the settled destination and
    // empties the list.
    flight.settleCorrections(10.3);
    EXPECT_TRUE(flight.corrections.empty());
    EXPECT_EQ(flight.settledDestination, Rect(30, 50, 40, 40));

    // Little time left: the correction ends with the flight.
    flight.retarget(Rect(0, 0, 40, 40), 10.45);
    // Only 10.5 - 10.45 = 0.05 s is left, less than the usual 0.12, so the correction is shortened
    // to land on the final frame.
    EXPECT_NEAR(flight.corrections.back().duration, 0.05, 1e-12);
    EXPECT_EQ(flight.destination(10.5), Rect(0, 0, 40, 40));
    EXPECT_EQ(flight.progress(10.25), 0.5);
}

TEST(GenieFlightTest, ACollapsedDestinationKeepsAnArea) {
    Flight flight = Flight::make(Rect(0, 0, 100, 100), Rect(10, 10, 40, 40), PaletteEdge::bottom, false, 0, 1);
    flight.retarget(Rect(10, 10, 0, 0), 0.2);
    const Rect collapsed = flight.destination(0.5);
    // An empty size is raised to 0.001 a side, so the geometry is never handed a cell without
    // area.
    EXPECT_EQ(collapsed.size, (Size{0.001, 0.001}));
    const Geometry geometry{Rect(0, 0, 100, 100), collapsed, PaletteEdge::bottom};
    // 32 strips have 33 cuts.
    EXPECT_EQ(geometry.sections(32, 0.7).size(), 33U);
}

} // namespace
} // namespace zelmar
