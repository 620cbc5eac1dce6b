#include "dragdrop/margins/clickable_margin_view.h"

#include "support/palette/palette_content_fixtures.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

TEST(ClickableMarginViewTest, ATargetSpansTheThicknessInLineWithItsCellWithinTheView) {
    struct Case {
        const char* name;
        bool horizontal;
        Rect cell;
        double origin;
        Size view;
        Rect hit;
    };
    const std::vector<Case> cases{
        {"horizontal", true, {10, 5, 64, 64}, 20, {300, 90}, {30, 0, 64, 90}},
        {"vertical", false, {5, 10, 64, 64}, 20, {90, 300}, {0, 30, 90, 64}},
        {"cut at the start", true, {-40, 0, 64, 64}, 10, {300, 90}, {0, 0, 34, 90}},
        {"cut at the end", true, {250, 0, 64, 64}, 10, {300, 90}, {260, 0, 40, 90}},
        {"wholly before the view", true, {-100, 0, 64, 64}, 0, {300, 90}, {0, 0, 0, 90}},
        {"wholly after the view", true, {400, 0, 64, 64}, 0, {300, 90}, {300, 0, 0, 90}},
        {"a view of negative size", true, {10, 0, 64, 64}, 0, {-5, -5}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClickableMarginView::marginHitRect(c.horizontal, c.cell, c.origin, c.view), c.hit);
    }
}

TEST(ClickableMarginViewTest, OnlyShownCellsOfSomeSizeTakeClicksAndTheLaterOneWinsWhereTheyOverlap) {
    using test_support::itemCell;
    using test_support::pinnedItem;
    const std::vector<PalettePresentationItem> cells{
        itemCell(pinnedItem(1, PaletteItemKind::file, "A", 1)), itemCell(pinnedItem(2, PaletteItemKind::file, "B", 1)),
        itemCell(pinnedItem(3, PaletteItemKind::file, "C", 1)), itemCell(pinnedItem(4, PaletteItemKind::file, "D", 1)),
        itemCell(pinnedItem(5, PaletteItemKind::file, "E", 1))};
    // B is dragged, C is in a transition, D has no width, E overlaps A's end (magnified).
    const std::vector<Rect> frames{{0, 0, 60, 60}, {70, 0, 60, 60}, {140, 0, 60, 60}, {210, 0, 0, 60}, {50, 0, 60, 60}};
    const PresentationItemIDs transitioning{cells[2].id};
    ClickableMarginView margins;
    margins.place({100, 500, 400, 80}, true, 0, {&cells, &frames, cells[1].id, &transitioning});
    ASSERT_EQ(margins.targets().size(), cells.size());
    struct Probe {
        double x;
        std::optional<std::size_t> index;
    };
    for (const Probe& probe : {Probe{10, 0}, Probe{55, 4}, Probe{100, 4}, Probe{120, std::nullopt},
                               Probe{160, std::nullopt}, Probe{210, std::nullopt}, Probe{390, std::nullopt}}) {
        SCOPED_TRACE(probe.x);
        const std::optional<ClickableMarginView::Target> target = margins.targetAt({100 + probe.x, 579});
        EXPECT_EQ(target ? std::optional(target->index) : std::nullopt, probe.index);
    }
    EXPECT_FALSE(margins.targetAt({110, 590})) << "below the view";
    margins.clear();
    EXPECT_FALSE(margins.targetAt({110, 579}));
    EXPECT_EQ(ClickableMarginView::contextMenuClickableMargin(20), 15);
    EXPECT_EQ(ClickableMarginView::contextMenuClickableMargin(8), 8);
}

} // namespace
} // namespace zelmar
