// The program on a real X server (Xvfb), its first-launch palette shown in edit mode with a Done
// button. The X server's own pointer acts as the user: a click on Done ends edit mode, after which
// the palette magnifies under the pointer and a click on an application item launches it. Skipped
// on the offscreen platform; ctest runs it under xvfb-run beside a compositing manager (see
// tests/CMakeLists.txt).

#include "support/app/palette_program_xvfb_fixture.h"

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

using PaletteEditingXvfbTest = PaletteProgramXvfbTest;

TEST_F(PaletteEditingXvfbTest, DoneEndsTheFirstLaunchEditModeAndTheItemsLaunchAgain) {
    ASSERT_NO_FATAL_FAILURE(showPalette());
    const std::shared_ptr<PaletteModel> model = window->model();
    const std::size_t count = seededPalette.items.size();
    ASSERT_TRUE(runUntil([&] {
        return model->isEditing() && !root->isAnimating() && cellFrames(*root).size() == count;
    })) << "the first launch shows the palette in edit mode";

    // The Done button shows while the pointer is over the palette.
    const Rect music = cellFrames(*root)[1];
    movePointerTo(Point(music.midX(), music.midY()));
    ASSERT_TRUE(runUntil([&] { return window->doneButton().visibleFrame().has_value(); })) << "no Done button";
    const Rect done = *window->doneButton().buttonFrame();
    movePointerTo(Point(done.midX(), done.midY()));
    ASSERT_TRUE(runUntil([&] { return window->doneButton().visibleFrame().has_value(); }));
    test_support::grabSettledScreen("done_editing_button.png");
    pointer->press();
    pointer->release();
    ASSERT_TRUE(runUntil([&] { return !model->isEditing(); })) << "Done leaves the palette in edit mode";
    EXPECT_TRUE(runUntil([&] { return !window->doneButton().visibleFrame(); })) << "the Done button stays";

    // Out of edit mode the palette magnifies under the pointer, and a click launches Notes.
    ASSERT_TRUE(runUntilStill([&] { return !root->isAnimating() && iconFrames(*root).size() == count; }));
    ASSERT_NO_FATAL_FAILURE(restPointerOnIcon(0)) << "on Notes";
    platform::sim::World& world = program->appHost()->world();
    ASSERT_EQ(world.apps().process("com.example.Notes"), nullptr);
    pointer->press();
    pointer->release();
    EXPECT_TRUE(runUntil([&] { return world.apps().process("com.example.Notes") != nullptr; }, 0ms))
        << "the click does not launch the application";
}

} // namespace
} // namespace zelmar::app
