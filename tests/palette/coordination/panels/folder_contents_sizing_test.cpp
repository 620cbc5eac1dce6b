/*
 * Checks the geometry of folder contents and bubbles with plain numbers, without opening a window.
 * The first tests turn a level's content and the room around it into a content size and column
 * count; the next add the panel's margin and arrow, then place a nested level beside its parent.
 * The bubble tests place popovers and the first-launch tip against an item, a palette or a button.
 * Screen y grows upwards, so a bubble above its anchor starts from the anchor's maxY. Two numbers
 * recur: a frame carries a 4 point margin around the visible shape, and the shape keeps 3 points
 * from its anchor.
 */
#include "palette/coordination/panels/folder_contents_sizing.h"

#include <gtest/gtest.h>

#include <string>

namespace zelmar {
namespace {

// A visible frame of 1440 × 1000 and, for the root level, a bottom palette's item whose top is at 0:
// 1000 points of room above it.
const Rect kScreen{0, 0, 1440, 1000};
const Rect kItemAtTheBottom{700, -60, 60, 60};

// With no item beside the panel the whole screen is the room. Content that is too tall is still
// expected at 980 points, 20 less than the screen's 1000: 200 icons in ten columns need 20 rows,
// 20 × 104 + 2 × 19 + 50 = 2168, and are cut to 980.
FolderContentsRoom wholeScreen(double percent = 100) {
    return {kScreen, std::nullopt, percent};
}

// The percentage applies to the room after those 20 points are gone: 980 × 50 % = 490 and 980 × 15
// % = 147. With the item's top at 960 just 40 points remain above it, so the content gets 20,
// however large the lower bound is.
FolderContentsRoom besideABottomItem(double percent) {
    return {kScreen, std::pair(PaletteEdge::bottom, kItemAtTheBottom), percent};
}

FolderContentsLevelContent list(std::size_t entries, bool placeholder = false, bool search = false) {
    FolderContentsLevelContent content;
    content.style = FolderContentsStyle::list;
    content.entryCount = entries;
    content.showsPlaceholder = placeholder;
    content.isSearchVisible = search;
    return content;
}

// An icon level shows one icon more than its entry count, so icons(9) stands for ten icons: four
// columns, three rows, 3 × 104 + 2 × 2 + 50 = 366 points high.
FolderContentsLevelContent icons(std::size_t entries, bool placeholder = false, bool search = false) {
    FolderContentsLevelContent content = list(entries, placeholder, search);
    content.style = FolderContentsStyle::icons;
    return content;
}

struct SizeCase {
    std::string name;
    FolderContentsLevelContent content;
    FolderContentsRoom room;
    Size size;
    // Empty for lists and the sort menu, which have no columns. On a room 500 wide four icon
    // columns fit with 410 points, while five would need 95 × 5 + 2 × 4 + 24 = 507.
    std::optional<int> columns;
};

class FolderContentsContentSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(FolderContentsContentSizes, FollowTheContentWithinTheRoom) {
    const FolderContentsContentSize result = folderContentsContentSize(GetParam().content, GetParam().room);
    EXPECT_EQ(result.contentSize, GetParam().size);
    EXPECT_EQ(result.columnCount, GetParam().columns);
}

// Sets neither style nor entry count, so the expected 200 × 219 comes from the menu's own options.
// On the screen of 150 × 150 both sides are cut to 150 − 20 = 130.
FolderContentsLevelContent sortMenu() {
    FolderContentsLevelContent content;
    content.isSortMenu = true;
    return content;
}

// Icon widths: 95 × c + 2 × (c − 1) + 24; heights: rows × 104 + 2 × (rows − 1) + 50.
INSTANTIATE_TEST_SUITE_P(
    Levels, FolderContentsContentSizes,
    ::testing::Values(
        SizeCase{"SortMenuOfSevenOptions", sortMenu(), wholeScreen(), {200, 219}, std::nullopt},
        SizeCase{
            "SortMenuOnATinyScreen", sortMenu(), {Rect(0, 0, 150, 150), std::nullopt, 100}, {130, 130}, std::nullopt},
        SizeCase{"LoadingListWithFooter", list(0, true), wholeScreen(), {180, 208}, std::nullopt},
        SizeCase{"LoadingListWithFooterAndSearch", list(0, true, true), wholeScreen(), {240, 244}, std::nullopt},
        SizeCase{"EmptyIconFolder", icons(0, true), wholeScreen(), {216, 204}, 2},
        SizeCase{"EmptyIconFolderWithSearch", icons(0, true, true), wholeScreen(), {216, 240}, 2},
        SizeCase{"HundredRowsAtHalfTheRoom", list(100), besideABottomItem(50), {180, 490}, std::nullopt},
        SizeCase{"HundredRowsAtFifteenPercentKeepAHundredPoints",
                 list(100),
                 besideABottomItem(15),
                 {180, 147},
                 std::nullopt},
        SizeCase{"RoomSmallerThanTheLowerBound",
                 list(100),
                 {kScreen, std::pair(PaletteEdge::bottom, Rect(700, 900, 60, 60)), 15},
                 {180, 20},
                 std::nullopt},
        SizeCase{"TenIconsInFourColumns", icons(9), wholeScreen(), {410, 366}, 4},
        SizeCase{"TwoHundredIconsInTenColumns", icons(199), wholeScreen(), {992, 980}, 10},
        SizeCase{"IconsOnANarrowRoom", icons(199), {Rect(0, 0, 500, 1000), std::nullopt, 100}, {410, 980}, 4}),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return info.param.name; });

TEST(FolderContentsSizing, ListWidthsAreMeasuredUpToTheirMaximumAndNoFurther) {
    int measured = 0;
    // Stands in for font measuring with 10 points per character, so that widths can be worked out
    // by hand, and counts its calls to show how many names were looked at.
    const auto width = [&measured](const std::string& name) {
        ++measured;
        return static_cast<double>(name.size()) * 10;
    };
    const auto named = [](std::vector<std::string> names) {
        std::vector<FolderContentsEntry> entries;
        for (std::string& name : names) {
            // The braces evaluate from left to right, so the URL is built from the name before the
            // name is moved into the entry. Swapping the two would build the URL from a moved-from
            // string.
            entries.push_back({Url::fileURL("/Work/" + name, DirectoryHint::notDirectory), std::move(name)});
        }
        return entries;
    };
    // The longest name measures 20 points, far below the minimum, so the list keeps the 180 points
    // that an empty one has too.
    EXPECT_EQ(measuredListWidth(named({"a", "bb"}), width), 180);
    measured = 0;
    // The second name alone asks for 400 + 76 points, more than the maximum of 420. Nothing can
    // widen the list after that, so the third name is not measured and the count stays at 2.
    EXPECT_EQ(measuredListWidth(named({"short", std::string(40, 'x'), "never measured"}), width), 420);
    EXPECT_EQ(measured, 2);
    // Between the two limits the width is the longest name plus 76 points: 20 × 10 + 76.
    EXPECT_EQ(measuredListWidth(named({std::string(20, 'x')}), width), 276);
    FolderContentsLevelContent wide = list(3);
    // The sizing takes the measured width from the content and has no access to the names, so a
    // caller has to measure first and store the result here.
    wide.measuredListWidth = 276;
    EXPECT_EQ(folderContentsContentSize(wide, wholeScreen()).contentSize.width, 276);
}

// The margin adds 4 points on each side, 180 + 8 and 208 + 8. An arrow adds 7 more along the axis
// it points in: to the height for the bottom edge, to the width for the leading one.
TEST(FolderContentsSizing, PanelsAddTheirMarginAndAnArrowAcrossItsEdge) {
    EXPECT_EQ(folderContentsPanelSize({180, 208}, std::nullopt), (Size{188, 216}));
    EXPECT_EQ(folderContentsPanelSize({180, 208}, BubbleArrowEdge::bottom), (Size{188, 223}));
    EXPECT_EQ(folderContentsPanelSize({180, 208}, BubbleArrowEdge::leading), (Size{195, 216}));
}

TEST(FolderContentsSizing, ANestedLevelOpensRightOfItsParentAndTurnsLeftAtTheScreensEdge) {
    const Rect parent{100, 500, 300, 400};
    // Rows are given from the top of the content downwards, the screen from the bottom upwards:
    // the parent's top is 900, so the row's lower edge is 900 − 40 − 28 = 832.
    const Rect row = contentRectOnScreen(parent, Rect(4, 40, 292, 28));
    EXPECT_EQ(row, Rect(104, 832, 292, 28));
    // The level overlaps its parent by 8 points, 400 − 8 = 392, and its top is 10 points above the
    // row's: 860 + 10 − 300 = 570.
    EXPECT_EQ(nestedLevelFrame({200, 300}, row, parent, kScreen), Rect(392, 570, 200, 300));

    // Opening to the right would start at 1432 and end at 1632, beyond the screen's 1440.
    const Rect nearTheRight{1200, 500, 240, 400};
    const Rect turned =
        nestedLevelFrame({200, 300}, contentRectOnScreen(nearTheRight, Rect(4, 40, 232, 28)), nearTheRight, kScreen);
    EXPECT_EQ(turned.minX(), nearTheRight.minX() + 8 - 200) << "overlapping the parent by 8 points";

    // The row's top is at 50 here, so a level 300 high would start at 50 + 10 − 300 = −240 if it
    // were not pushed up.
    const Rect nearTheBottom{100, 0, 300, 200};
    const Rect pushedUp =
        nestedLevelFrame({200, 300}, contentRectOnScreen(nearTheBottom, Rect(4, 150, 292, 28)), nearTheBottom, kScreen);
    EXPECT_EQ(pushedUp.minY(), -4) << "at most 4 points below the visible frame";
}

TEST(BubblePlacement, PopoversSitBesideTheirAnchorAwayFromThePalettesEdge) {
    const Size size{300, 200};
    const Rect item{500, 400, 60, 60};
    const BubblePlacement left = popoverPlacement(PaletteEdge::left, size, item, kScreen);
    EXPECT_EQ(left.arrowEdge, BubbleArrowEdge::leading);
    // The visible bubble starts 3 points right of the item and its frame 4 points before that, 560
    // + 3 − 4 = 559. Vertically it is centred on the item, 430 − 100 = 330.
    EXPECT_EQ(left.frame, Rect(559, 330, 300, 200));
    EXPECT_EQ(left.arrowOffset, 0);
    const BubblePlacement right = popoverPlacement(PaletteEdge::right, size, item, kScreen);
    EXPECT_EQ(right.arrowEdge, BubbleArrowEdge::trailing);
    EXPECT_EQ(right.frame.maxX(), item.minX() - 3 + 4);
    const BubblePlacement bottom = popoverPlacement(PaletteEdge::bottom, size, item, kScreen);
    EXPECT_EQ(bottom.frame.minY(), item.maxY() + 3 - 4);
    const BubblePlacement top = popoverPlacement(PaletteEdge::top, size, item, kScreen);
    EXPECT_EQ(top.frame.maxY(), item.minY() - 3 + 4);
}

TEST(BubblePlacement, NearACornerTheBubbleStaysOnScreenAndItsArrowStopsShortOfTheCorner) {
    const Size size{300, 200};
    const BubblePlacement corner = popoverPlacement(PaletteEdge::bottom, size, Rect(0, 0, 40, 40), kScreen);
    // Centred on the item the frame would start at 20 − 150 = −130. It stops at −4, where the
    // margin is off screen and the visible bubble touches the edge. The arrow would then need an
    // offset of 20 − 146 = −126 to point at the item's centre, which is past its limit.
    EXPECT_EQ(corner.frame.minX(), -4);
    // (300 − 8) / 2 − min(16, (200 − 15) / 2) − 12.5 = 117.5
    EXPECT_EQ(corner.arrowOffset, -117.5);
    // For a leading arrow the limit runs along the height: (200 − 8) / 2 − 16 − 12.5.
    EXPECT_EQ(TooltipBubbleShape::clampedArrowOffset(BubbleArrowEdge::leading, 500, {300, 200}), 67.5);
}

TEST(BubblePlacement, TheTipSitsAboveAButtonAboveThePaletteAndBelowOneBelowIt) {
    const Size size{408, 300};
    const Rect palette{400, 0, 600, 80};
    const BubblePlacement above = firstLaunchTipPlacement(size, palette, Rect(650, 90, 100, 22), kScreen);
    EXPECT_EQ(above.arrowEdge, BubbleArrowEdge::bottom);
    // Centred on the button, 700 − 204 = 496, and resting on its top, 112 + 3 − 4 = 111.
    EXPECT_EQ(above.frame, Rect(496, 111, 408, 300));
    const BubblePlacement below =
        firstLaunchTipPlacement(size, Rect(400, 920, 600, 80), Rect(650, 880, 100, 22), kScreen);
    EXPECT_EQ(below.arrowEdge, BubbleArrowEdge::top);
    EXPECT_EQ(below.frame.maxY(), 880 - 3 + 4);
}

// Over a side palette the tip would hide the items: it stands beside the Done button instead, on
// the display's wider side, with the same body.
TEST(BubblePlacement, TheTipBesideASidePaletteLeavesItsItemsInSight) {
    const Size size{408, 300};
    struct Case {
        const char* name;
        Rect palette;
        Rect doneButton;
        BubbleArrowEdge arrow;
    };
    const Case cases[] = {
        // A turned button beside the middle of a left palette.
        {"left, button beside", Rect(0, 150, 70, 600), Rect(80, 404, 22, 92), BubbleArrowEdge::leading},
        {"right, button beside", Rect(1370, 150, 70, 600), Rect(1338, 404, 22, 92), BubbleArrowEdge::trailing},
        // A button above a tall left palette: the bubble above it would be pushed back down over it.
        {"left, button above", Rect(0, 100, 70, 700), Rect(0, 810, 92, 22), BubbleArrowEdge::leading},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BubblePlacement tip = firstLaunchTipPlacement(size, c.palette, c.doneButton, kScreen);
        EXPECT_EQ(tip.arrowEdge, c.arrow);
        // The margin is taken off first, as it may overlap the palette without covering an item.
        EXPECT_FALSE(tip.frame.insetBy(4, 4).intersects(c.palette)) << "the tip covers the palette";
        // The given size counts the arrow in its height. Turned sideways, the arrow's 7 points
        // move to the width, and the body stays 400 × 285.
        EXPECT_EQ(tip.frame.size, (Size{408 + 7, 300 - 7}));
        EXPECT_GE(tip.frame.minY(), kScreen.minY() - 4);
        EXPECT_LE(tip.frame.maxY(), kScreen.maxY() + 4);
        if (c.arrow == BubbleArrowEdge::leading) {
            // The tip has to clear both the palette and the button. With the button above the
            // palette that is the button's right side, 92 rather than 70, so the frame starts at
            // 91.
            EXPECT_EQ(tip.frame.minX(), std::max(c.palette.maxX(), c.doneButton.maxX()) + 3 - 4);
        } else {
            EXPECT_EQ(tip.frame.maxX(), std::min(c.palette.minX(), c.doneButton.minX()) - 3 + 4);
        }
    }
    const BubblePlacement level = firstLaunchTipPlacement(size, Rect(0, 150, 70, 600), Rect(80, 404, 22, 92), kScreen);
    EXPECT_EQ(level.frame.midY(), 450) << "centred on the button";
    EXPECT_EQ(level.arrowOffset, 0);
}

} // namespace
} // namespace zelmar
