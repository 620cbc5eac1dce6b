/*
 * Checks three panels that stand beside a palette: the done button, the first-launch tip and the
 * item-customization popover. Each controller builds its view through a factory given by the
 * fixture, which casts the view back to its registered type to read recorded counts and to call
 * callbacks as the user or the system would. Some work is put off to the executor, so what holds
 * before runUntilIdle is immediate and what holds after it was deferred. The expected frames are
 * worked out from the palette, the button or item, and the panel's own padding.
 */
#include "palette/coordination/panels/done_editing_panel_controller.h"
#include "palette/coordination/panels/first_launch_tip_panel_controller.h"
#include "palette/coordination/panels/item_customization_popover_panel_controller.h"

#include "support/sim/sim_world_fixture.h"

#include <gtest/gtest.h>

namespace zelmar::test_support {
namespace {

// A palette panel at the bottom of a 1440 × 900 display, and the panels beside it.
class CompanionPanelsTest : public platform::sim::SimWorldTest {
protected:
    void SetUp() override {
        SimWorldTest::SetUp();
        palette = std::make_unique<platform::RegisteredWindow>(*host.windowRegistry);
        palette->setFrame(Rect(500, 0, 400, 80));
        // Level and collection behaviour are set to recognizable values, because the panels are
        // expected to take them over from the palette.
        palette->setLevel(20);
        palette->setCollectionBehavior(0x11);
        palette->orderFront();
    }

    std::unique_ptr<platform::RegisteredWindow> palette;
};

// MARK: Done button

class DoneEditingPanelTest : public CompanionPanelsTest {
protected:
    void SetUp() override {
        CompanionPanelsTest::SetUp();
        button = DoneEditingPanelController::create(executor, [this] {
            auto view = std::make_unique<RegisteredDoneEditingButtonView>(*host.windowRegistry);
            // The controller owns the view, so this pointer may outlive it. Only the number of
            // entries is used, to tell how often a panel was made.
            views.push_back(view.get());
            return view;
        });
    }

    // Valid only while the controller has a view: after a size was asked for or the button shown,
    // and not after close. The cast relies on the factory above making no other type.
    RegisteredDoneEditingButtonView& view() { return static_cast<RegisteredDoneEditingButtonView&>(*button->view()); }

