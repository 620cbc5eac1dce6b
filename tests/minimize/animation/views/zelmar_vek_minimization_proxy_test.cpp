/*
 * Flies a minimize image across a simulated world whose clock and executor the tests move by hand,
 * so a flight can be checked at a chosen moment without waiting. A test builds a proxy, may start
 * its flight as a spawned coroutine, advances the clock and then looks at the panel: its frame,
 * its level, its place among the windows and how many pixels it paints. The first drawn frame is
 * different: it arrives through Qt's own event loop, so that test turns the loop instead of the
 * clock.
 */
#include "minimize/animation/views/zelmar_vek_minimization_proxy.h"

#include "support/qt/qt_application.h"
#include "support/sim/sim_world_fixture.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/windows/world_windows.h"

#include "foundation/async/spawn.h"

#include "minimize/animation/views/painted_pixels.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QImage>

#include <chrono>
#include <memory>
#include <vector>

namespace zelmar {
namespace {

using test_support::paintedPixels;
using namespace std::chrono_literals;
using Proxy = ZelmarVekMinimizationProxy;
using Style = ZelmarVekMinimizationAnimationStyle;

// Both pointers are taken by value, so the coroutine's frame keeps the proxy and the flag alive
// while it is suspended. The flag turns true only once animate has returned.
Task<void> flyAndNote(std::shared_ptr<Proxy> proxy, double duration, std::shared_ptr<bool> returned) {
    co_await proxy->animate(duration);
    *returned = true;
}

class ProxyTest : public platform::sim::SimWorldTest {
protected:
    void SetUp() override {
        // Qt needs its application object before any window is made, so this comes first.
        test_support::qtApplication();
        SimWorldTest::SetUp();
        stack = std::make_unique<platform::qt::QtWindowStack>(*host.windowRegistry, host.windowServer.get());
    }
    void TearDown() override {
        // A flight still running holds its proxy: ended here, its panel is neither left on screen
        // nor painted later, in another test, with this test's clock.
        if (proxy) {
            proxy->close();
        }
        // Lets the coroutine that close released run to its end before its handle is dropped. The
        // stack goes last because the proxy was built on it.
        executor.runUntilIdle();
        handles.clear();
        proxy.reset();
        stack.reset();
    }

    // The image has the window's size, 640 by 400, so before the flight one image pixel falls on
    // one panel pixel and counts can be compared exactly. Without a window to stand above, the
    // panel gets level 25 instead of 0.
    std::shared_ptr<Proxy> make(std::optional<MinimizedWindowAnimation> animation, std::optional<Rect> clip = {},
                                std::optional<platform::WindowNumber> above = {}) {
        QImage image(640, 400, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(30, 120, 200));
        return Proxy::create({*stack, clock, executor, animator, Style::of(animation), Style::Direction::minimize,
                              image, Rect(100, 300, 640, 400), Rect(700, 10, 48, 48), PaletteEdge::bottom,
                              Rect(0, 0, 1440, 900), clip, above});
    }

    // Runs the executor but leaves the clock alone, so the flight has started and stands at its
    // beginning on return. The flag is still false then, unless animate had nothing to wait for,
    // as on a closed proxy.
    std::shared_ptr<bool> fly(double duration) {
        auto returned = std::make_shared<bool>(false);
        handles.push_back(spawn(executor, flyAndNote(proxy, duration, returned)));
        executor.runUntilIdle();
        return returned;
    }

