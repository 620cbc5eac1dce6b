/*
 * Checks what one update pass of the palette window's controller leaves behind: how often it
 * refreshes the pointer subscription, what it announces to the companions, which animation it
 * passes on, and which windows and timers remain. The tests show a palette through the fixture,
 * then drive a pass by reporting presented geometry, by applying a changed layout solution, or by
 * changing a mode and laying out again. Results can depend on work queued on the main executor, so
 * the helper and the tests with animated solutions run it until idle before they check. Counters
 * are compared with a value read after the palette is shown, so that updates made while showing do
 * not count.
 */
#include "support/palette/window/palette_window_controller_fixture.h"

#include <gtest/gtest.h>

namespace zelmar::testing {
namespace {

using namespace std::chrono_literals;
using State = AutoHideStateMachine::State;

constexpr Point kAtEdge{720, 2};

class PaletteWindowUpdatePassTest : public PaletteWindowControllerTest {
protected:
    // Fills in the panel's own presented frame and the current revision, so a caller supplies only
    // the parts it wants to vary. The revision must be the current one, because the presentation
    // ignores reports made for an older one.
    void report(PalettePresentedWindowGeometry geometry) {
        geometry.frame = controller->panel().presentedFrame();
        auto& presentation = *controller->panel().framePresentation();
        presentation.reportPresentedGeometry(geometry, presentation.revision());
        main_.runUntilIdle();
    }