    std::shared_ptr<DoneEditingPanelController> button;
    std::vector<RegisteredDoneEditingButtonView*> views;
};

TEST_F(DoneEditingPanelTest, AskingForASizeMakesTheHiddenPanelAndAnswersFromTheSizesMeasuredOnce) {
    // "Done" is 4 characters: 26 + 20 + 8 wide, 14 + 10 + 8 high with the panel's padding.
    EXPECT_EQ(button->buttonSize(DoneEditingButtonTitle::done), (Size{26 + 20, 24}));
    // 12 characters at 6.5 each are 78, plus 20 gives 98, the width of the button frames used
    // below. The panel's padding of 8 is not part of the answer.
    EXPECT_EQ(button->buttonSize(DoneEditingButtonTitle::doneEditing), (Size{6.5 * 12 + 20, 24}));
    // Two sizes were asked for, yet the factory ran once.
    ASSERT_EQ(views.size(), 1U);
    EXPECT_FALSE(view().window().isVisible());
    EXPECT_FALSE(button->shouldBeVisible());
    EXPECT_FALSE(button->visibleFrame());
}

TEST_F(DoneEditingPanelTest, ShowingPutsThePanelBelowThePaletteGrownBy4AndChangesContentOnlyWithTitleOrOrientation) {
    const Rect frame(650, 90, 98, 24);
    button->show(DoneEditingButtonTitle::doneEditing, DoneEditingButtonOrientation::horizontal, frame, *palette,
                 std::nullopt);
    EXPECT_TRUE(view().window().isVisible());
    // The panel reaches 4 past the button on each side: 650 - 4, 90 - 4, 98 + 8 and 24 + 8.
    EXPECT_EQ(view().window().frame(), Rect(646, 86, 106, 32));
    EXPECT_EQ(button->visibleFrame(), Rect(646, 86, 106, 32));
    // buttonFrame is the button alone, while visibleFrame is the whole window with its padding.
    EXPECT_EQ(button->buttonFrame(), frame);
    EXPECT_EQ(view().window().level(), 20);
    EXPECT_EQ(view().window().collectionBehavior(), 0x11U);
    // Taken as a baseline, since only changes after the first showing matter here.
    const int changes = view().contentChanges;

    button->show(DoneEditingButtonTitle::doneEditing, DoneEditingButtonOrientation::horizontal, Rect(660, 90, 98, 24),
                 *palette, std::nullopt);
    EXPECT_EQ(view().contentChanges, changes) << "same title and orientation: only moved";
    EXPECT_EQ(view().window().frame().minX(), 656);
    // Title and orientation both change, but the content is replaced once. The frame is 24 by 46,
    // the size of "Done" turned on its side.
    button->show(DoneEditingButtonTitle::done, DoneEditingButtonOrientation::clockwise, Rect(660, 90, 24, 46), *palette,
                 std::nullopt);
    EXPECT_EQ(view().contentChanges, changes + 1);
    EXPECT_EQ(view().orientation, DoneEditingButtonOrientation::clockwise);
}

TEST_F(DoneEditingPanelTest, HidingOrdersOutAtOnceAndAgainLaterUnlessShownInBetween) {
    const Rect frame(650, 90, 98, 24);
    button->show(DoneEditingButtonTitle::doneEditing, DoneEditingButtonOrientation::horizontal, frame, *palette,
                 std::nullopt);
    button->hide();
    EXPECT_FALSE(view().window().isVisible());
    EXPECT_FALSE(button->buttonFrame());
    // Shown again while the second order-out from hide is still queued; that one must then leave
    // the window alone.
    button->show(DoneEditingButtonTitle::doneEditing, DoneEditingButtonOrientation::horizontal, frame, *palette,
                 std::nullopt);
    executor.runUntilIdle();
    EXPECT_TRUE(view().window().isVisible()) << "the later order-out sees the button wanted again";

    button->hide();
    // Brings the window back without telling the controller. The deferred order-out has to remove
    // it, as the button is still unwanted.
    view().window().orderFront();
    executor.runUntilIdle();
    EXPECT_FALSE(view().window().isVisible());
}

TEST_F(DoneEditingPanelTest, TheButtonHidesItselfBeforeItsActionAndAClosedPanelIsMadeAndMeasuredAnew) {
    int done = 0;
    button->setOnDone([&] {
        // Checked inside the callback, because by the time action() returns the order of hiding
        // and notifying can't be seen.
        EXPECT_FALSE(button->shouldBeVisible());
        ++done;
    });
    button->show(DoneEditingButtonTitle::editPalette, DoneEditingButtonOrientation::horizontal, Rect(650, 90, 98, 24),
                 *palette, std::nullopt);
    view().action();
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(view().window().isVisible());

    button->close();
    EXPECT_FALSE(button->view());
    button->show(DoneEditingButtonTitle::edit, DoneEditingButtonOrientation::horizontal, Rect(650, 90, 46, 24),
                 *palette, std::nullopt);
    // close dropped the first view, so this showing had to call the factory again.
    EXPECT_EQ(views.size(), 2U);
    EXPECT_EQ(view().title, DoneEditingButtonTitle::edit);
}

// With an animator, a move that comes with its palette's animation goes there with it; one without
// an animation, and a first showing, are at once.
class AnimatedDoneEditingPanelTest : public DoneEditingPanelTest {
protected:
    void SetUp() override {
        DoneEditingPanelTest::SetUp();
        // Replaces the button that the base set-up made without an animator.
        button = DoneEditingPanelController::create(
            executor,
            [this] {
                auto view = std::make_unique<RegisteredDoneEditingButtonView>(*host.windowRegistry);
                views.push_back(view.get());
                return view;
            },
            &animator);
    }

    // Title and orientation stay fixed, so the frame and the animation are all that differ between
    // calls.
    void show(const Rect& frame, std::optional<ui::Animation> animation) {
        button->show(DoneEditingButtonTitle::doneEditing, DoneEditingButtonOrientation::horizontal, frame, *palette,
                     std::move(animation));
    }
    void after(std::chrono::milliseconds time) { clock.advance(time, executor); }

