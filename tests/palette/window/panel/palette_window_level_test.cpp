/*
 * Checks that a palette stays at level 0 unless elevated, then takes the Dock's level, and two
 * more where its frame overlaps the mask.
 */
#include "palette/window/panel/palette_window_level.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

TEST(PaletteWindowLevel, OnlyAnElevatedPaletteRisesAndOverTheDockMaskTwoMore) {
    constexpr std::int64_t dock = 20;
    const Rect panel(100, 0, 400, 80);
    const std::vector<Rect> mask{Rect(0, 0, 1440, 60)};
    EXPECT_EQ(paletteWindowLevel(false, panel, mask, dock), 0);
    EXPECT_EQ(paletteWindowLevel(true, panel, {}, dock), 20);
    EXPECT_EQ(paletteWindowLevel(true, panel, mask, dock), 22);
    // This frame starts at y 60, exactly where the mask ends; touching is not overlapping.
    EXPECT_EQ(paletteWindowLevel(true, Rect(100, 60, 400, 80), mask, dock), 20);
}

} // namespace
} // namespace zelmar