    // Lists the displayed items in model order and leaves the frame at its default, since report
    // overwrites it.
    PalettePresentedWindowGeometry currentGeometry() const {
        PalettePresentedWindowGeometry geometry;
        for (const auto& cell : model->displayedPresentationItems()) {
            geometry.items.push_back(cell.id);
        }
        return geometry;
    }
};

TEST_F(PaletteWindowUpdatePassTest, AGeometryPassEndsWithOneSubscriptionUpdate) {
    show(plainPalette());
    const int before = controller->globalPointerSubscriptionUpdates();
    report(currentGeometry());
    EXPECT_EQ(controller->globalPointerSubscriptionUpdates(), before + 1);
    // A layout pass that changes nothing does no more than one either.
    const int afterReport = controller->globalPointerSubscriptionUpdates();
    relayout();
    EXPECT_LE(controller->globalPointerSubscriptionUpdates(), afterReport + 1);
}

TEST_F(PaletteWindowUpdatePassTest, TheCompanionCoordinationHearsOnceOfAChangedAreaAndNotOfAnUnchangedOne) {
    show(plainPalette());
    PalettePresentedWindowGeometry geometry = currentGeometry();
    // The first report settles the area, so the count read next is a baseline that the identical
    // second report must not raise.
    report(geometry);
    const int before = exclusionFrameChanges;
    report(geometry);
    EXPECT_EQ(exclusionFrameChanges, before);
    // A new minimization target alone is announced once.
    geometry.targetGeometry = PaletteTargetWindowGeometry{kWindowFrame, kWindowFrame, geometry.items, {}};
    report(geometry);
    EXPECT_EQ(exclusionFrameChanges, before + 1);
    EXPECT_EQ(controller->coordinatedMinimizationTarget(), geometry.targetGeometry);
}

TEST_F(PaletteWindowUpdatePassTest, ANonAnimatedPassSetsTheDockConflictBackgroundAndAnAnimatedOneTheAlignment) {
    show(plainPalette());
    EXPECT_EQ(model->dockConflict().dockConflictBackgroundFrame(),
              kContentRect.offsetBy(kWindowFrame.minX(), kWindowFrame.minY()));
    // Read before the palette grows, because the animated pass below replaces it.
    const double alignment = model->geometry().contentLengthAlignment();
    // The palette grows by 100 points to the right only: it grew from its minimum end.
    PaletteFrameSolution grown = solution();
    // The minimum x stays and only the width changes, which is what makes the pass choose
    // alignment 0: the content holds on to the end that did not move.
    grown.windowFrame =
        Rect(kWindowFrame.minX(), kWindowFrame.minY(), kWindowFrame.width() + 100, kWindowFrame.height());
    controller->applyLayoutSolution(grown, screen, true);
    main_.runUntilIdle();
    EXPECT_EQ(model->geometry().contentLengthAlignment(), 0);
    // Still the value from before the growth, as an animated pass leaves the conflict background
    // alone.
    EXPECT_EQ(model->dockConflict().dockConflictBackgroundFrame(),
              kContentRect.offsetBy(kWindowFrame.minX(), kWindowFrame.minY()));
    // A move of equal length leaves the alignment as it was.
    model->geometry().setContentLengthAlignment(alignment);
    PaletteFrameSolution moved = grown;
    // Based on the grown frame, not the first one, so the length is equal on both sides of this
    // pass and only the position changes.
    moved.windowFrame = grown.windowFrame.offsetBy(40, 0);
    controller->applyLayoutSolution(moved, screen, true);
    EXPECT_EQ(model->geometry().contentLengthAlignment(), alignment);
}

// In edit mode the Done button moves as its palette does: with the pass's animation, with the one
// the palette's frame takes when the pass has none, and at once when the pass is not animated.
TEST_F(PaletteWindowUpdatePassTest, TheDoneButtonMovesWithThePalettesAnimation) {
    show(plainPalette());
    setEditingMode(EditingMode::plain());
    PaletteFrameSolution moved = solution();
    const ui::Animation spring = ui::Animation::spring(0.3, 0.8);
    struct Case {
        const char* name;
        bool animated;
        std::optional<ui::Animation> animation;
        std::optional<ui::Animation> expected;
    };
    // The second case has an animated pass without an animation and falls back to the panel's
    // resize animation. The third passes a spring but is not animated, and there the flag wins:
    // the button gets no animation.
    const std::vector<Case> cases{
        {"its own animation", true, spring, spring},
        {"the palette's resize animation", true, std::nullopt, PalettePanel::defaultResizeAnimation()},
        {"not animated", false, spring, std::nullopt},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The shift adds up over the cases, to 20, 40 and 60 points, so each pass has a real move
        // to carry out. Applying one fixed frame would leave the second and third case with
        // nothing to move.
        moved.windowFrame = moved.windowFrame.offsetBy(20, 0);
        // Drops what earlier passes recorded, so that the front entry belongs to this case.
        companions->doneAnimations.clear();
        controller->applyLayoutSolution(moved, screen, test.animated, test.animation);
        main_.runUntilIdle();
        // Must stop the test here, because front() on an empty vector is undefined.
        ASSERT_FALSE(companions->doneAnimations.empty());
        EXPECT_EQ(companions->doneAnimations.front(), test.expected);
        // Later showings of the same pass move it nowhere else, so they come without one.
        for (std::size_t later = 1; later < companions->doneAnimations.size(); ++later) {
            EXPECT_EQ(companions->doneAnimations[later], std::nullopt);
        }
    }
}

TEST_F(PaletteWindowUpdatePassTest, ANewDisplayFrameFinishesARunningSlide) {
    // With 0 as the first argument the palette is revealed as soon as the pointer is at the edge,
    // while 500 in the withdrawal test leaves it waiting in showDelay.
    show(autoHidingPalette(0, 200));
    moveTo(kAtEdge);
    ASSERT_TRUE(controller->isRevealed());
    // The slide has to be under way, or the check after the display change would pass without
    // proving anything.
    ASSERT_TRUE(controller->autoHideTransition().has_value());
    // The same window frame on the same display keeps the slide running.
    relayout();
    EXPECT_TRUE(controller->autoHideTransition().has_value());
    // Only the display frame differs; the solution applied below is the fixture's usual one. The
    // end of the slide therefore comes from the display and not from a moved window.
    DisplaySnapshot other = screen;
    other.frame = Rect(0, 0, 1600, 900);
    controller->applyLayoutSolution(solution(), other, false);
    EXPECT_FALSE(controller->autoHideTransition().has_value());
}

TEST_F(PaletteWindowUpdatePassTest, HidingEveryPaletteWhileEditingTakesTheWholeEditModeDownInOnePass) {
    show(autoHidingPalette(500));
    setEditingMode(EditingMode::plain());
    // Both parts of edit mode must be up first, so that finding them gone later means the pass
    // removed them.
    ASSERT_TRUE(companions->doneButtonFrame.has_value());
    ASSERT_TRUE(controller->hostingView().editRingContains);
    presentation_->setMode(PalettePresentationMode::hidden);
    relayout();
    EXPECT_FALSE(controller->hostingView().editRingContains);
    EXPECT_FALSE(companions->doneButtonFrame.has_value());
    EXPECT_FALSE(controller->autoHide().hasShowTimer());
    EXPECT_EQ(controller->autoHide().machine().state, AutoHideStateMachine::State::hidden);
    EXPECT_FALSE(panelWindow().isVisible());
    // Here the ghost window is gone altogether, whereas withdrawWindows keeps it and only takes it
    // off screen.
    EXPECT_EQ(controller->ghostWindow(), nullptr);
}

TEST_F(PaletteWindowUpdatePassTest, APaletteWithNothingToFollowKeepsNoPointerMonitorsOutsideQuickEdit) {
    PaletteConfiguration palette = plainPalette();
    // Tooltips, magnification and minimized windows are all switched off, which leaves this
    // palette without a reason to follow the pointer.
    palette.appearance.showToolTips = false;
    palette.appearance.magnificationEnabled = false;
    palette.showsMinimizedWindows = false;
    show(palette);
    EXPECT_FALSE(controller->hasLocalPointerMonitor());
    EXPECT_FALSE(controller->pointerGlobalSubscription().has_value());
    EXPECT_EQ(controller->globalPointerEvents(), 0u);
    // A quick edit follows the pointer everywhere, motion included.
    setEditingMode(EditingMode::quick(QuickEditMode::normal));
    EXPECT_TRUE(controller->pointerGlobalSubscription().has_value());
    EXPECT_NE(controller->globalPointerEvents() & 0x20, 0u);
}

TEST_F(PaletteWindowUpdatePassTest, WithdrawingTakesEveryWindowOffScreenAndRestoringBringsThemBack) {
    show(autoHidingPalette(500));
    moveTo(kAtEdge);
    // The reveal is pending but has not begun, so withdrawing has a running delay to cancel.
    ASSERT_EQ(controller->autoHide().machine().state, State::showDelay);
    controller->setTemporarilyOrderedOut(true);
    controller->withdrawWindows();
    EXPECT_EQ(controller->autoHide().machine().state, State::hidden);
    EXPECT_FALSE(panelWindow().isVisible());
    EXPECT_FALSE(controller->ghostWindow()->isVisible());
    EXPECT_FALSE(controller->pointerGlobalSubscription().has_value());
    // Lets time pass after the withdrawal: a show delay that had survived it could now fire and
    // reveal the palette.
    advance(1s);
    EXPECT_TRUE(controller->isConcealed());

    controller->restoreWindows();
    EXPECT_FALSE(controller->isTemporarilyOrderedOut());
    // The ghost window is checked and not the panel, since an auto-hiding palette can stay
    // concealed after it is restored.
    EXPECT_TRUE(controller->ghostWindow()->isVisible());
}

TEST_F(PaletteWindowUpdatePassTest, RestoringWhilePalettesAreHiddenWithdrawsAgain) {
    show(plainPalette());
    // The mode is hidden before the windows are withdrawn and stays so. Restoring therefore clears
    // the ordered-out flag but must not bring the panel back.
    presentation_->setMode(PalettePresentationMode::hidden);
    controller->setTemporarilyOrderedOut(true);
    controller->withdrawWindows();
    controller->restoreWindows();
    EXPECT_FALSE(controller->isTemporarilyOrderedOut());
    EXPECT_FALSE(panelWindow().isVisible());
}

} // namespace
} // namespace zelmar::testing
