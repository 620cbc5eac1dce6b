#include "support/palette/window/palette_window_controller_fixture.h"

#include "platform/windows/registered_window.h"

#include <gtest/gtest.h>

namespace zelmar::testing {
namespace {

using namespace std::chrono_literals;
using State = AutoHideStateMachine::State;

// The ghost strip of the bottom edge, under the palette's middle.
constexpr Point kAtEdge{720, 2};
constexpr Point kFarAway{700, 500};

TEST_F(PaletteWindowControllerTest, CreationShowsNothingAndRestoreOrdersThePanelIn) {
    model = makeModel(plainPalette());
    controller = makePaletteWindowControllerFactory(services())(model, screen);
    EXPECT_FALSE(panelWindow().isVisible());
    PaletteFrameSolution solution;
    solution.windowFrame = kWindowFrame;
    solution.contentRect = kContentRect;
    controller->applyLayoutSolution(solution, screen, false);
    EXPECT_FALSE(panelWindow().isVisible());
    EXPECT_EQ(controller->panel().presentedFrame(), kWindowFrame);
    controller->restoreWindows();
    EXPECT_TRUE(panelWindow().isVisible());
    EXPECT_EQ(host.windowServer->windowNumberAt(Point(700, 40)), panelWindow().windowNumber());
    EXPECT_EQ(panelWindow().collectionBehavior(), PalettePanel::kCollectionBehavior);
}

TEST_F(PaletteWindowControllerTest, AnAutoHidingPaletteStartsConcealedBehindItsGhostWindow) {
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

TEST_F(PaletteWindowControllerTest, WithoutDelayThePointerAtTheEdgeRevealsAndLeavingConcealsAfterTheAntiThrashWindow) {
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
    advance(1s);
    EXPECT_TRUE(controller->isConcealed());
    EXPECT_FALSE(controller->autoHide().isPolling());
}

TEST_F(PaletteWindowControllerTest, LeavingAShownPaletteAfterTheAntiThrashWindowConcealsAtOnce) {
    show(autoHidingPalette(0));
    moveTo(kAtEdge);
    advance(600ms);
    moveTo(Point(720, 40));
    EXPECT_TRUE(controller->isRevealed());
    moveTo(kFarAway);
    EXPECT_TRUE(controller->isConcealed());
    EXPECT_FALSE(model->isVisibleForTooltips());
}

TEST_F(PaletteWindowControllerTest, AShowDelayRevealsOnlyWhenThePointerStaysAtTheEdge) {
    show(autoHidingPalette(500));
    moveTo(kAtEdge);
    EXPECT_EQ(controller->autoHide().machine().state, State::showDelay);
    advance(499ms);
    EXPECT_TRUE(controller->isConcealed());
    advance(1ms);
    EXPECT_TRUE(controller->isRevealed());

    advance(2s);
    moveTo(kFarAway);
    ASSERT_TRUE(controller->isConcealed());
    moveTo(kAtEdge);
    advance(300ms);
    moveTo(kFarAway);
    advance(300ms);
    EXPECT_TRUE(controller->isConcealed());
    EXPECT_NE(controller->autoHide().machine().state, State::showDelay);
}

TEST_F(PaletteWindowControllerTest, ShiftAtTheEdgeSuppressesTheRevealUntilThePollSeesThePointerGone) {
    show(autoHidingPalette(0));
    world->input().setModifiers(platform::ModifierFlags{platform::ModifierFlags::shift});
    moveTo(kAtEdge);
    EXPECT_TRUE(controller->isConcealed());
    EXPECT_EQ(controller->autoHide().machine().state, State::suppressed);
    EXPECT_TRUE(controller->autoHide().isPolling());
    world->input().setModifiers({});
    moveTo(kFarAway);
    advance(1s);
    EXPECT_EQ(controller->autoHide().machine().state, State::hidden);
    EXPECT_TRUE(controller->isConcealed());
    advance(1s);
    EXPECT_FALSE(controller->autoHide().isPolling());
}

TEST_F(PaletteWindowControllerTest, ReenteringTheEdgeAtThePointWhereThePointerLeftIsIgnored) {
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

TEST_F(PaletteWindowControllerTest, IdleAutoHidingPaletteSchedulesNoWork) {
    show(autoHidingPalette(0));
    advance(10s);
    EXPECT_FALSE(controller->autoHide().isPolling());
    EXPECT_FALSE(controller->autoHide().hasShowTimer());
    EXPECT_EQ(main_.runUntilIdle(), 0U);
}

TEST_F(PaletteWindowControllerTest, HoverIsEligibleOnlyWhereNoOtherApplicationsWindowCoversThePalette) {
    show(plainPalette());
    const Point inside{700, 40};
    EXPECT_TRUE(controller->isPointerHoverEligible(inside));
    const platform::WindowNumber browser = openForeignWindow(Rect(600, 20, 300, 300));
    EXPECT_FALSE(controller->isPointerHoverEligible(inside));
    EXPECT_TRUE(controller->isPointerHoverEligible(Point(530, 40)));
    // Behind the panel in the window order, the other window no longer counts.
    controller->panel().window().orderFront();
    EXPECT_TRUE(controller->isPointerHoverEligible(inside));
    (void)browser;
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
    palette.layer = PaletteLayer::floating;
    show(std::move(palette));
    // One of the application's own windows, behind another application's window.
    platform::RegisteredWindow editor(*host.windowRegistry, false);
    editor.setFrame(Rect(100, 300, 300, 300));
    editor.orderFront();
    const platform::WindowNumber other = openForeignWindow(Rect(100, 300, 300, 300));
    world->input().click(Point(250, 450));
    main_.runUntilIdle();
    ASSERT_FALSE(host.windowRegistry->isApplicationActive());
    const auto before = host.windowServer->windowNumbers(platform::WindowNumberScope::allApplications);
    world->input().click(Point(700, 40));
    main_.runUntilIdle();
    EXPECT_FALSE(host.windowRegistry->isApplicationActive());
    EXPECT_EQ(host.windowServer->windowNumbers(platform::WindowNumberScope::allApplications), before);
    EXPECT_EQ(host.windowServer->windowNumberAt(Point(250, 450)), other);
}

TEST_F(PaletteWindowControllerTest, APressOnANormalPaletteBringsItInFrontOfTheWindowsOfItsLevel) {
    show(plainPalette());
    const platform::WindowNumber other = openForeignWindow(Rect(600, 0, 300, 60));
    ASSERT_EQ(host.windowServer->windowNumberAt(Point(700, 40)), other);
    // The part of the palette no other window covers takes the press.
    world->input().click(Point(560, 40));
    main_.runUntilIdle();
    EXPECT_EQ(host.windowServer->windowNumberAt(Point(700, 40)), panelWindow().windowNumber());
    EXPECT_FALSE(host.windowRegistry->isApplicationActive());
}

TEST_F(PaletteWindowControllerTest, OneEventSeenByTwoPathsIsJudgedOnce) {
    using Source = PointerEventSource;
    show(plainPalette());
    platform::InputEvent event;
    event.type = platform::EventType::mouseMoved;
    event.eventNumber = 3;
    event.timestamp = 12.5;
    event.location = Point(700, 40);
    const int before = controller->judgedPointerEvents();
    controller->handleMonitoredPointerEvent(event, Source::localMonitor, nullptr);
    controller->handleMonitoredPointerEvent(event, Source::trackingArea, nullptr);
    EXPECT_EQ(controller->judgedPointerEvents(), before + 1);
    // The pending record went with its reuse: the same event again is a new judgement.
    controller->handleMonitoredPointerEvent(event, Source::trackingArea, nullptr);
    EXPECT_EQ(controller->judgedPointerEvents(), before + 2);
    event.timestamp = 12.6;
    controller->handleMonitoredPointerEvent(event, Source::localMonitor, nullptr);
    controller->handleMonitoredPointerEvent(event, Source::trackingArea, nullptr);
    EXPECT_EQ(controller->judgedPointerEvents(), before + 3);
    // A release has no key: it is never reused.
    event.type = platform::EventType::leftMouseUp;
    controller->handleMonitoredPointerEvent(event, Source::localMonitor, nullptr);
    controller->handleMonitoredPointerEvent(event, Source::trackingArea, nullptr);
    EXPECT_EQ(controller->judgedPointerEvents(), before + 5);
}

TEST_F(PaletteWindowControllerTest, AMoveOverThePaletteReachesItByTwoPathsAndIsJudgedOnce) {
    show(plainPalette());
    moveTo(Point(700, 40));
    const int before = controller->judgedPointerEvents();
    moveTo(Point(710, 40));
    EXPECT_EQ(controller->judgedPointerEvents(), before + 1);
}

TEST_F(PaletteWindowControllerTest, AContextMenuClosedMoreOftenThanOpenedLeavesTheCountAtZero) {
    show(plainPalette());
    controller->contextMenuVisibilityChanged(true);
    controller->contextMenuVisibilityChanged(false);
    controller->contextMenuVisibilityChanged(false);
    EXPECT_EQ(controller->openContextMenuCount(), 0);
}

TEST_F(PaletteWindowControllerTest, AnOpenContextMenuPinsAnAutoHidingPaletteVisible) {
    show(autoHidingPalette(0));
    moveTo(kAtEdge);
    controller->contextMenuVisibilityChanged(true);
    EXPECT_EQ(controller->autoHide().machine().state, State::pinnedVisible);
    advance(2s);
    moveTo(kFarAway);
    EXPECT_TRUE(controller->isRevealed());
    controller->contextMenuVisibilityChanged(false);
    EXPECT_TRUE(controller->isConcealed());
}

TEST_F(PaletteWindowControllerTest, WithdrawingTakesEveryWindowOffScreenAndRestoringBringsThemBack) {
    show(autoHidingPalette(500));
    moveTo(kAtEdge);
    ASSERT_EQ(controller->autoHide().machine().state, State::showDelay);
    controller->setTemporarilyOrderedOut(true);
    controller->withdrawWindows();
    EXPECT_EQ(controller->autoHide().machine().state, State::hidden);
    EXPECT_FALSE(panelWindow().isVisible());
    EXPECT_FALSE(controller->ghostWindow()->isVisible());
    EXPECT_FALSE(controller->pointerGlobalSubscription().has_value());
    advance(1s);
    EXPECT_TRUE(controller->isConcealed());

    controller->restoreWindows();
    EXPECT_FALSE(controller->isTemporarilyOrderedOut());
    EXPECT_TRUE(controller->ghostWindow()->isVisible());
}

TEST_F(PaletteWindowControllerTest, RestoringWhilePalettesAreHiddenWithdrawsAgain) {
    show(plainPalette());
    presentation_->setMode(PalettePresentationMode::hidden);
    controller->setTemporarilyOrderedOut(true);
    controller->withdrawWindows();
    controller->restoreWindows();
    EXPECT_FALSE(controller->isTemporarilyOrderedOut());
    EXPECT_FALSE(panelWindow().isVisible());
}

TEST_F(PaletteWindowControllerTest, TheWindowLevelRisesToTheDockOnlyForFloatingOrEditedPalettes) {
    const std::int32_t dock = platform::windowLevel(platform::WindowLevelKey::dock);
    show(plainPalette());
    controller->setDockMaskFrames({Rect(0, 0, 1440, 60)});
    EXPECT_EQ(panelWindow().level(), 0);
    EXPECT_EQ(controller->snapResistanceWindow(), nullptr);
    model->setEditingMode(EditingMode::plain());
    controller->updateWindowLevel();
    EXPECT_EQ(panelWindow().level(), dock + 2);
    controller->setDockMaskFrames({});
    EXPECT_EQ(panelWindow().level(), dock);
    ASSERT_NE(controller->snapResistanceWindow(), nullptr);
    EXPECT_TRUE(controller->snapResistanceWindow()->isVisible());
    EXPECT_EQ(controller->snapResistanceWindow()->frame(), kWindowFrame);
    model->setEditingMode(std::nullopt);
    controller->updateWindowLevel();
    EXPECT_EQ(panelWindow().level(), 0);
    EXPECT_FALSE(controller->snapResistanceWindow()->isVisible());
}

TEST_F(PaletteWindowControllerTest, DestroyEndsAQuickEditAndLeavesAPlainEditAlone) {
    show(plainPalette());
    model->setEditingMode(EditingMode::quick(QuickEditMode::normal));
    controller->destroy();
    EXPECT_FALSE(model->editingMode().has_value());
    EXPECT_FALSE(panelWindow().isVisible());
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
    advance(2s);
    EXPECT_EQ(controller->autoHide().machine().state, State::hidden);
    EXPECT_FALSE(controller->pointerGlobalSubscription().has_value());
}

TEST_F(PaletteWindowControllerTest, ASlidingRevealStartsBeyondTheEdgeAndAnimatesToTheTargetFrame) {
    show(autoHidingPalette(0, 200));
    moveTo(kAtEdge);
    ASSERT_TRUE(controller->isRevealed());
    const auto& viewport = controller->panel().framePresentation()->viewport();
    ASSERT_TRUE(viewport.has_value());
    EXPECT_EQ(viewport->targetFrame, kWindowFrame);
    ASSERT_TRUE(viewport->animation.has_value());
    EXPECT_EQ(*viewport->animation, ui::Animation::easeOut(0.2));
    ASSERT_TRUE(controller->autoHideTransition().has_value());
    EXPECT_EQ(controller->autoHideTransition()->hiddenFrame(), Rect(520, -80, 400, 80));
}

} // namespace
} // namespace zelmar::testing

namespace zelmar::testing {
namespace {

TEST_F(PaletteWindowControllerTest, HoveringAConcealedOrWithdrawnPaletteIsNeverEligible) {
    show(autoHidingPalette());
    PaletteHostingView& view = controller->hostingView();
    ASSERT_TRUE(view.pointerHoverIsEligible);
    const Point overPalette(700, 40);
    EXPECT_FALSE(view.pointerHoverIsEligible(overPalette)) << "concealed";
    moveTo(Point(720, 2));
    ASSERT_TRUE(controller->isRevealed());
    EXPECT_TRUE(view.pointerHoverIsEligible(overPalette));
    controller->setTemporarilyOrderedOut(true);
    controller->withdrawWindows();
    EXPECT_FALSE(view.pointerHoverIsEligible(overPalette)) << "withdrawn";
}

} // namespace
} // namespace zelmar::testing
