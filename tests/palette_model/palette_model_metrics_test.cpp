/*
 * Checks how computePaletteModelMetrics() turns a configuration, its cells, a held transition and
 * the temporary state of a drag into layout metrics. MetricsCase holds these inputs; a test
 * changes what it needs, and metrics() computes afresh on each call.
 */
#include "palette_model/palette_model_metrics.h"

#include <gtest/gtest.h>

#include <limits>

#include "support/palette/palette_content_fixtures.h"

namespace zelmar {
namespace {

using namespace test_support;

// A vertical palette showing A, a divider and B; nothing runs and no drag is in progress.
struct MetricsCase {
    PaletteConfiguration configuration;
    std::vector<Cell> cells = {itemCell(pinnedItem(1, PaletteItemKind::folder, "A")),
                               itemCell(pinnedItem(2, PaletteItemKind::divider)),
                               itemCell(pinnedItem(3, PaletteItemKind::folder, "B"))};
    std::optional<ItemTransitionPresentation> transition;
    std::optional<std::vector<PaletteLayoutItemKind>> transientKinds;
    std::int64_t delta = 0;

    MetricsCase() { configuration.edge = PaletteEdge::left; }

    PaletteMetrics metrics() const {
        return computePaletteModelMetrics(
            {configuration.appearance, configuration, cells, cells, transition, transientKinds, delta, nullptr});
    }
};

TEST(PaletteModelMetrics, TheMarginRoundsHalvesAwayFromZero) {
    // The negative case sets this rounding apart from rounding halves up, which would turn -4.5
    // into -4.
    for (const auto& [margin, rounded] : {std::pair{4.5, 5.0}, {-4.5, -5.0}, {4.49, 4.0}}) {
        MetricsCase palette;
        palette.configuration.appearance.margin = margin;
        EXPECT_EQ(palette.metrics().margin, rounded) << margin;
    }
}

TEST(PaletteModelMetrics, TheDragsCellDeltaAddsOrRemovesCellsUnlessItGaveItsOwnKinds) {
    const struct {
        std::int64_t delta;
        bool ownKinds;
        std::int64_t count;
    } cases[] = {
        {0, false, 3},
        {2, false, 5},
        {-1, false, 2},
        {-10, false, 0},
        {std::numeric_limits<std::int64_t>::min(), false, 0},
        {2, true, 1},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.delta);
        MetricsCase palette;
        palette.delta = test.delta;
        if (test.ownKinds) {
            palette.transientKinds = std::vector{PaletteLayoutItemKind::divider()};
        }
        const PaletteMetrics metrics = palette.metrics();
        EXPECT_EQ(metrics.itemCount, test.count);
        ASSERT_TRUE(metrics.layoutItemKinds);
        EXPECT_EQ(static_cast<std::int64_t>(metrics.layoutItemKinds->size()), test.count);
    }
}

TEST(PaletteModelMetrics, CellsShrunkToNothingInATransitionTakeNoRoom) {
    MetricsCase palette;
    ItemTransitionPresentation transition;
    transition.items = palette.cells;
    // A has shrunk to 0 and is left out. B counts in full at 0.5, and so does the divider, which
    // has no scale entry: 2 in all.
    transition.itemScales = {{palette.cells[0].id, 0.0}, {palette.cells[2].id, 0.5}};
    palette.transition = transition;

    EXPECT_EQ(palette.metrics().itemCount, 2);
}

TEST(PaletteModelMetrics, IndicatorsFollowTheEdgeOnlyWhenARunningApplicationShows) {
    MetricsCase palette;
    palette.configuration.showsRunningApplicationIndicators = true;
    EXPECT_FALSE(palette.metrics().runningApplicationIndicatorEdge);

    // The setting alone gave no edge; it takes a running cell as well.
    palette.cells.push_back(runningCell(runningApplication("com.example.r", 10, 1, "R")));
    EXPECT_EQ(palette.metrics().runningApplicationIndicatorEdge, PaletteEdge::left);
}

TEST(PaletteModelMetrics, DividersAndSpacersAreNotNamed) {
    MetricsCase palette;
    const PaletteItem spacer = pinnedItem(4, PaletteItemKind::spacer);
    palette.cells.push_back(Cell{Cell::Spacer{spacer}, CellID::paletteItem(spacer.id)});
    // Four cells give two names, so an index into the names is not an index into the cells.
    EXPECT_EQ(palette.metrics().itemNames, (std::vector<std::string>{"A", "B"}));
}

} // namespace
} // namespace zelmar
