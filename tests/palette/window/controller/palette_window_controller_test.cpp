/*
 * Exercises the controller as a whole against a simulated window server: showing, clicks, window
 * order, context menu counting and teardown. Input goes through world->input() and takes effect
 * once the main queue is drained, after which the tests ask the server which window lies at a
 * point. Timed behaviour moves only when a test advances the clock.
 */
#include "support/palette/window/palette_window_controller_fixture.h"

#include "platform/windows/registered_window.h"

#include <gtest/gtest.h>

namespace zelmar::testing {
namespace {

using namespace std::chrono_literals;
using State = AutoHideStateMachine::State;

// The ghost strip of the bottom edge, under the palette's middle.
constexpr Point kAtEdge{720, 2};

TEST_F(PaletteWindowControllerTest, CreationShowsNothingAndRestoreOrdersThePanelIn) {
    model = makeModel(plainPalette());
    // Built by hand instead of through show, so that the state before the panel is ordered in can
    // be seen.
    controller = makePaletteWindowControllerFactory(services())(model, screen);
    EXPECT_FALSE(panelWindow().isVisible());
    PaletteFrameSolution solution;
    solution.windowFrame = kWindowFrame;
    solution.contentRect = kContentRect;
    controller->applyLayoutSolution(solution, screen, false);
    // A layout places the panel but does not show it; only restoreWindows does that.
    EXPECT_FALSE(panelWindow().isVisible());
    EXPECT_EQ(controller->panel().presentedFrame(), kWindowFrame);
    controller->restoreWindows();
    EXPECT_TRUE(panelWindow().isVisible());
    // Asks the server rather than the panel, which proves that the window is really in front at
    // that point.
    EXPECT_EQ(host.windowServer->windowNumberAt(Point(700, 40)), panelWindow().windowNumber());
    EXPECT_EQ(panelWindow().collectionBehavior(), PalettePanel::kCollectionBehavior);
}

struct ClickCase {
    const char* name;
    double movement;
    bool isClick;
};

class PaletteWindowClickTest : public PaletteWindowControllerTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(PaletteWindowClickTest, APressIsAPlainClickWhileItMovesAtMostFourPoints) {
    show(plainPalette());
    int plainClicks = 0;
    controller->onPlainClick = [&] {
        ++plainClicks;
        return true;
    };
    const Point start{700, 40};
    moveTo(start);
    // Presses at the start and releases at the shifted point. The limit is inclusive: 4.0 points
    // still make a click, 4.1 do not.
    world->input().drag({start, Point(start.x + GetParam().movement, start.y)});
    main_.runUntilIdle();
    EXPECT_EQ(plainClicks, GetParam().isClick ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Movements, PaletteWindowClickTest,
                         ::testing::Values(ClickCase{"Still", 0, true}, ClickCase{"FourPoints", 4.0, true},
                                           ClickCase{"JustOverFourPoints", 4.1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PaletteWindowControllerTest, AClickOnAPaletteNeitherActivatesNorReordersTheApplication) {
    PaletteConfiguration palette = plainPalette();
    // A normal palette comes to the front of its level when pressed, so the order could change
    // there. The floating layer is what this test is about.
    palette.layer = PaletteLayer::floating;
    show(std::move(palette));
    // One of the application's own windows, behind another application's window.
    platform::RegisteredWindow editor(*host.windowRegistry, false);
    editor.setFrame(Rect(100, 300, 300, 300));
    editor.orderFront();
    const platform::WindowNumber other = openForeignWindow(Rect(100, 300, 300, 300));
    // The point lies inside the other application's window, so that application becomes active and
    // the editor stays behind it.
    world->input().click(Point(250, 450));
    main_.runUntilIdle();
    ASSERT_FALSE(host.windowRegistry->isApplicationActive());
    // Taken after the other application is active. The complete order is compared later, so a move
    // of the editor would show up too.
    const auto before = host.windowServer->windowNumbers(platform::WindowNumberScope::allApplications);
    world->input().click(Point(700, 40));
    main_.runUntilIdle();
    EXPECT_FALSE(host.windowRegistry->isApplicationActive());
    EXPECT_EQ(host.windowServer->windowNumbers(platform::WindowNumberScope::allApplications), before);
    EXPECT_EQ(host.windowServer->windowNumberAt(Point(250, 450)), other);
}

TEST_F(PaletteWindowControllerTest, APressOnANormalPaletteBringsItInFrontOfTheWindowsOfItsLevel) {
    show(plainPalette());
    // Covers x from 600 to 900. The palette is hidden at 700 but still free at 560, where the
    // press lands.
    const platform::WindowNumber other = openForeignWindow(Rect(600, 0, 300, 60));
    ASSERT_EQ(host.windowServer->windowNumberAt(Point(700, 40)), other);
    // The part of the palette no other window covers takes the press.
    world->input().click(Point(560, 40));
    main_.runUntilIdle();
    EXPECT_EQ(host.windowServer->windowNumberAt(Point(700, 40)), panelWindow().windowNumber());
    EXPECT_FALSE(host.windowRegistry->isApplicationActive());
}

TEST_F(PaletteWindowControllerTest, AContextMenuClosedMoreOftenThanOpenedLeavesTheCountAtZero) {
    show(plainPalette());
    controller->contextMenuVisibilityChanged(true);
    controller->contextMenuVisibilityChanged(false);
    // The count goes 1, 0 and stays 0. A negative count would swallow the next opening.
    controller->contextMenuVisibilityChanged(false);
    EXPECT_EQ(controller->openContextMenuCount(), 0);
}

TEST_F(PaletteWindowControllerTest, DestroyEndsAQuickEditAndLeavesAPlainEditAlone) {
    show(plainPalette());
    model->setEditingMode(EditingMode::quick(QuickEditMode::normal));
    controller->destroy();
    EXPECT_FALSE(model->editingMode().has_value());
    EXPECT_FALSE(panelWindow().isVisible());
    // Releases the first controller before show builds another one for the second half.
    controller.reset();

    show(plainPalette());
    model->setEditingMode(EditingMode::plain());
    controller->destroy();
    EXPECT_EQ(model->editingMode(), EditingMode::plain());
}

TEST_F(PaletteWindowControllerTest, AfterDestroyPointerAtTheEdgeChangesNothing) {
    show(autoHidingPalette(0));
    controller->destroy();
    moveTo(kAtEdge);
    // Gives a reveal that was still scheduled the time to happen.
    advance(2s);
    EXPECT_EQ(controller->autoHide().machine().state, State::hidden);
    EXPECT_FALSE(controller->pointerGlobalSubscription().has_value());
}

} // namespace
} // namespace zelmar::testing
