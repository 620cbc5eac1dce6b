/*
 * Checks the height arithmetic of the permission sheet with plain numbers, without creating a
 * widget.
 */
#include "settings/permissions/permission_sheet_sizing.h"

#include <gtest/gtest.h>

#include <limits>

namespace zelmar::settings {
namespace {

TEST(PermissionSheetSizing, TheListShrinksFirstAndTheButtonsAreNeverCutOff) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The natural height is 200 + 300 = 500. A maximum of 350 takes 150 from the list, one of 120
    // stops at the fixed 200, a NaN maximum counts as no limit, and a list height of -40 counts as
    // 0.
    const struct {
        PermissionSheetSizing sizing;
        double height;
    } cases[] = {
        {{200, 300, std::nullopt}, 500}, {{200, 300, 800}, 500}, {{200, 300, 350}, 350},
        {{200, 300, 120}, 200},          {{200, 300, 0}, 200},   {{200, 300, nan}, 500},
        {{200, -40, 800}, 200},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.sizing.proposedHeight(), c.height)
            << c.sizing.minimumHeight << " " << c.sizing.listHeight << " " << c.sizing.maximumHeight.value_or(-1);
    }
}

TEST(PermissionSheetSizing, TheRoomBelowTheParentIsNeverNegative) {
    EXPECT_EQ(availableSheetHeight(700, 100), 600);
    EXPECT_EQ(availableSheetHeight(80, 100), 0);
    // NaN fails ordinary comparisons, so it needs its own check to end up as 0.
    EXPECT_EQ(availableSheetHeight(std::numeric_limits<double>::quiet_NaN(), 100), 0);
}

} // namespace
} // namespace zelmar::settings
