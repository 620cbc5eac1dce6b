/*
 * Checks where the Done button goes beside a palette, which title it carries and which way it is
 * turned. A helper fills in one display, one usable area and fixed title sizes, so each case
 * varies only the palette, its edge and whether the pointer is inside. The corner selection is
 * passed in by the caller and remembers the chosen corner between calls; tests use a new one
 * unless they are about that memory. Expected frames are written out as numbers, and they follow
 * from the 10-point gap, or the 22-point gap kept while the pointer is inside.
 */
#include "palette/window/edit/done_button_placement.h"

#include <gtest/gtest.h>

#include <string>

namespace zelmar {
namespace {

constexpr Rect kDisplay{0, 0, 1440, 900};
// Below the 25-point menu bar.
constexpr Rect kVisible{0, 0, 1440, 875};

// Gives inputs for a plain edit with the sizes the expected frames are computed from: titles 96
// and 48 points wide, both 22 high, and move tabs reaching out 20 points.
DoneButtonPlacementInputs inputs(PaletteEdge edge, Rect palette) {
    DoneButtonPlacementInputs inputs;
    inputs.paletteFrame = palette;
    inputs.edge = edge;
    inputs.displayFrame = kDisplay;
    inputs.visibleFrame = kVisible;
    inputs.moveTabOutset = 20;
    inputs.longTitleSize = {96, 22};
    inputs.shortTitleSize = {48, 22};
    return inputs;
}

// One row of the table below; the name becomes the suffix of the generated test's name, so it has
// to be unique and made of letters, digits or underscores.
struct PlacementCase {
    std::string name;
    PaletteEdge edge;
    Rect palette;
    bool pointerInside;
    DoneButtonPlacement expected;
};

class DoneButtonPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(DoneButtonPlacementTest, TheButtonStandsAtTheCornerNearestTheDisplaysMiddle) {
    DoneButtonPlacementInputs given = inputs(GetParam().edge, GetParam().palette);
    given.pointerIsInsideWindow = GetParam().pointerInside;
    // New for each row, so no corner chosen for another palette has an influence.
    EditButtonCornerSelection corners;
    EXPECT_EQ(placeDoneButton(given, corners), GetParam().expected);
}

using Title = DoneEditingButtonTitle;
using Orientation = DoneEditingButtonOrientation;

// WideBottom: x is 520 + (400 - 96) / 2 = 672 and y is 71 + 10 = 81. WideTop hangs below its
// palette: 804 - 10 - 22 = 772. NarrowerThanTheShortTitle lines up the right ends, 140 - 48 = 92,
// on the side towards the display's middle. The tall palettes swap the title's width and height,
// and y is (875 - 48) / 2 = 413.5. With the pointer inside, y is 300 - 22 - 22 = 256; outside, it
// is 300 - 10 - 22 = 268.
INSTANTIATE_TEST_SUITE_P(Palettes, DoneButtonPlacementTest,
                         ::testing::Values(
                             // Centred 10 points above a wide bottom palette, with the long title.
                             PlacementCase{"WideBottom",
                                           PaletteEdge::bottom,
                                           Rect(520, 0, 400, 71),
                                           false,
                                           {Rect(672, 81, 96, 22), Title::doneEditing, Orientation::horizontal}},
                             PlacementCase{"WideTop",
                                           PaletteEdge::top,
                                           Rect(520, 804, 400, 71),
                                           false,
                                           {Rect(672, 772, 96, 22), Title::doneEditing, Orientation::horizontal}},
                             // Narrower than the long button: the short title, centred while the palette is wider
                             // than it, else at the corner's side.
                             PlacementCase{"NarrowBottom",
                                           PaletteEdge::bottom,
                                           Rect(100, 0, 60, 71),
                                           false,
                                           {Rect(106, 81, 48, 22), Title::done, Orientation::horizontal}},
                             PlacementCase{"NarrowerThanTheShortTitle",
                                           PaletteEdge::bottom,
                                           Rect(100, 0, 40, 71),
                                           false,
                                           {Rect(92, 81, 48, 22), Title::done, Orientation::horizontal}},
                             // As tall as the display: beside it, turned clockwise, centred vertically.
                             PlacementCase{"TallLeft",
                                           PaletteEdge::left,
                                           Rect(0, 0, 71, 875),
                                           false,
                                           {Rect(81, 413.5, 22, 48), Title::done, Orientation::clockwise}},
                             PlacementCase{"TallRight",
                                           PaletteEdge::right,
                                           Rect(1369, 0, 71, 875),
                                           false,
                                           {Rect(1337, 413.5, 22, 48), Title::done, Orientation::clockwise}},
                             // With the pointer inside, the button keeps clear of the move tabs (outset 20 + 2).
                             PlacementCase{"LeftWithPointerInside",
                                           PaletteEdge::left,
                                           Rect(0, 300, 71, 300),
                                           true,
                                           {Rect(11.5, 256, 48, 22), Title::done, Orientation::horizontal}},
                             PlacementCase{"LeftWithPointerOutside",
                                           PaletteEdge::left,
                                           Rect(0, 300, 71, 300),
                                           false,
                                           {Rect(11.5, 268, 48, 22), Title::done, Orientation::horizontal}}),
                         [](const auto& info) { return info.param.name; });

TEST(DoneButtonPlacement, QuickEditShowsTheEditTitles) {
    DoneButtonPlacementInputs given = inputs(PaletteEdge::bottom, Rect(520, 0, 400, 71));
    given.isQuickEdit = true;
    EditButtonCornerSelection corners;
    EXPECT_EQ(placeDoneButton(given, corners).title, Title::editPalette);
    // At 60 points the palette is narrower than the 96-point title, so quick edit changes to its
    // short title just as plain edit does.
    given.paletteFrame = Rect(100, 0, 60, 71);
    EXPECT_EQ(placeDoneButton(given, corners).title, Title::edit);
}

TEST(DoneButtonPlacement, ASideWithoutRoomForTheTabsSwitchesToTheOtherOneAndStaysThere) {
    // The top corner is nearer the middle, but above there is no room beside the move tabs.
    DoneButtonPlacementInputs given = inputs(PaletteEdge::left, Rect(0, 50, 71, 790));
    given.pointerIsInsideWindow = true;
    EditButtonCornerSelection corners;
    EXPECT_EQ(placeDoneButton(given, corners).frame, Rect(11.5, 6, 48, 22));
    EXPECT_EQ(corners.selectedCorner, PaletteScreenCorner::bottomRight);
    // The second call starts from the corner the first one stored and must not swing back to the
    // nearer top corner.
    EXPECT_EQ(placeDoneButton(given, corners).frame, Rect(11.5, 6, 48, 22));
    // Neither side has room: the preferred side with the plain 10-point gap.
    given.paletteFrame = Rect(0, 40, 71, 821);
    // Forgets the corner chosen above, so that the preferred side is worked out afresh for the new
    // frame.
    corners = {};
    EXPECT_EQ(placeDoneButton(given, corners).frame, Rect(11.5, 8, 48, 22));
}

TEST(DoneButtonPlacement, TheButtonStaysInsideTheUsableArea) {
    // Near the right end of a bottom palette that reaches past the display.
    DoneButtonPlacementInputs given = inputs(PaletteEdge::bottom, Rect(1400, 0, 80, 71));
    EditButtonCornerSelection corners;
    const DoneButtonPlacement placement = placeDoneButton(given, corners);
    EXPECT_LE(placement.frame.maxX(), kVisible.maxX());
    EXPECT_GE(placement.frame.minX(), kVisible.minX());
}

} // namespace
} // namespace zelmar
