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

} // namespace
} // namespace zelmar::testing