    ui::Animator animator{clock, executor};
};

TEST_F(AnimatedDoneEditingPanelTest, AMoveWithThePalettesAnimationKeepsPaceWithIt) {
    show(Rect(650, 90, 98, 24), ui::Animation::linear(0.4));
    EXPECT_EQ(view().window().frame(), Rect(646, 86, 106, 32)) << "the first showing is at once";

    show(Rect(450, 90, 98, 24), ui::Animation::linear(0.4));
    // Has no animation but names the target already being approached, so it must not cut the
    // running move short.
    show(Rect(450, 90, 98, 24), std::nullopt);
    EXPECT_EQ(view().window().frame(), Rect(646, 86, 106, 32))
        << "the move starts where the button is, and an update to the same place leaves it running";
    // buttonFrame gives the place the button is going to, while visibleFrame follows the window on
    // its way.
    EXPECT_EQ(button->buttonFrame(), Rect(450, 90, 98, 24));
    after(std::chrono::milliseconds(200));
    // From 646 to 446 is 200 points in 0.4 s, so 0.2 s gives 546. The tolerance of 10 points
    // equals 20 ms of movement.
    EXPECT_NEAR(view().window().frame().minX(), 546, 10) << "half way at half the time, within a frame";
    EXPECT_EQ(button->visibleFrame(), view().window().frame());
    // 200 + 250 ms is past the 400 ms of the animation, so the window must stand exactly at its
    // target and the animator be idle.
    after(std::chrono::milliseconds(250));
    EXPECT_EQ(view().window().frame(), Rect(446, 86, 106, 32));
    EXPECT_FALSE(animator.isTicking());

    show(Rect(650, 90, 98, 24), ui::Animation::linear(0.4));
    after(std::chrono::milliseconds(100));
    show(Rect(700, 90, 98, 24), std::nullopt);
    EXPECT_EQ(view().window().frame(), Rect(696, 86, 106, 32)) << "a move without an animation ends the other";
    // Goes past the end of the replaced animation, to show that it no longer writes frames of its
    // own.
    after(std::chrono::milliseconds(400));
    EXPECT_EQ(view().window().frame(), Rect(696, 86, 106, 32));
}

TEST_F(AnimatedDoneEditingPanelTest, AHiddenButtonMovesAtOnce) {
    show(Rect(650, 90, 98, 24), std::nullopt);
    button->hide();
    // Lets the deferred order-out finish first, so the next showing starts from a window that is
    // really hidden.
    executor.runUntilIdle();
    show(Rect(450, 90, 98, 24), ui::Animation::linear(0.4));
    EXPECT_EQ(view().window().frame(), Rect(446, 86, 106, 32));
}

// MARK: First-launch tip

class FirstLaunchTipTest : public CompanionPanelsTest {
protected:
    // The fixed view size of 408 by 300 includes a margin of 4 on each side, so the bubble itself
    // is 400 wide.
    FirstLaunchTipPanelController tip{[this] {
        return std::make_unique<RegisteredFirstLaunchTipView>(*host.windowRegistry, Size{408, 300});
    }};
    // Valid only between the first show and close.
    RegisteredFirstLaunchTipView& view() { return static_cast<RegisteredFirstLaunchTipView&>(*tip.view()); }
};

TEST_F(FirstLaunchTipTest, ABottomPalettesTipStandsAboveTheButtonCentredOnThePaletteAndLetsClicksThrough) {
    const Rect display(0, 0, 1440, 900);
    tip.show(Rect(500, 0, 400, 80), Rect(651, 90, 98, 24), display, *palette);
    EXPECT_TRUE(view().window().isVisible());
    EXPECT_TRUE(view().window().ignoresMouseEvents());
    EXPECT_EQ(view().window().level(), 20);
    // The palette's middle is 500 + 200 = 700, and half the window is 204. The button's top is 90
    // + 24 = 114; a gap of 3 is added and the margin of 4 taken off.
    EXPECT_EQ(view().window().frame(), Rect(700 - 204, 114 + 3 - 4, 408, 300));
    EXPECT_EQ(view().arrowEdge, BubbleArrowEdge::bottom);
    // The button's middle, 651 + 49, is also 700, so the arrow needs no shift.
    EXPECT_EQ(view().arrowOffset, 0);
    const int changes = view().arrowChanges;

    tip.show(Rect(500, 0, 400, 80), Rect(651, 90, 98, 24), display, *palette);
    EXPECT_EQ(view().arrowChanges, changes) << "an unchanged arrow keeps the content";
    tip.hide();
    EXPECT_FALSE(view().window().isVisible());
}

TEST_F(FirstLaunchTipTest, ATopPalettesTipHangsBelowItsButtonAndNearTheSideItsArrowSlidesTowardTheButton) {
    const Rect display(0, 0, 1440, 900);
    // A palette at the top left: the bubble is kept on the display (up to its margin) and its arrow
    // moves left to the button's middle, within the 200 - 16 - 12.5 = 171.5 points it may move.
    tip.show(Rect(0, 820, 120, 80), Rect(11, 786, 98, 24), display, *palette);
    EXPECT_EQ(view().arrowEdge, BubbleArrowEdge::top);
    // Centred on the palette the window would start at 60 - 204 = -144. It is held at -4, which
    // puts the bubble's own edge at 0.
    EXPECT_EQ(view().window().frame(), Rect(-4, 786 - 3 + 4 - 300, 408, 300));
    // The button's middle is 11 + 49 = 60 and the window's is 204 - 4 = 200.
    EXPECT_DOUBLE_EQ(view().arrowOffset, 60 - 200);
    // The button's middle is now -30 + 20 = -10, which asks for a shift of -210, more than the
    // arrow may move.
    tip.show(Rect(0, 820, 120, 80), Rect(-30, 786, 40, 24), display, *palette);
    EXPECT_DOUBLE_EQ(view().arrowOffset, -171.5) << "stops short of the rounded corner";

    tip.close();
    EXPECT_FALSE(tip.view());
    // The measured size goes with the view, so a later showing has to measure again.
    EXPECT_FALSE(tip.measuredSize());
}

// MARK: Item-customization popover

class ItemCustomizationPopoverTest : public CompanionPanelsTest {
protected:
    void SetUp() override {
        CompanionPanelsTest::SetUp();
        other = std::make_unique<platform::RegisteredWindow>(*host.windowRegistry);
        ItemCustomizationPopoverPanelController::Services services;
        services.mainExecutor = &executor;
        services.pointerInput = host.pointerInput.get();
        services.makeView = [this] {
            return std::make_unique<RegisteredItemCustomizationPopoverView>(*host.windowRegistry, Size{300, 200});
        };
        // Palettes are told apart by window number, which makes the second window an unrelated
        // one.
        services.isPaletteWindow = [this](platform::WindowNumber number) { return number == palette->windowNumber(); };
        services.applicationHasKeyWindow = [this] { return applicationHasKeyWindow; };
        services.activateApplication = [this] { ++activations; };
        popover = ItemCustomizationPopoverPanelController::create(std::move(services));
    }

