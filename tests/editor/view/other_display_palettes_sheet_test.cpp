/*
 * Pins the list height to 24 per row, with an empty list as tall as one row and nine or forty rows
 * sharing one capped height.
 */
#include "editor/view/other_display_palettes_sheet.h"

#include <gtest/gtest.h>

namespace zelmar::editor {
namespace {

TEST(OtherDisplayPalettesSheetTest, TheListIsOneRowPerEntryUpToEightThenEightAndAHalfRows) {
    struct Case {
        std::size_t rows;
        double height;
    };
    for (const Case c : {Case{0, 24}, Case{1, 24}, Case{8, 192}, Case{9, 206.4}, Case{40, 206.4}}) {
        EXPECT_DOUBLE_EQ(OtherDisplayPalettesSheet::listHeight(c.rows), c.height) << c.rows << " rows";
    }
}

} // namespace
} // namespace zelmar::editor
