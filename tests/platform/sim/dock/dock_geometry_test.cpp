/*
 * Pins the arithmetic of layoutDock(), dockDepth() and visibleFrame() with exact numbers, mostly
 * on a 1440 by 900 display. The values imply a coordinate system whose origin is the bottom left
 * corner: a bottom Dock starts at y 0 and the menu bar takes its 24 points from the top. The
 * input() helper supplies a plain Dock of equal tiles, and a test changes what it needs before
 * laying it out. No simulated World is involved, so the tests share no state and can run in any
 * order.
 */
#include "platform/sim/dock/dock_geometry.h"

#include <gtest/gtest.h>

namespace zelmar::platform::sim {
namespace {

DockLayoutInput input(DockEdge edge, double tileSize, int tiles) {
    DockLayoutInput result;
    result.displayFrame = Rect(0, 0, 1440, 900);
    result.edge = edge;
    result.tileSize = tileSize;
    // The count must not be negative, because the cast to an unsigned size would turn it into a
    // huge one.
    result.items.assign(static_cast<std::size_t>(tiles), DockItemKind::tile);
    return result;
}

TEST(DockGeometry, DepthGrowsWithTheTileButMoreSlowlyAndStaysBounded) {
    double previous = 0;
    for (double tile = kMinimumTileSize; tile <= kMaximumTileSize; tile += 1) {
        const double depth = dockDepth(tile);
        EXPECT_GT(depth, previous) << tile;
        EXPECT_GT(depth, tile) << tile;
        previous = depth;
    }
    EXPECT_EQ(dockDepth(48), 61);
    // Sizes outside the allowed range are clamped rather than refused, so 4 gives the depth of the
    // smallest tile and 1000 that of the largest.
    EXPECT_EQ(dockDepth(4), dockDepth(kMinimumTileSize));
    EXPECT_EQ(dockDepth(1000), dockDepth(kMaximumTileSize));
    // Non-linear: the padding share shrinks as tiles grow.
    EXPECT_GT(dockDepth(16) / 16, dockDepth(128) / 128);
}

TEST(DockGeometry, ABottomDockIsCentredOnTheBottomEdgeWithItsItemsInOrder) {
    DockLayoutInput bottom = input(DockEdge::bottom, 48, 3);
    // Inserting at index 2 gives tile, tile, separator, tile, which is why four frames are
    // expected and the third is 48 / 3 = 16 wide.
    bottom.items.insert(bottom.items.begin() + 2, DockItemKind::separator);
    const DockLayout layout = layoutDock(bottom);

    EXPECT_EQ(layout.frame.minY(), 0);
    EXPECT_EQ(layout.frame.height(), dockDepth(48));
    EXPECT_DOUBLE_EQ(layout.frame.midX(), 720);
    EXPECT_EQ(layout.reservedDepth, dockDepth(48));
    ASSERT_EQ(layout.itemFrames.size(), 4u);
    EXPECT_EQ(layout.itemFrames[0].width(), 48);
    EXPECT_EQ(layout.itemFrames[2].width(), 16) << "a separator is a third of a tile";
    for (std::size_t index = 1; index < layout.itemFrames.size(); ++index) {
        EXPECT_LT(layout.itemFrames[index - 1].maxX(), layout.itemFrames[index].minX());
    }
    EXPECT_TRUE(layout.frame.contains(layout.itemFrames.back()));
}

TEST(DockGeometry, SideDocksHugTheirEdgeBelowTheMenuBar) {
    const DockLayout left = layoutDock(input(DockEdge::left, 48, 4));
    EXPECT_EQ(left.frame.minX(), 0);
    EXPECT_EQ(left.frame.width(), dockDepth(48));
    // The Dock is centred in the height left under the menu bar, (900 - 24) / 2 = 438, and not at
    // the display's middle of 450.
    EXPECT_DOUBLE_EQ(left.frame.midY(), (900 - kMenuBarHeight) / 2);
    EXPECT_GT(left.itemFrames[0].minY(), left.itemFrames[1].minY()) << "items run top to bottom";

    const DockLayout right = layoutDock(input(DockEdge::right, 48, 4));
    EXPECT_EQ(right.frame.maxX(), 1440);
}

TEST(DockGeometry, TilesShrinkUntilTheDockFits) {
    // Forty tiles of 128 would need 5120 points before any gaps, far more than the 1440 - 2 * 8 =
    // 1424 that the margins leave. The small tolerance absorbs rounding in the shrunken size.
    const DockLayout layout = layoutDock(input(DockEdge::bottom, 128, 40));
    EXPECT_LT(layout.tileSize, 128);
    EXPECT_LE(layout.frame.width(), 1440 - 16 + 1e-9);
    EXPECT_GE(layout.frame.minX(), 8 - 1e-9);
}

TEST(DockGeometry, MagnificationWidensTheWindowButNotThePublishedFrame) {
    DockLayoutInput magnified = input(DockEdge::bottom, 48, 5);
    magnified.magnification = true;
    magnified.largeSize = 128;
    const DockLayout layout = layoutDock(magnified);
    const DockLayout resting = layoutDock(input(DockEdge::bottom, 48, 5));
    EXPECT_EQ(layout.frame, resting.frame);
    EXPECT_GT(layout.windowFrame.height(), layout.frame.height());
    EXPECT_EQ(layout.windowFrame.width(), 1440);
}

TEST(DockGeometry, VisibleFramesLoseTheMenuBarAndTheReservation) {
    const Rect display(0, 0, 1440, 900);
    // The bottom reservation raises the origin as well as cutting the height: 900 - 24 - 61 = 815,
    // starting at y 61. A left Dock shifts x in the same way, while a right Dock just narrows the
    // width to 1379.
    EXPECT_EQ(visibleFrame(display, DockEdge::bottom, 61), Rect(0, 61, 1440, 900 - 24 - 61));
    EXPECT_EQ(visibleFrame(display, DockEdge::left, 61), Rect(61, 0, 1440 - 61, 876));
    EXPECT_EQ(visibleFrame(display, DockEdge::right, 61), Rect(0, 0, 1440 - 61, 876));
    EXPECT_EQ(visibleFrame(display, std::nullopt, 0), Rect(0, 0, 1440, 876));

    DockLayoutInput hidden = input(DockEdge::bottom, 48, 3);
    hidden.autoHide = true;
    EXPECT_EQ(layoutDock(hidden).reservedDepth, kAutoHideReservation);
}

} // namespace
} // namespace zelmar::platform::sim