    // A new session on each call, all counting into the same dismissals. The test keeps its own
    // reference, so it can look at a session after the popover has let go of it.
    std::shared_ptr<ItemCustomizationPopoverSession> session() {
        ItemCustomizationPopoverActions actions;
        actions.dismiss = [this] { ++dismissals; };
        return ItemCustomizationPopoverSession::create(executor, "Mail", false, actions);
    }
    RegisteredItemCustomizationPopoverView& view() {
        return static_cast<RegisteredItemCustomizationPopoverView&>(*popover->view());
    }
    void show(const std::shared_ptr<ItemCustomizationPopoverSession>& shown, PaletteEdge edge = PaletteEdge::bottom) {
        popover->show(shown, edge, *palette, Rect(600, 10, 60, 60), Rect(0, 0, 1440, 875));
    }
    // Fills in only the type and the window number, which are enough for the popover to decide
    // whether a palette was clicked.
    platform::InputEvent mouseDownIn(const platform::OwnWindow& window) const {
        platform::InputEvent event;
        event.type = platform::EventType::leftMouseDown;
        event.windowNumber = window.windowNumber();
        return event;
    }

    std::unique_ptr<platform::RegisteredWindow> other;
    std::shared_ptr<ItemCustomizationPopoverPanelController> popover;
    bool applicationHasKeyWindow = true;
    int activations = 0;
    int dismissals = 0;
};

TEST_F(ItemCustomizationPopoverTest, ANewSessionShowsBesideItsItemKeyAndShowingItAgainOnlyReplacesIt) {
    const auto shown = session();
    show(shown, PaletteEdge::left);
    EXPECT_EQ(view().session, shown);
    EXPECT_EQ(view().arrowEdge, BubbleArrowEdge::leading);
    // Beside the item, kept on the display up to the margin; the arrow slides down to the item.
    EXPECT_EQ(view().window().frame(), Rect(660 + 3 - 4, -4, 300, 200));
    // The item's middle is 10 + 30 = 40, which would put the window at -60; it is held at -4, so
    // its middle is 96. The arrow shifts by 56, and positive is downward here although y grows
    // upward.
    EXPECT_DOUBLE_EQ(view().arrowOffset, (-4 + 100) - 40);
    EXPECT_TRUE(view().window().isVisible());
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(view().keyRequests, 1);

    show(shown, PaletteEdge::left);
    EXPECT_EQ(activations, 1) << "re-placed only";
    EXPECT_EQ(view().keyRequests, 1);

    popover->hide();
    EXPECT_FALSE(view().window().isVisible());
    // hide keeps the session, whereas a dismissal clears it.
    EXPECT_EQ(popover->currentSession(), shown);
    show(shown, PaletteEdge::left);
    EXPECT_EQ(view().keyRequests, 2) << "shown again after hiding: key again";
}

TEST_F(ItemCustomizationPopoverTest, AClickInAPaletteDismissesItButNotAClickInItselfOrAnotherWindow) {
    const auto shown = session();
    show(shown);
    // The popover's own window and the unrelated one come first, so the count must still be 0
    // before the palette is clicked.
    popover->handleMouseDown(mouseDownIn(view().window()));
    popover->handleMouseDown(mouseDownIn(*other));
    EXPECT_EQ(dismissals, 0);
    popover->handleMouseDown(mouseDownIn(*palette));
    EXPECT_EQ(dismissals, 1);
    EXPECT_TRUE(shown->isDismissed());
    EXPECT_FALSE(popover->currentSession());
    EXPECT_FALSE(view().window().isVisible());

    // The session was dismissed above and can't be brought back; showing an item again takes a new
    // one.
    show(shown);
    EXPECT_FALSE(view().window().isVisible()) << "a dismissed session is torn down, not shown";
}

TEST_F(ItemCustomizationPopoverTest, AClickWhileAnImportRunsWaitsForItsEndAndAFailureKeepsThePopoverKey) {
    const auto shown = session();
    show(shown);
    view().currentDeferral.operationRunning = true;
    popover->handleMouseDown(mouseDownIn(*palette));
    EXPECT_EQ(dismissals, 0);
    // The click isn't lost: it is kept until the running operation ends.
    EXPECT_TRUE(popover->hasPendingAutomaticDismissal());

    // The import fails: its message keeps the popover, which becomes key again.
    view().currentDeferral = {false, false, true};
    // Taken away first, so the check below proves that the popover was given the key again.
    view().isKeyWindow = false;
    view().onTransientPresentationEnded();
    executor.runUntilIdle();
    EXPECT_EQ(dismissals, 0);
    EXPECT_TRUE(view().isKeyWindow);

    // Another import ends without a failure: the waiting dismissal happens.
    view().currentDeferral = {false, true, false};
    popover->handleMouseDown(mouseDownIn(*palette));
    // Cleared before the end is announced, because the waiting dismissal goes ahead only if
    // nothing holds it back any more.
    view().currentDeferral = {};
    view().onTransientPresentationEnded();
    executor.runUntilIdle();
    // Two clicks were held back in all, but the session is dismissed once.
    EXPECT_EQ(dismissals, 1);
}

TEST_F(ItemCustomizationPopoverTest, TheSessionsOwnEndOfTheFileChooserMakesItKeyAgainUntilItIsTornDown) {
    const auto shown = session();
    show(shown);
    // The session itself ends the chooser: no test reaches into the view's callback.
    shown->presentFileImporter();
    view().isKeyWindow = false;
    shown->handleFileImporterCancellation();
    executor.runUntilIdle();
    EXPECT_TRUE(view().isKeyWindow) << "the chooser's end reaches the panel through the view";
    // One request came from the first showing and one from the end of the chooser.
    EXPECT_EQ(view().keyRequests, 2);

    popover->tearDown();
    EXPECT_FALSE(shown->onTransientPresentationEnded) << "a session no longer shown is unhooked";
    // The session still works on its own after the tear-down, but its chooser's end must no longer
    // reach the panel, so the count stays at 2.
    shown->presentFileImporter();
    shown->handleFileImporterCancellation();
    executor.runUntilIdle();
    EXPECT_EQ(view().keyRequests, 2);
}

TEST_F(ItemCustomizationPopoverTest, LosingTheKeyToAnotherOwnWindowDismissesItButNotToAnotherApplication) {
    const auto shown = session();
    show(shown);
    view().isKeyWindow = false;
    // Neither the popover nor another window of the application has the key, which is how a switch
    // to another application looks.
    applicationHasKeyWindow = false;
    view().onResignKey();
    executor.runUntilIdle();
    EXPECT_EQ(dismissals, 0);

    applicationHasKeyWindow = true;
    view().onResignKey();
    // Shown before the executor has run, while the check for the lost key is still waiting.
    show(shown);
    executor.runUntilIdle();
    EXPECT_EQ(dismissals, 0) << "showing again cancels the pending check";
    view().isKeyWindow = false;
    view().onResignKey();
    executor.runUntilIdle();
    EXPECT_EQ(dismissals, 1);
}

TEST_F(ItemCustomizationPopoverTest, EscapeDismissesItEvenWhileAnOperationRuns) {
    const auto shown = session();
    show(shown);
    // The same state that holds back a click on the palette; Escape goes through at once, without
    // the executor.
    view().currentDeferral.operationRunning = true;
    view().onCancel();
    EXPECT_EQ(dismissals, 1);
    // The view lets go of the session as well, not just the controller.
    EXPECT_FALSE(view().session);
}

} // namespace
} // namespace zelmar::test_support
