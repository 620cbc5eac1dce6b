#include "platform/ui/menus.h"

#include <gtest/gtest.h>

namespace zelmar::platform {
namespace {

TEST(MenuFrame, KeepsTheMenuInsideItsBounds) {
    const Rect bounds(0, 0, 1000, 800);
    const Size size{200, 300};
    struct Case {
        const char* name;
        Point topLeft;
        Rect expected;
    };
    const Case cases[] = {
        {"fits", {100, 700}, Rect(100, 400, 200, 300)},
        {"past the right edge", {900, 700}, Rect(800, 400, 200, 300)},
        {"past the left edge", {-50, 700}, Rect(0, 400, 200, 300)},
        {"below the bottom", {100, 100}, Rect(100, 0, 200, 300)},
        {"above the top", {100, 900}, Rect(100, 500, 200, 300)},
        {"edges that touch stay", {800, 300}, Rect(800, 0, 200, 300)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(menuFrame(size, c.topLeft, bounds), c.expected) << c.name;
    }
}

TEST(MenuFrame, ATallerMenuIsCutToTheBoundsAndScrolls) {
    EXPECT_EQ(menuFrame(Size{200, 900}, Point{100, 500}, Rect(0, 100, 1000, 600)), Rect(100, 100, 200, 600));
}

} // namespace
} // namespace zelmar::platform
