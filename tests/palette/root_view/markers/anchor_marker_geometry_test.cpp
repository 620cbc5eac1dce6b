/*
 * Checks the points of the anchor marker's triangle in palette coordinates, then the panel frame
 * on screen that is built around these points. An empty list of points means no marker, and the
 * panel function answers it with no geometry.
 */
#include "palette/root_view/markers/anchor_marker_geometry.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

// Equals 13 / sqrt(2): the centred triangle has two sides of 13 like the corner ones, but is
// turned by 45 degrees.
constexpr double d = 9.192388155425117;

void expectPoints(const std::vector<Point>& actual, const std::vector<Point>& expected) {
    // Stops this helper before the loop could read past the end of a shorter list.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-9);
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-9);
    }
}

TEST(AnchorMarkerGeometry, TrianglesByAnchor) {
    const Rect marker(100, 50, 200, 40);
    const Rect body(120, 55, 160, 30);
    expectPoints(anchorMarkerTrianglePoints(PaletteEdge::top, PaletteAnchor::center, false, marker, body),
                 {{200, 51.5}, {200 + d, 51.5 + d}, {200 - d, 51.5 + d}});
    expectPoints(anchorMarkerTrianglePoints(PaletteEdge::right, PaletteAnchor::cornerMax, false, marker, body),
                 {{298.5, 51.5}, {285.5, 51.5}, {298.5, 64.5}});
    // With the flag set the corner lies 14.5 from the marker's left edge at 100, not 1.5 from an
    // edge as above; the legs stay 13 long.
    expectPoints(anchorMarkerTrianglePoints(PaletteEdge::top, PaletteAnchor::cornerMin, true, marker, body),
                 {{114.5, 51.5}, {127.5, 51.5}, {114.5, 64.5}});
    EXPECT_TRUE(anchorMarkerTrianglePoints(PaletteEdge::left, PaletteAnchor::free, false, marker, body).empty());
}

TEST(AnchorMarkerGeometry, PanelsFrameTheTriangleWithItsRim) {
    EXPECT_FALSE(makeAnchorMarkerPanelGeometry({}, Rect(0, 0, 100, 100)));
    const std::vector<Point> points =
        anchorMarkerTrianglePoints(PaletteEdge::top, PaletteAnchor::center, false, Rect(100, 50, 200, 40), Rect());
    const std::optional<AnchorMarkerPanelGeometry> geometry =
        makeAnchorMarkerPanelGeometry(points, Rect(1000, 500, 400, 300));
    ASSERT_TRUE(geometry);
    EXPECT_NEAR(geometry->frame.width(), 2 * d + 3, 1e-9);
    EXPECT_NEAR(geometry->frame.height(), d + 3, 1e-9);
    EXPECT_NEAR(geometry->frame.minX(), 1000 + 200 - d - 1.5, 1e-9);
    // Screen y grows upwards from 500 to 800, so the apex at 51.5 maps to 748.5 and the rim of 1.5
    // lifts the top to 750.
    EXPECT_NEAR(geometry->frame.maxY(), 800 - 51.5 + 1.5, 1e-9);
    expectPoints({geometry->points.front()}, {{d + 1.5, 1.5}});
}

} // namespace
} // namespace zelmar
