/*
 * Exercises what surrounds a palette while it is edited: the floating Done button, the edit rings,
 * and the quick edit that ends by itself once the pointer leaves. Tests set an editing mode, feed
 * pointer input or change state, then read the result from the model, the recorded companion
 * windows and the callback counters. Time moves only through advance, so the half-second exit can
 * be checked to the millisecond. Where input or observed state changes outside the fixture's
 * helpers, main_ is run before the checks so that queued work has finished.
 */
#include "support/palette/window/palette_window_controller_fixture.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

namespace zelmar::testing {
namespace {

using namespace std::chrono_literals;

constexpr Point kOverPalette{700, 40};
constexpr Point kFarAway{700, 500};

class PaletteWindowEditModeTest : public PaletteWindowControllerTest {
protected:
    void showEdited(std::optional<EditingMode> mode) {
        show(plainPalette());
        controller->onDoneEditing = [this] { ++doneEditing; };
        controller->onEditPaletteRequested = [this] { ++editPaletteRequests; };
        controller->onRaiseEditors = [this] { ++editorRaises; };
        controller->onEditRingDrag = [this](const platform::InputEvent&) { ++ringDrags; };
        // Set last, so that callbacks made by the mode change itself are counted too.
        setEditingMode(mode);
    }

    void enterQuickEdit() {
        // The pointer is placed before the mode is set, so the quick edit begins with it on the
        // palette and a later move away is a real departure.
        moveTo(kOverPalette);
        showEdited(EditingMode::quick(QuickEditMode::normal));
    }

    bool isQuickEditing() const {
        // False both with no editing mode and with plain editing.
        return model->editingMode() && model->editingMode()->kind == EditingMode::Kind::quick;
    }

