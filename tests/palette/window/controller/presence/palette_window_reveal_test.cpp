/*
 * Takes an auto-hiding palette through concealment, delay, reveal and the return to concealment,
 * driven by simulated pointer moves and an advanced clock. A move feeds the state machine at once,
 * while timers and the poll act only when advance() lets time pass, so the order of moves and
 * advances decides each outcome. Results are read both from the controller and from the panel
 * window's alpha and mouse settings.
 */
#include "support/palette/window/palette_window_controller_fixture.h"

#include <gtest/gtest.h>

namespace zelmar::testing {
namespace {

using namespace std::chrono_literals;
using State = AutoHideStateMachine::State;

// The ghost strip of the bottom edge, under the palette's middle.
constexpr Point kAtEdge{720, 2};
constexpr Point kFarAway{700, 500};

class PaletteWindowRevealTest : public PaletteWindowControllerTest {};

TEST_F(PaletteWindowRevealTest, AnAutoHidingPaletteStartsConcealedBehindItsGhostWindow) {
    show(autoHidingPalette());
    ASSERT_NE(controller->ghostWindow(), nullptr);
    EXPECT_TRUE(controller->isConcealed());
    EXPECT_EQ(panelWindow().alphaValue(), 0);
    // The palette stops taking clicks once its fade has run.
    advance(std::chrono::milliseconds(75));
    EXPECT_TRUE(panelWindow().ignoresMouseEvents());
    EXPECT_TRUE(controller->ghostWindow()->isVisible());
    EXPECT_EQ(controller->ghostWindow()->level(), platform::windowLevel(platform::WindowLevelKey::dock));
    EXPECT_EQ(panelWindow().collectionBehavior(), PalettePanel::kAutoHideCollectionBehavior);
    // A click at the edge reaches what lies below the ghost.
    EXPECT_NE(host.windowServer->windowNumberAt(kAtEdge), controller->ghostWindow()->windowNumber());
}

TEST_F(PaletteWindowRevealTest, WithoutDelayThePointerAtTheEdgeRevealsAndLeavingConcealsAfterTheAntiThrashWindow) {
    show(autoHidingPalette(0));
    moveTo(kAtEdge);
    EXPECT_TRUE(controller->isRevealed());
    EXPECT_EQ(panelWindow().alphaValue(), 1);
    EXPECT_FALSE(panelWindow().ignoresMouseEvents());
    EXPECT_TRUE(model->isVisibleForTooltips());

    // Leaving within 0.5 s is ignored; the poll conceals about a second later.
    advance(200ms);
    moveTo(kFarAway);
    EXPECT_TRUE(controller->isRevealed());
    // No move follows the one ignored at 200 ms, so only the poll can notice that the pointer has
    // gone. Once it has concealed the palette, polling must end as well.
    advance(1s);
    EXPECT_TRUE(controller->isConcealed());
    EXPECT_FALSE(controller->autoHide().isPolling());
}

TEST_F(PaletteWindowRevealTest, LeavingAShownPaletteAfterTheAntiThrashWindowConcealsAtOnce) {
    show(autoHidingPalette(0));
    moveTo(kAtEdge);
    // 600 ms is past the 0.5 s window, so the later exit conceals during the move itself, without
    // waiting for the poll.
    advance(600ms);
    moveTo(Point(720, 40));
    EXPECT_TRUE(controller->isRevealed());
    moveTo(kFarAway);
    EXPECT_TRUE(controller->isConcealed());
    EXPECT_FALSE(model->isVisibleForTooltips());
}

TEST_F(PaletteWindowRevealTest, AShowDelayRevealsOnlyWhenThePointerStaysAtTheEdge) {
    show(autoHidingPalette(500));
    moveTo(kAtEdge);
    EXPECT_EQ(controller->autoHide().machine().state, State::showDelay);
    advance(499ms);
    EXPECT_TRUE(controller->isConcealed());
    // 499 ms and 1 ms make up the 500 ms delay exactly, which pins the reveal to its boundary.
    advance(1ms);
    EXPECT_TRUE(controller->isRevealed());

    // Long enough for the next exit to conceal at once, so the second half starts from a concealed
    // palette.
    advance(2s);
    moveTo(kFarAway);
    ASSERT_TRUE(controller->isConcealed());
    moveTo(kAtEdge);
    advance(300ms);
    moveTo(kFarAway);
    // 300 ms at the edge plus 300 ms away exceeds the 500 ms delay, so a show timer that had
    // survived the exit would have revealed the palette by now.
    advance(300ms);
    EXPECT_TRUE(controller->isConcealed());
    EXPECT_NE(controller->autoHide().machine().state, State::showDelay);
}

TEST_F(PaletteWindowRevealTest, ShiftAtTheEdgeSuppressesTheRevealUntilThePollSeesThePointerGone) {
    show(autoHidingPalette(0));
    world->input().setModifiers(platform::ModifierFlags{platform::ModifierFlags::shift});
    moveTo(kAtEdge);
    EXPECT_TRUE(controller->isConcealed());
    EXPECT_EQ(controller->autoHide().machine().state, State::suppressed);
    EXPECT_TRUE(controller->autoHide().isPolling());
    // Releasing Shift and leaving do not clear the suppression in these steps' expectations; the
    // state is read as hidden only after a second of polling, and the poll is seen stopped a
    // second later.
    world->input().setModifiers({});
    moveTo(kFarAway);
    advance(1s);
    EXPECT_EQ(controller->autoHide().machine().state, State::hidden);
    EXPECT_TRUE(controller->isConcealed());
    advance(1s);
    EXPECT_FALSE(controller->autoHide().isPolling());
}

TEST_F(PaletteWindowRevealTest, ReenteringTheEdgeAtThePointWhereThePointerLeftIsIgnored) {
    show(autoHidingPalette(0));
    moveTo(kAtEdge);
    advance(600ms);
    moveTo(Point(720, 100));
    ASSERT_TRUE(controller->isConcealed());
    // The exit was judged at the point it happened; coming back exactly there is no entry.
    const auto exit = controller->autoHide().machine().lastExitLocation;
    ASSERT_TRUE(exit.has_value());
    moveTo(Point(200, 500));
    moveTo(*exit);
    EXPECT_TRUE(controller->isConcealed());
}

TEST_F(PaletteWindowRevealTest, IdleAutoHidingPaletteSchedulesNoWork) {
    show(autoHidingPalette(0));
    advance(10s);
    EXPECT_FALSE(controller->autoHide().isPolling());
    EXPECT_FALSE(controller->autoHide().hasShowTimer());
    // runUntilIdle() returning 0 shows that the main queue had nothing to run, in addition to the
    // poll and show timer being absent.
    EXPECT_EQ(main_.runUntilIdle(), 0U);
}

TEST_F(PaletteWindowRevealTest, AnOpenContextMenuPinsAnAutoHidingPaletteVisible) {
    show(autoHidingPalette(0));
    moveTo(kAtEdge);
    controller->contextMenuVisibilityChanged(true);
    EXPECT_EQ(controller->autoHide().machine().state, State::pinnedVisible);
    // Two seconds is past the anti-thrash window and long enough for a poll, so the pin alone
    // keeps the palette visible after the pointer leaves.
    advance(2s);
    moveTo(kFarAway);
    EXPECT_TRUE(controller->isRevealed());
    controller->contextMenuVisibilityChanged(false);
    // The pointer is already away, so closing the menu conceals without another move.
    EXPECT_TRUE(controller->isConcealed());
}

TEST_F(PaletteWindowRevealTest, ASlidingRevealStartsBeyondTheEdgeAndAnimatesToTheTargetFrame) {
    show(autoHidingPalette(0, 200));
    moveTo(kAtEdge);
    ASSERT_TRUE(controller->isRevealed());
    const auto& viewport = controller->panel().framePresentation()->viewport();
    ASSERT_TRUE(viewport.has_value());
    EXPECT_EQ(viewport->targetFrame, kWindowFrame);
    ASSERT_TRUE(viewport->animation.has_value());
    // The slide's 200 ms become 0.2 s here.
    EXPECT_EQ(*viewport->animation, ui::Animation::easeOut(0.2));
    ASSERT_TRUE(controller->autoHideTransition().has_value());
    // The hidden frame is 80 high and starts at y -80, so its top lies at 0, just below the
    // screen's bottom edge.
    EXPECT_EQ(controller->autoHideTransition()->hiddenFrame(), Rect(520, -80, 400, 80));
}

} // namespace
} // namespace zelmar::testing
