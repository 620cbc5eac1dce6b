// A palette taken into edit mode by the central model (its "Edit" commands, a drop that starts
// editing) gets its edit chrome: the rings that move and resize it and the Done button; leaving
// edit mode takes them away.

#include "support/app/palette_presence_fixture.h"

#include "palette/window/hosting/palette_hosting_view.h"

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

using PaletteEditModeChromeTest = PalettePresenceTest;

TEST_F(PaletteEditModeChromeTest, APaletteInEditModeShowsItsEditRingsAndDoneButtonAndLosesThemOutOfIt) {
    ASSERT_TRUE(window()->model()->isEditing()) << "the first-launch palette is being edited";
    for (const bool edited : {false, true, false}) {
        SCOPED_TRACE(edited ? "into edit mode" : "out of edit mode");
        ASSERT_NO_FATAL_FAILURE(setEditing(edited));
        EXPECT_EQ(window()->doneButton().shouldBeVisible(), edited);
        EXPECT_EQ(static_cast<bool>(window()->hostingView().editRingContains), edited);
        EXPECT_NO_FATAL_FAILURE(expectSeen(Seen::shown));
    }
}

} // namespace
} // namespace zelmar::app
