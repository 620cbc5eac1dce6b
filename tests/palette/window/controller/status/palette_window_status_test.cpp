/*
 * Checks how PaletteWindowStatus combines its own flags with the model and the shared presentation
 * to answer whether a palette may be shown or used. The status is built on a model and an optional
 * presentation; the tests change either side and read the answers back, including after the status
 * was built. It also keeps a count of open context menus.
 */
#include "palette/window/controller/status/palette_window_status.h"

#include "support/palette/palette_model_fixture.h"

#include <gtest/gtest.h>

namespace zelmar::testing {
namespace {

class PaletteWindowStatusTest : public test_support::PaletteModelTest {};

// In this table, being destroyed is the one reason that separates the two answers: such a palette
// is still presentable but no longer available. The other reasons turn both off.
TEST_F(PaletteWindowStatusTest, PresentableAndAvailableFollowEachReasonToStayAway) {
    struct Case {
        const char* name;
        bool orderedOut;
        bool hidden;
        bool suppressed;
        bool destroyed;
        bool presentable;
        bool available;
    };
    for (const Case& testCase : std::vector<Case>{{"shown", false, false, false, false, true, true},
                                                  {"ordered out", true, false, false, false, false, false},
                                                  {"presentation hidden", false, true, false, false, false, false},
                                                  {"suppressed", false, false, true, false, false, false},
                                                  {"being destroyed", false, false, false, true, true, false}}) {
        PaletteConfiguration palette = makePalette();
        // Lets the game mode set below suppress the palette, which the "suppressed" row relies on.
        palette.hideDuringGameMode = true;
        const auto model = makeModel(palette);
        model->dockConflict().setIsGameModeActive(testCase.suppressed);
        // The presentation is shared by the rows while model and status are new, so the mode is
        // set either way; otherwise the hidden row would carry over into the next.
        presentation_->setMode(testCase.hidden ? PalettePresentationMode::hidden : PalettePresentationMode::normal);
        PaletteWindowStatus status(model, presentation_);
        status.setTemporarilyOrderedOut(testCase.orderedOut);
        if (testCase.destroyed) {
            status.setBeingDestroyed();
        }
        EXPECT_EQ(status.isPresentable(), testCase.presentable) << testCase.name;
        EXPECT_EQ(status.isAvailable(), testCase.available) << testCase.name;
    }
}

TEST_F(PaletteWindowStatusTest, WithoutAPresentationThePalettesAreNeverHidden) {
    PaletteWindowStatus status(makeModel(makePalette()), nullptr);
    EXPECT_FALSE(status.isPresentationHidden());
    EXPECT_TRUE(status.isPresentable());
}

TEST_F(PaletteWindowStatusTest, QuickEditKindsAndTheContextMenuCountThatNeverGoesBelowZero) {
    const auto model = makeModel(makePalette());
    PaletteWindowStatus status(model, presentation_);
    // The modes narrow step by step: plain editing is not quick, quick normal is not move-resize,
    // and only the last satisfies isQuickMoveResize().
    model->setEditingMode(EditingMode::plain());
    EXPECT_TRUE(status.isEditing());
    EXPECT_FALSE(status.isQuickEdit());
    model->setEditingMode(EditingMode::quick(QuickEditMode::normal));
    EXPECT_TRUE(status.isQuickEdit());
    EXPECT_FALSE(status.isQuickMoveResize());
    model->setEditingMode(EditingMode::quick(QuickEditMode::moveResize));
    EXPECT_TRUE(status.isQuickMoveResize());

    // A close without an open must leave 0. If it went to -1, the two opens that follow would give
    // 1 instead of 2.
    status.contextMenuVisibilityChanged(false);
    EXPECT_EQ(status.openContextMenuCount(), 0);
    status.contextMenuVisibilityChanged(true);
    status.contextMenuVisibilityChanged(true);
    EXPECT_EQ(status.openContextMenuCount(), 2);
}

} // namespace
} // namespace zelmar::testing
