/*
 * Checks where the palette's window stands among others: its level relative to the Dock, and its
 * place in front of or behind another application's window. Level tests change the model or the
 * Dock mask and read the panel's level; the raising test moves the pointer and asks the window
 * server which window is frontmost at a shared point.
 */
#include "support/palette/window/palette_window_controller_fixture.h"

#include <gtest/gtest.h>

namespace zelmar::testing {
namespace {

class PaletteWindowOrderingTest : public PaletteWindowControllerTest {};

TEST_F(PaletteWindowOrderingTest, TheWindowLevelRisesToTheDockOnlyForFloatingOrEditedPalettes) {
    const std::int32_t dock = platform::windowLevel(platform::WindowLevelKey::dock);
    show(plainPalette());
    controller->setDockMaskFrames({Rect(0, 0, 1440, 60)});
    EXPECT_EQ(panelWindow().level(), 0);
    EXPECT_EQ(controller->snapResistanceWindow(), nullptr);
    model->setEditingMode(EditingMode::plain());
    // The test requests the level anew after changing the editing mode, whereas setDockMaskFrames
    // below takes effect without such a call.
    controller->updateWindowLevel();
    // Editing lifts the window to two above the Dock while mask frames exist, and to exactly the
    // Dock's level once they are cleared.
    EXPECT_EQ(panelWindow().level(), dock + 2);
    controller->setDockMaskFrames({});
    EXPECT_EQ(panelWindow().level(), dock);
    ASSERT_NE(controller->snapResistanceWindow(), nullptr);
    EXPECT_TRUE(controller->snapResistanceWindow()->isVisible());
    EXPECT_EQ(controller->snapResistanceWindow()->frame(), kWindowFrame);
    model->setEditingMode(std::nullopt);
    controller->updateWindowLevel();
    EXPECT_EQ(panelWindow().level(), 0);
    // Ending the edit hides the resistance window but keeps it, so the pointer is still valid
    // here.
    EXPECT_FALSE(controller->snapResistanceWindow()->isVisible());
}

// Entering the part of the palette no other window covers raises an auto-raising palette only.
TEST_F(PaletteWindowOrderingTest, ThePointerEnteringAnAutoRaisingPaletteBringsItForward) {
    for (const PaletteLayer layer : {PaletteLayer::autoRaise, PaletteLayer::normal}) {
        SCOPED_TRACE(layer == PaletteLayer::autoRaise ? "auto-raise" : "normal");
        PaletteConfiguration palette = plainPalette();
        palette.layer = layer;
        show(std::move(palette));
        const platform::WindowNumber other = openForeignWindow(Rect(600, 0, 300, 60));
        // Starts off the palette so that the next move is an entry. At x 560 it lands left of the
        // other window, which covers x 600 to 900.
        moveTo(Point(300, 400));
        moveTo(Point(560, 40));
        const platform::WindowNumber expected = layer == PaletteLayer::autoRaise ? panelWindow().windowNumber() : other;
        // Both windows cover (700, 40), so the window found there tells which is in front. Raising
        // must not activate the application either.
        EXPECT_EQ(host.windowServer->windowNumberAt(Point(700, 40)), expected);
        EXPECT_FALSE(host.windowRegistry->isApplicationActive());
        controller->destroy();
        controller.reset();
        world->windows().close(other);
    }
}

} // namespace
} // namespace zelmar::testing
