/*
 * Checks that an icon's launch bounce can borrow drawing room around a real palette panel in the
 * simulated world, and that the room is given back. The icon asks a PalettePanelDrawingSpace for
 * an extent, which reaches the panel through its frame presentation and enlarges the window, while
 * the target frame stays as it was. A drawing space whose panel is gone, or never existed, has to
 * accept the same calls.
 */
#include "palette/root_view/palette_panel_drawing_space.h"

#include "palette/root_view/launch/palette_launching_icon.h"
#include "palette/window/panel/palette_panel.h"
#include "platform/windows/registered_window.h"

#include "support/sim/sim_world_fixture.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

const Rect kTargetFrame(400, 0, 480, 80);

class PalettePanelDrawingSpaceTest : public platform::sim::SimWorldTest {
protected:
    std::shared_ptr<PalettePanel> makePanel() {
        auto panel = PalettePanel::create(
            executor,
            [this](const std::shared_ptr<PaletteWindowFramePresentation>& presentation) {
                // The presentation holds its panel weakly, and create must set it before it calls
                // this factory.
                EXPECT_FALSE(presentation->panel.expired()) << "the content finds its panel while it is made";
                return std::make_unique<platform::RegisteredWindow>(*host.windowRegistry);
            },
            {}, nullptr);
        panel->applyTargetFrame(kTargetFrame);
        // Lets the queued work finish, so tests start with the window at its target frame.
        executor.runUntilIdle();
        return panel;
    }

    PaletteLaunchingIcon::Inputs launching(bool isLaunching) const {
        PaletteLaunchingIcon::Inputs inputs;
        inputs.isLaunching = isLaunching;
        inputs.iconSize = 64;
        inputs.isVisible = true;
        inputs.isReady = true;
        inputs.iconFrameInScreen = Rect(420, 8, 64, 64);
        return inputs;
    }

    ui::Animator animator{clock, executor};
};

TEST_F(PalettePanelDrawingSpaceTest, ALaunchBounceGrowsThePanelsDrawingAreaUntilItEnds) {
    const std::shared_ptr<PalettePanel> panel = makePanel();
    ASSERT_EQ(panel->window().frame(), kTargetFrame);
    PalettePanelDrawingSpace space(panel->framePresentation());
    EXPECT_EQ(space.presentedFrame(), panel->presentedFrame());
    {
        // The icon keeps a pointer to the space, so the space is declared first and outlives it.
        // The inner scope destroys the icon while the panel is still there to shrink.
        PaletteLaunchingIcon icon(animator, &space);
        icon.update(launching(true));
        ASSERT_TRUE(icon.hidesIcon());
        executor.runUntilIdle();
        const double extent = PaletteLaunchAnimationAnchor::kLaunchDrawingExtent;
        // Negative insets grow the frame on all sides: an extent of 10 would give Rect(390, -10,
        // 500, 100).
        EXPECT_EQ(panel->window().frame(), kTargetFrame.insetBy(-extent, -extent));
        EXPECT_EQ(panel->framePresentation()->viewport()->targetFrame, kTargetFrame) << "the palette stays put";
    }
    executor.runUntilIdle();
    EXPECT_EQ(panel->window().frame(), kTargetFrame) << "the icon that went gave its extent back";
}

TEST_F(PalettePanelDrawingSpaceTest, AWindowWithoutAPanelTakesNothing) {
    std::shared_ptr<PalettePanel> panel = makePanel();
    PalettePanelDrawingSpace space(panel->framePresentation());
    // The space still has its presentation, but no panel stands behind it any more.
    panel.reset();
    const Uuid owner = Uuid::random();
    space.setAnimationDrawingExtent(owner, 160);
    space.removeAnimationDrawingOwner(owner);
    EXPECT_EQ(space.presentedFrame(), Rect());

    const std::shared_ptr<PaletteWindowFramePresentation> unowned = PaletteWindowFramePresentation::create(executor);
    PalettePanelDrawingSpace windowless(unowned);
    windowless.setAnimationDrawingExtent(owner, 160);
    EXPECT_EQ(windowless.presentedFrame(), Rect());
}

} // namespace
} // namespace zelmar
