/*
 * Checks how a window frame is matched to a display and how it is flipped into screen space. Both
 * tests are tables run against the pair of displays in kTwo, so a row is a frame, its remaining
 * inputs and the answer expected. The right display stands first in kTwo, which keeps "first
 * listed" (2) apart from "lowest number" (1).
 */
#include "minimize/engine/zelmar_vek_minimized_window_geometry.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

namespace zelmar {
namespace {

using ZelmarVekMinimizedWindowGeometry::Display;
using ZelmarVekMinimizedWindowGeometry::displayID;

// Two side by side displays: 1 on the left (the main one), 2 on the right.
const std::vector<Display> kTwo = {{2, Rect(1440, 0, 1440, 900)}, {1, Rect(0, 0, 1440, 900)}};

struct Case {
    const char* name;
    std::optional<Rect> frame;
    std::vector<Display> displays;
    std::uint32_t fallback;
    std::uint32_t expected;
};

// The boundary lies at x = 1440. Frame 1300 to 1700 has 140 points on display 1 and 260 on display
// 2, so 2 wins. Frame 1240 to 1640 splits 200 to 200, and its centre x of 1440 already belongs to
// display 2. An unusable frame is treated like none: the 3-point one lies on display 2, yet the
// fallback 1 is answered.
TEST(MinimizedWindowGeometryTest, TheDisplayOfAWindowFrame) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const std::vector<Case> cases = {
        {"most of the window", Rect(1300, 100, 400, 300), kTwo, 1, 2},
        {"equal shares go to the one holding the centre", Rect(1240, 100, 400, 300), kTwo, 1, 2},
        {"equal shares without the centre go to the lower number", Rect(1340, 850, 200, 100), kTwo, 2, 1},
        {"off every display goes to the nearest", Rect(3000, 100, 400, 300), kTwo, 1, 2},
        {"no frame takes the attached fallback", std::nullopt, kTwo, 2, 2},
        {"a fallback not attached takes the first listed", std::nullopt, kTwo, 9, 2},
        {"no display takes the fallback", Rect(0, 0, 100, 100), {}, 7, 7},
        {"a NaN frame is unusable", Rect(nan, 0, 100, 100), kTwo, 1, 1},
        {"an infinite frame is unusable", Rect(0, 0, infinity, 100), kTwo, 1, 1},
        {"3 points wide is unusable", Rect(1500, 0, 3, 100), kTwo, 1, 1},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(displayID(test.frame, test.displays, test.fallback), test.expected) << test.name;
    }
}

TEST(MinimizedWindowGeometryTest, AWindowFrameInScreenSpace) {
    struct FrameCase {
        const char* name;
        std::optional<Rect> frame;
        std::uint32_t mainID;
        std::optional<Rect> expected;
    };
    // The flip is y = main height - y - height: 900 - 80 - 400 = 420, and 900 + 50 - 400 = 550 for
    // the frame hanging over the edge. x and the size stay as they are.
    const std::vector<FrameCase> cases = {
        {"flipped with the main display's height", Rect(100, 80, 640, 400), 1, Rect(100, 420, 640, 400)},
        {"on the other display, still by the main one's height", Rect(1500, 0, 640, 400), 1, Rect(1500, 500, 640, 400)},
        {"partly on a display", Rect(-100, -50, 640, 400), 1, Rect(-100, 550, 640, 400)},
        {"on no display", Rect(3000, 100, 400, 300), 1, std::nullopt},
        {"the main display not attached", Rect(100, 80, 640, 400), 9, std::nullopt},
        {"no frame", std::nullopt, 1, std::nullopt},
        {"3 points tall is unusable", Rect(100, 80, 640, 3), 1, std::nullopt},
    };
    for (const FrameCase& test : cases) {
        EXPECT_EQ(ZelmarVekMinimizedWindowGeometry::windowScreenFrame(test.frame, kTwo, test.mainID), test.expected)
            << test.name;
    }
}

} // namespace
} // namespace zelmar