    // Built from the base fixture's clock and executor, which exist before this member. It is
    // declared ahead of the proxy so that it also outlives it.
    ui::Animator animator{clock, executor};
    std::unique_ptr<platform::qt::QtWindowStack> stack;
    std::shared_ptr<Proxy> proxy;
    std::vector<TaskHandle<void>> handles;
};

TEST_F(ProxyTest, AGenieFlightIsDrawnBetweenTheWindowAndTheCellAndEndsInIt) {
    // This test opens no window, yet naming a number to stand above is enough to get level 0.
    proxy = make(MinimizedWindowAnimation::genie, std::nullopt, 4242);
    EXPECT_EQ(proxy->panel().level(), 0);
    EXPECT_TRUE(proxy->panel().ignoresMouseEvents());
    EXPECT_TRUE(proxy->panel().frame().contains(Rect(100, 300, 640, 400)));
    EXPECT_TRUE(proxy->panel().frame().contains(Rect(700, 10, 48, 48)));
    const int window = paintedPixels(proxy->grab());
    EXPECT_EQ(window, 640 * 400);

    const auto returned = fly(0.5);
    // 300 of 500 ms: the image must already be smaller than the window's 256000 pixels but still
    // larger than the cell's 2304.
    clock.advance(300ms, executor);
    const int middle = paintedPixels(proxy->grab());
    EXPECT_GT(middle, 48 * 48);
    EXPECT_LT(middle, window);
    // Brings the total to 550 ms, past the flight's 500, so animate returns.
    clock.advance(250ms, executor);
    EXPECT_TRUE(*returned);
    // The tolerance is 96 pixels, two rows of the 48 pixel cell, for edges that scaling does not
    // fill exactly.
    EXPECT_NEAR(paintedPixels(proxy->grab()), 48 * 48, 2 * 48);
}

// Front to back, the numbers of the windows the world shows.
std::vector<platform::WindowNumber> stacking(platform::sim::World& world) {
    std::vector<platform::WindowNumber> numbers;
    for (const platform::sim::SimWindow& window : world.windows().list()) {
        numbers.push_back(window.number);
    }
    return numbers;
}

TEST_F(ProxyTest, AFlightStandsDirectlyAboveItsWindowOrInFrontOfAllAndIsNeverInTheWay) {
    const platform::Pid browser = world->apps().process("com.example.Browser")->processIdentifier;
    platform::sim::SimWindowOptions options;
    options.frame = Rect(100, 100, 640, 400);
    options.style = platform::sim::SimWindowStyle::standard();
    const platform::WindowNumber target = world->windows().open(browser, options);
    // Same frame and same process as the target, but opened later, so it stands in front. The
    // panel's place is then the one thing that differs between the cases.
    const platform::WindowNumber front = world->windows().open(browser, options);

    struct Case {
        const char* name;
        std::optional<platform::WindowNumber> above;
        std::int32_t level;
        // A function rather than a list, because the panel's number is known only after the loop
        // has built the proxy. The lambdas capture nothing, so they convert to a plain function
        // pointer.
        std::vector<platform::WindowNumber> (*expected)(platform::WindowNumber panel, platform::WindowNumber target,
                                                        platform::WindowNumber front);
    };
    const std::vector<Case> cases = {
        {"above its window, below the windows in front of it", target, 0,
         [](auto panel, auto target, auto front) {
             return std::vector{front, panel, target};
         }},
        {"no window to stand above: in front of every window", std::nullopt, 25,
         [](auto panel, auto target, auto front) {
             return std::vector{panel, front, target};
         }},
    };
    for (const Case& test : cases) {
        proxy = make(MinimizedWindowAnimation::genie, std::nullopt, test.above);
        const platform::WindowNumber panel = proxy->panel().windowNumber();
        const std::optional<platform::sim::SimWindow> shown = world->windows().window(panel);
        ASSERT_TRUE(shown) << test.name;
        EXPECT_TRUE(shown->onScreen) << test.name << ": on screen when it is built";
        EXPECT_EQ(shown->level, test.level) << test.name;
        std::vector<platform::WindowNumber> order = stacking(*world);
        // The world may list other windows; dropping them leaves the relative order of these
        // three.
        std::erase_if(order, [&](platform::WindowNumber one) { return one != panel && one != target && one != front; });
        EXPECT_EQ(order, test.expected(panel, target, front)) << test.name;
        EXPECT_TRUE(shown->ignoresMouseEvents) << test.name;
        EXPECT_TRUE(shown->nonActivating) << test.name;
        // 0x141 is 0x1, 0x40 and 0x100 together, the three behaviours in the order the message
        // names them.
        EXPECT_EQ(shown->collectionBehavior, 0x141U) << test.name << ": every Space, no cycling, beside full screen";
        const Rect covered = proxy->panel().frame();
        // Asks at the panel's own middle, where a panel in front that took the mouse would be the
        // answer.
        EXPECT_NE(world->windows().windowAtAppKitPoint(Point(covered.midX(), covered.midY())), panel)
            << test.name << ": clicks go through to the windows below";
        proxy.reset();
    }
}

TEST_F(ProxyTest, AMovedCellGrowsThePanelAndAnInwardMoveNeverShrinksIt) {
    proxy = make(MinimizedWindowAnimation::scale);
    EXPECT_EQ(proxy->panel().level(), 25);
    fly(0.35);
    const Rect before = proxy->panel().frame();
    // The cell's right edge goes from 748 to 1248, beyond the old panel, which must widen to keep
    // the image inside it.
    proxy->update(Rect(1200, 10, 48, 48), std::nullopt);
    const Rect grown = proxy->panel().frame();
    EXPECT_GT(grown.maxX(), before.maxX());
    // Back at the first cell the frame must equal the grown one exactly: the panel keeps the room
    // it has gained.
    proxy->update(Rect(700, 10, 48, 48), std::nullopt);
    EXPECT_EQ(proxy->panel().frame(), grown);
}

TEST_F(ProxyTest, AClipToAnotherDisplayIsLiftedWhileTheImageTravels) {
    // The palette's display lies left of the window's: the window's right part is outside it.
    proxy = make(MinimizedWindowAnimation::scale, Rect(0, 0, 500, 900));
    const int unclipped = paintedPixels(proxy->grab());
    EXPECT_EQ(unclipped, 640 * 400);
    fly(0.35);
    clock.advance(100ms, executor);
    EXPECT_GT(paintedPixels(proxy->grab()), 0);
    // Takes the clip away in mid flight; the step passes if the call simply goes through.
    proxy->update(Rect(700, 10, 48, 48), std::nullopt);
}

TEST_F(ProxyTest, CloseEndsTheFlightOnceAndLaterCallsDoNothing) {
    proxy = make(MinimizedWindowAnimation::genie);
    const auto returned = fly(0.5);
    proxy->close();
    proxy->close();
    // The waiting coroutine needs a run of the executor to resume and set its flag.
    executor.runUntilIdle();
    EXPECT_TRUE(*returned);
    EXPECT_FALSE(proxy->panel().isVisible());
    // The clock has not moved, so a true flag means that animate on a closed proxy returns without
    // flying.
    const auto again = fly(0.5);
    EXPECT_TRUE(*again);
    proxy->update(Rect(900, 10, 48, 48), std::nullopt);
}

TEST_F(ProxyTest, AFlightTellsWhenItsFirstFrameIsOnScreenOrThatItClosedWithoutOne) {
    int drawnTold = 0;
    proxy = make(MinimizedWindowAnimation::genie);
    proxy->whenFirstFrameShown([&] { ++drawnTold; });
    EXPECT_EQ(drawnTold, 0) << "ordered in, not drawn yet";
    // Painting needs turns of the event loop. The limit of ten makes a frame that never comes fail
    // the check below instead of hanging the test.
    for (int turn = 0; turn < 10 && drawnTold == 0; ++turn) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(drawnTold, 1);
    proxy->whenFirstFrameShown([&] { ++drawnTold; });
    EXPECT_EQ(drawnTold, 2) << "at once once it is drawn";
    proxy->close();
    EXPECT_EQ(drawnTold, 2) << "each is told once";

    int closedTold = 0;
    const std::shared_ptr<Proxy> closing = make(MinimizedWindowAnimation::scale);
    closing->whenFirstFrameShown([&] { ++closedTold; });
    // Closed before the event loop has turned, so no frame was drawn and it is the close that must
    // tell the waiting callback.
    closing->close();
    EXPECT_EQ(closedTold, 1) << "a closed flight shows nothing any more";
    // Gives a late paint the chance to tell the callback a second time, which must not happen.
    for (int turn = 0; turn < 10; ++turn) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(closedTold, 1);
    closing->whenFirstFrameShown([&] { ++closedTold; });
    EXPECT_EQ(closedTold, 2);
}

} // namespace
} // namespace zelmar
