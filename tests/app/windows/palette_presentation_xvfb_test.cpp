// The first-launch palette (shown in edit mode) hidden with an Option-click on the status item and
// shown again with a second one, on a real X server: its window leaves the screen and comes back
// still in edit mode. Skipped on the offscreen platform; ctest runs it under xvfb-run beside a
// compositing manager (see tests/CMakeLists.txt).

#include "support/app/palette_program_xvfb_fixture.h"

#include "app/app_host.h"
#include "palette_model/palette_presentation.h"
#include "platform/sim/ui/world_user_interface.h"
#include "platform/sim/world.h"

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

class PalettePresentationXvfbTest : public PaletteProgramXvfbTest {
protected:
    void optionClickTheStatusItem() {
        ASSERT_TRUE(program->appHost()->world().ui().clickStatusItem(
            0, {platform::StatusItemClick::Button::left, platform::ModifierFlags::option}));
    }
};

TEST_F(PalettePresentationXvfbTest, TheEditedPaletteHiddenAndShownAgainWithTheStatusItemComesBack) {
    ASSERT_NO_FATAL_FAILURE(showPalette());
    ASSERT_TRUE(window->model()->isEditing());
    const PalettePresentation& presentation = *components().central.palettePresentation;

    ASSERT_NO_FATAL_FAILURE(optionClickTheStatusItem());
    ASSERT_EQ(presentation.mode(), PalettePresentationMode::hidden);
    ASSERT_TRUE(runUntil([&] { return !window->panel().window().isVisible(); })) << "the palette does not hide";

    ASSERT_NO_FATAL_FAILURE(optionClickTheStatusItem());
    ASSERT_EQ(presentation.mode(), PalettePresentationMode::normal);
    EXPECT_TRUE(runUntil([&] {
        return window->panel().window().isVisible() && window->isRevealed() && !window->isConcealed() &&
               window->model()->isVisibleForTooltips();
    })) << "the palette does not come back";
    EXPECT_TRUE(window->model()->isEditing());
    (void)test_support::grabSettledScreen("palette_shown_again.png");
}

} // namespace
} // namespace zelmar::app
