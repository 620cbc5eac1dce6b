/*
 * Checks which corner of the palette is chosen for the button and how long that choice lasts.
 * nearestPaletteCorner picks the palette corner closest to the middle of the display, with y
 * growing upwards. EditButtonCornerSelection remembers edge, frames and corner between calls to
 * select, and chooses again when the edge or display changes or the palette moves without changing
 * size. The tests overwrite selectedCorner so that a kept corner can be told from a freshly chosen
 * one.
 */
#include "layout/geometry/metrics/edit_button_corner_selection.h"

#include <gtest/gtest.h>

#include "support/layout/non_finite_numbers.h"

namespace zelmar {
namespace {

using test_support::kNonFiniteNumbers;
using test_support::repairLine;
using test_support::repairLines;

const Rect kDisplay(0, 0, 1440, 900);

TEST(EditButtonCorner, TheNearestCornerWithTiesToTheRightThenLower) {
    struct Case {
        const char* name;
        Rect palette;
        PaletteScreenCorner expected;
    };
    // The middle is (720, 450). For the palette at 570.4 the top corners are about 405.6 and 405.9
    // away; the 0.3 between them is under half a point, so it is a tie and the right corner wins.
    const Case cases[] = {
        {"centred at the bottom: both top corners as near", Rect(570, 0, 300, 73), PaletteScreenCorner::topRight},
        {"centred on the left: both right corners as near", Rect(0, 300, 73, 300), PaletteScreenCorner::bottomRight},
        {"at the bottom left", Rect(8, 0, 300, 73), PaletteScreenCorner::topRight},
        {"at the top right", Rect(1000, 827, 300, 73), PaletteScreenCorner::bottomLeft},
        {"within half a point counts as a tie", Rect(570.4, 0, 300, 73), PaletteScreenCorner::topRight},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(nearestPaletteCorner(test.palette, kDisplay), test.expected) << test.name;
    }
}

TEST(EditButtonCorner, TheCornerStaysWhileThePaletteOnlyResizes) {
    EditButtonCornerSelection selection;
    EXPECT_EQ(selection, EditButtonCornerSelection{});
    EXPECT_EQ(selection.select(PaletteEdge::bottom, Rect(8, 0, 300, 73), kDisplay), PaletteScreenCorner::topRight);
    // The owner moved the button to another corner: asked again with the same frame, that corner stays.
    selection.selectedCorner = PaletteScreenCorner::topLeft;
    EXPECT_EQ(selection.select(PaletteEdge::bottom, Rect(8, 0, 300, 73), kDisplay), PaletteScreenCorner::topLeft);
    // Grown so far that the left corner is now nearer: the corner stays.
    selection.selectedCorner = PaletteScreenCorner::topRight;
    // The palette now spans 8 to 1438, so its left end is 712 from the middle and its right end
    // 718.
    EXPECT_EQ(nearestPaletteCorner(Rect(8, 0, 1430, 73), kDisplay), PaletteScreenCorner::topLeft);
    EXPECT_EQ(selection.select(PaletteEdge::bottom, Rect(8, 0, 1430, 73), kDisplay), PaletteScreenCorner::topRight);
    // The new frame is stored although the corner stayed. The next call is compared with it, which
    // is how a one-point move at equal size is noticed.
    EXPECT_EQ(selection.paletteFrame, Rect(8, 0, 1430, 73));
    EXPECT_EQ(selection.edge, PaletteEdge::bottom);
    // Moved by one point with the same size: chosen afresh.
    EXPECT_EQ(selection.select(PaletteEdge::bottom, Rect(9, 0, 1430, 73), kDisplay), PaletteScreenCorner::topLeft);
}

TEST(EditButtonCorner, ANewEdgeOrDisplayChoosesAfresh) {
    EditButtonCornerSelection selection;
    selection.select(PaletteEdge::bottom, Rect(8, 0, 300, 73), kDisplay);
    selection.selectedCorner = PaletteScreenCorner::bottomLeft;
    EXPECT_EQ(selection.select(PaletteEdge::bottom, Rect(8, 0, 300, 73), Rect(0, 0, 1920, 1080)),
              PaletteScreenCorner::topRight);
    // Just the edge differs in the next call, since the last one stored the larger display.
    selection.selectedCorner = PaletteScreenCorner::bottomLeft;
    EXPECT_EQ(selection.select(PaletteEdge::left, Rect(8, 0, 300, 73), Rect(0, 0, 1920, 1080)),
              PaletteScreenCorner::topRight);
}

TEST(EditButtonCorner, NonFiniteFramesCountWithTheirNonFinitePartsAsZero) {
    const Rect repairedPalette(0, 0, 300, 73);
    // The middle is now (720, 0): the bottom right corner at (300, 0) is 420 away, the top right
    // one at (300, 73) about 426.
    const Rect repairedDisplay(0, 0, 1440, 0);
    // The palette's bottom right corner is the one nearest the middle of the flattened display.
    ASSERT_EQ(nearestPaletteCorner(repairedPalette, repairedDisplay), PaletteScreenCorner::bottomRight);
    for (const double bad : kNonFiniteNumbers) {
        const Rect palette(bad, 0, 300, 73);
        const Rect display(0, 0, 1440, bad);
        const LogCapture capture;
        EXPECT_EQ(nearestPaletteCorner(palette, display), PaletteScreenCorner::bottomRight) << bad;
        EditButtonCornerSelection selection;
        EXPECT_EQ(selection.select(PaletteEdge::bottom, palette, display), PaletteScreenCorner::bottomRight) << bad;
        // NaN is unequal even to itself, so a frame stored unrepaired could not match on the next
        // call and the owner's corner would be lost.
        EXPECT_EQ(selection.paletteFrame, repairedPalette) << bad;
        EXPECT_EQ(selection.screenFrame, repairedDisplay) << bad;
        // Stored repaired, the same frames again keep the corner the owner chose.
        selection.selectedCorner = PaletteScreenCorner::topLeft;
        EXPECT_EQ(selection.select(PaletteEdge::bottom, palette, display), PaletteScreenCorner::topLeft) << bad;
        std::vector<std::string> expected = repairLine("PaletteScreenCorner.nearest", "palette frame, display frame");
        for (int call = 0; call < 2; ++call) {
            expected.push_back(repairLine("EditButtonCornerSelection.select", "palette frame, display frame").front());
        }
        EXPECT_EQ(repairLines(capture), expected) << bad;
    }
}

} // namespace
} // namespace zelmar
