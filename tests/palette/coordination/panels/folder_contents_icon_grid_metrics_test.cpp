/*
 * Checks how the icon grid sizes itself from the line height of its name font. A stub typesetter
 * feeds a chosen line height to measured(), and the parameterised suites compare the resulting
 * name area, cell height and content size with worked numbers. The last test uses default metrics,
 * which have measured no font, and expects the smallest name area.
 */
#include "palette/coordination/panels/folder_contents/folder_contents_icon_grid_metrics.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace zelmar {
namespace {

// A typesetter whose only answer that matters is the line height of the grid's name font.
class LineHeightMeasurement final : public platform::TextMeasurement {
public:
    explicit LineHeightMeasurement(double lineHeight) : lineHeight_(lineHeight) {}

    std::size_t suggestLineBreak(const platform::SystemFont&, std::u16string_view, std::size_t, double) const override {
        return 1;
    }
    double width(const platform::SystemFont&, std::u16string_view) const override { return 0; }
    // Any other font gets 0, so metrics that measured the wrong one would drop to the 32-point
    // minimum and fail the taller cases.
    double lineHeight(const platform::SystemFont& font) const override {
        return font == FolderContentsIconGridMetrics::kNameFont ? lineHeight_ : 0;
    }

private:
    double lineHeight_;
};

struct NameAreaCase {
    std::string name;
    double lineHeight;
    double nameAreaHeight;
};

class FolderContentsIconGridNameAreas : public ::testing::TestWithParam<NameAreaCase> {};

TEST_P(FolderContentsIconGridNameAreas, HoldTwoLinesRoundedUpAndNeverBelow32Points) {
    const FolderContentsIconGridMetrics metrics =
        FolderContentsIconGridMetrics::measured(LineHeightMeasurement(GetParam().lineHeight));
    EXPECT_EQ(metrics.nameAreaHeight(), GetParam().nameAreaHeight);
    // The rest of a cell is a fixed 72 points, so a 40-point name area makes a 112-point cell.
    EXPECT_EQ(metrics.cellHeight(), GetParam().nameAreaHeight + 72);
}

// Rounding comes after doubling: 17.1 gives 34.2 and then 35, where rounding each line first would
// give 36. NaN compares false with every number, so the minimum has to be applied in a way that
// does not let it through.
INSTANTIATE_TEST_SUITE_P(LineHeights, FolderContentsIconGridNameAreas,
                         ::testing::Values(NameAreaCase{"Tall", 20, 40}, NameAreaCase{"RoundedUp", 17.1, 35},
                                           NameAreaCase{"Short", 15, 32}, NameAreaCase{"Nothing", 0, 32},
                                           NameAreaCase{"NotANumber", std::numeric_limits<double>::quiet_NaN(), 32}),
                         [](const auto& info) { return info.param.name; });

struct GridCase {
    std::string name;
    std::size_t items;
    int columns;
    Size size;
};

class FolderContentsIconGridSizes : public ::testing::TestWithParam<GridCase> {};

// With a 40-point name area a cell is 112 points tall.
TEST_P(FolderContentsIconGridSizes, AddTheirCellsGapsAndMargins) {
    const FolderContentsIconGridMetrics metrics = FolderContentsIconGridMetrics::measured(LineHeightMeasurement(20));
    EXPECT_EQ(metrics.contentSize(GetParam().items, GetParam().columns), GetParam().size);
}

// Height is 50 points plus the rows and 2 points between rows: 7 items in 3 columns need 3 rows
// and 2 gaps, so 50 + 336 + 4 = 390. An empty grid keeps the full width of its columns.
INSTANTIATE_TEST_SUITE_P(Counts, FolderContentsIconGridSizes,
                         ::testing::Values(GridCase{"Empty", 0, 3, {313, 50}}, GridCase{"OneCell", 1, 1, {119, 162}},
                                           GridCase{"PartialLastRow", 7, 3, {313, 50 + 3 * 112 + 4}},
                                           GridCase{"FullRows", 6, 3, {313, 50 + 2 * 112 + 2}},
                                           GridCase{"NoColumnsCountsAsOne", 2, 0, {119, 50 + 2 * 112 + 2}}),
                         [](const auto& info) { return info.param.name; });

TEST(FolderContentsIconGridMetrics, WithoutATypesetterTheNameAreaIsTheSmallest) {
    EXPECT_EQ(FolderContentsIconGridMetrics().nameAreaHeight(), 32);
    // Cells are 32 + 72 = 104 points here, so 3 rows make 50 + 312 + 4 = 366.
    EXPECT_EQ(FolderContentsIconGridMetrics().contentSize(7, 3), (Size{313, 50 + 3 * 104 + 4}));
}

} // namespace
} // namespace zelmar