    int doneEditing = 0;
    int editPaletteRequests = 0;
    int editorRaises = 0;
    int ringDrags = 0;
};

TEST_F(PaletteWindowEditModeTest, PlainEditShowsTheDoneButtonAboveABottomPaletteAndItsActionEndsEditing) {
    showEdited(EditingMode::plain());
    ASSERT_TRUE(companions->doneButtonFrame.has_value());
    // Centred 10 points above the palette's background, with the long title.
    const Rect background = kContentRect.offsetBy(kWindowFrame.minX(), kWindowFrame.minY());
    // The content rectangle was moved from window to screen coordinates above. Subtracting 48,
    // half the width of 96, centres the button.
    EXPECT_EQ(*companions->doneButtonFrame, Rect(background.midX() - 48, background.maxY() + 10, 96, 22));
    EXPECT_EQ(companions->doneTitle, DoneEditingButtonTitle::doneEditing);
    ASSERT_TRUE(companions->onDone);
    companions->onDone();
    EXPECT_EQ(doneEditing, 1);
    EXPECT_EQ(editPaletteRequests, 0);
}

TEST_F(PaletteWindowEditModeTest, QuickMoveAndResizeHidesTheDoneButtonAndNormalQuickEditOffersThePaletteEditor) {
    showEdited(EditingMode::quick(QuickEditMode::moveResize));
    EXPECT_FALSE(companions->doneButtonFrame.has_value());
    setEditingMode(EditingMode::quick(QuickEditMode::normal));
    ASSERT_TRUE(companions->doneButtonFrame.has_value());
    EXPECT_EQ(companions->doneTitle, DoneEditingButtonTitle::editPalette);
    // The same button action now asks for the palette editor instead of ending the edit, so
    // doneEditing must stay at 0.
    companions->onDone();
    EXPECT_EQ(editPaletteRequests, 1);
    EXPECT_EQ(doneEditing, 0);
    // Leaving edit mode hides the button and forgets its corner.
    setEditingMode(std::nullopt);
    EXPECT_FALSE(companions->doneButtonFrame.has_value());
    EXPECT_FALSE(controller->doneButtonCornerSelection().selectedCorner.has_value());
}

TEST_F(PaletteWindowEditModeTest, TheDoneButtonHidesWhileTheCoordinatorHidesItAndWhileWithdrawn) {
    showEdited(EditingMode::plain());
    controller->setDoneButtonTemporarilyHidden(true);
    controller->updateDoneButton();
    EXPECT_FALSE(companions->doneButtonFrame.has_value());
    controller->setDoneButtonTemporarilyHidden(false);
    controller->updateDoneButton();
    EXPECT_TRUE(companions->doneButtonFrame.has_value());
    controller->setTemporarilyOrderedOut(true);
    controller->withdrawWindows();
    EXPECT_FALSE(companions->doneButtonFrame.has_value());
    // Restoring is enough to bring the button back: unlike the temporary hiding above, it needs no
    // separate updateDoneButton call.
    controller->restoreWindows();
    EXPECT_TRUE(companions->doneButtonFrame.has_value());
}

TEST_F(PaletteWindowEditModeTest, LeavingAQuickEditedPaletteEndsTheQuickEditHalfASecondLater) {
    enterQuickEdit();
    ASSERT_TRUE(controller->quickEdit().isMonitoring());
    moveTo(kFarAway);
    EXPECT_TRUE(controller->quickEdit().hasExitTask());
    // One millisecond short of the limit the edit must still be on, and the next one ends it.
    advance(499ms);
    EXPECT_TRUE(isQuickEditing());
    advance(1ms);
    EXPECT_FALSE(model->editingMode().has_value());
    EXPECT_FALSE(controller->quickEdit().isMonitoring());
}

TEST_F(PaletteWindowEditModeTest, ComingBackWithinHalfASecondKeepsTheQuickEdit) {
    enterQuickEdit();
    moveTo(kFarAway);
    advance(300ms);
    moveTo(kOverPalette);
    EXPECT_FALSE(controller->quickEdit().hasExitTask());
    // The first exit would have fired 200 ms into this second, so a task that was not really
    // cancelled would show up here.
    advance(1s);
    EXPECT_TRUE(isQuickEditing());
}

TEST_F(PaletteWindowEditModeTest, AnOpenContextMenuOrAnActiveDragKeepsTheQuickEditOpen) {
    enterQuickEdit();
    controller->contextMenuVisibilityChanged(true);
    moveTo(kFarAway);
    advance(5s);
    EXPECT_TRUE(isQuickEditing());
    controller->contextMenuVisibilityChanged(false);
    // Closing the menu starts the exit on its own, since the pointer is already away and sends
    // nothing new.
    EXPECT_TRUE(controller->quickEdit().hasExitTask());

    isDragSessionActive.set(true);
    main_.runUntilIdle();
    // Starting a drag cancels an exit that is already pending; it does more than prevent new ones.
    EXPECT_FALSE(controller->quickEdit().hasExitTask());
    advance(5s);
    EXPECT_TRUE(isQuickEditing());
    // The drag's end lets the exit start again without another pointer event.
    isDragSessionActive.set(false);
    main_.runUntilIdle();
    EXPECT_TRUE(controller->quickEdit().hasExitTask());
    // The wait is the full 500 ms again, counted from the drag's end and not from when the pointer
    // left.
    advance(500ms);
    EXPECT_FALSE(model->editingMode().has_value());
}

TEST_F(PaletteWindowEditModeTest, ThePointerOnTheFloatingDoneButtonKeepsTheQuickEditButLeavesTheWindow) {
    enterQuickEdit();
    ASSERT_TRUE(companions->doneButtonFrame.has_value());
    const Point onButton(companions->doneButtonFrame->midX(), companions->doneButtonFrame->midY());
    moveTo(onButton);
    EXPECT_FALSE(controller->quickEdit().hasExitTask());
    // The button floats outside the palette's window, so hover state and quick edit must be judged
    // separately: the pointer has left the one but not the other.
    EXPECT_FALSE(model->pointerIsInsideWindow());
    advance(1s);
    EXPECT_TRUE(isQuickEditing());
}

TEST_F(PaletteWindowEditModeTest, TheEditRingsAreInstalledForEditingAndRemovedAfterwards) {
    showEdited(EditingMode::plain());
    PaletteHostingView& view = controller->hostingView();
    ASSERT_TRUE(view.editRingContains);
    ASSERT_TRUE(view.onEditBackgroundClick);
    EXPECT_TRUE(view.allowsMoveModifierDrag);
    view.onEditBackgroundClick();
    EXPECT_EQ(editorRaises, 1);
    setEditingMode(EditingMode::quick(QuickEditMode::normal));
    // The handler is still installed in quick edit, but it must not raise the editors, so the
    // count stays at 1.
    view.onEditBackgroundClick();
    EXPECT_EQ(editorRaises, 1);
    setEditingMode(std::nullopt);
    // Handlers left behind after editing would go on claiming presses on a palette in normal use.
    EXPECT_FALSE(view.editRingContains);
    EXPECT_FALSE(view.resizeRingContains);
    EXPECT_FALSE(view.onEditBackgroundClick);
    EXPECT_FALSE(view.allowsMoveModifierDrag);
}

struct QuickPressCase {
    std::string name;
    // Horizontal distance in points between press and release.
    double movement;
    bool isClick;
};

class PaletteWindowQuickPressTest : public PaletteWindowEditModeTest,
                                    public ::testing::WithParamInterface<QuickPressCase> {};

TEST_P(PaletteWindowQuickPressTest, InQuickMoveAndResizeAPressWithinFourPointsIsAClickAndFartherAMove) {
    moveTo(kOverPalette);
    showEdited(EditingMode::quick(QuickEditMode::moveResize));
    // Press at x = 700, release at 700 + movement. At 704 it is still a click, at 704.1 a move.
    world->input().drag({kOverPalette, Point(kOverPalette.x + GetParam().movement, kOverPalette.y)});
    main_.runUntilIdle();
    const auto& mode = model->editingMode();
    ASSERT_TRUE(mode.has_value());
    // A click switches to normal quick edit and reports no drag. A move keeps the mode and reports
    // one drag.
    EXPECT_EQ(mode->quickMode, GetParam().isClick ? QuickEditMode::normal : QuickEditMode::moveResize);
    EXPECT_EQ(ringDrags, GetParam().isClick ? 0 : 1);
    EXPECT_FALSE(controller->quickEdit().isInteracting());
}

// The name of each case becomes part of the test's name, so it must be unique and free of spaces
// and punctuation.
INSTANTIATE_TEST_SUITE_P(Movements, PaletteWindowQuickPressTest,
                         ::testing::Values(QuickPressCase{"Still", 0, true}, QuickPressCase{"FourPoints", 4.0, true},
                                           QuickPressCase{"JustOverFourPoints", 4.1, false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(PaletteWindowEditModeTest, AControlClickDuringQuickMoveAndResizeIsNoEditDrag) {
    moveTo(kOverPalette);
    showEdited(EditingMode::quick(QuickEditMode::moveResize));
    world->input().setModifiers(platform::ModifierFlags{platform::ModifierFlags::control});
    // Thirty points is far past the four-point limit, so without Control this would count as a
    // ring drag.
    world->input().drag({kOverPalette, Point(kOverPalette.x + 30, kOverPalette.y)});
    main_.runUntilIdle();
    EXPECT_EQ(ringDrags, 0);
    EXPECT_FALSE(controller->hostingView().isTrackingQuickEditPress());
}

} // namespace
} // namespace zelmar::testing
