#include "platform/ui/menus.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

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

class FixedConfinement final : public MenuDelegate {
public:
    explicit FixedConfinement(Rect rect) : rect_(rect) {}
    Rect confinementRect(Menu&, std::optional<DisplayID> display) override {
        asked.push_back(display);
        return rect_;
    }
    std::vector<std::optional<DisplayID>> asked;

private:
    Rect rect_;
};

TEST(MenuBounds, TheConfinementOfTheScreenHoldingThePointElseItsVisibleFrame) {
    ScreenInfo primary;
    primary.displayID = 1;
    primary.frame = Rect(0, 0, 1000, 800);
    primary.visibleFrame = Rect(0, 60, 1000, 715);
    ScreenInfo side;
    side.displayID = 2;
    side.frame = Rect(1000, 0, 500, 800);
    side.visibleFrame = Rect(1000, 0, 500, 775);
    const std::vector<ScreenInfo> screens{primary, side};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        Rect confinement;
        Point point;
        Rect expected;
        DisplayID askedFor;
    };
    const Case cases[] = {
        {"confined", Rect(10, 10, 300, 300), {1200, 400}, Rect(10, 10, 300, 300), 2},
        {"zero leaves the screen's area", Rect::zero(), {1200, 400}, side.visibleFrame, 2},
        {"not finite", Rect(nan, 0, 100, 100), {100, 400}, primary.visibleFrame, 1},
        {"empty", Rect(10, 10, 0, 100), {100, 400}, primary.visibleFrame, 1},
        {"off every screen: the primary", Rect::zero(), {-500, 400}, primary.visibleFrame, 1},
    };
    for (const Case& c : cases) {
        Menu menu;
        FixedConfinement delegate(c.confinement);
        menu.setDelegate(&delegate);
        EXPECT_EQ(menuBounds(menu, c.point, screens), c.expected) << c.name;
        EXPECT_EQ(delegate.asked, (std::vector<std::optional<DisplayID>>{c.askedFor})) << c.name;
    }
    Menu free;
    EXPECT_TRUE(menuBounds(free, Point{5, 5}, {}).contains(Rect(5, -10000, 10000, 10000)));
}

TEST(FinishPopUp, TheDelegateHearsTheCloseBeforeTheChosenActionRuns) {
    struct Closing final : MenuDelegate {
        std::vector<std::string>& log;
        explicit Closing(std::vector<std::string>& log) : log(log) {}
        void menuDidClose(Menu&) override { log.push_back("didClose"); }
    };
    std::vector<std::string> log;
    Closing delegate(log);
    Menu menu;
    menu.setDelegate(&delegate);
    auto item = MenuItem::make("Open", [&] { log.push_back("action"); });
    EXPECT_EQ(finishPopUp(menu, item), item);
    EXPECT_EQ(finishPopUp(menu, nullptr), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"didClose", "action", "didClose"}));
}

} // namespace
} // namespace zelmar::platform
