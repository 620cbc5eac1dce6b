// The program beside a real window manager (openbox on the virtual X server; see tests/CMakeLists.txt):
// once a click has brought another application's window to the front, the palette still follows
// the pointer and magnifies under it, as it did before. Skipped where no window manager runs.

#include "support/app/simulated_windows_xvfb_fixture.h"

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

class PaletteWindowManagerXvfbTest : public SimulatedWindowsProgramXvfbTest {
protected:
    void SetUp() override {
        SimulatedWindowsProgramXvfbTest::SetUp();
        if (!IsSkipped() && !pointer->windowManagerRuns()) {
            GTEST_SKIP() << "no window manager runs on this X server";
        }
    }
};

TEST_F(PaletteWindowManagerXvfbTest, ThePaletteMagnifiesUnderThePointerAfterAClickOnAnotherApplicationsWindow) {
    ASSERT_NO_FATAL_FAILURE(showPaletteAtRest(seededPalette.items.size()));
    ASSERT_NO_FATAL_FAILURE(restPointerOnIcon(1));
    movePointerTo(Point(cellFrames(*root).back().maxX() + 300, window->panel().window().frame().maxY() + 300));
    ASSERT_TRUE(runUntil([&] { return isMagnified(*root, *window, false); })) << "the palette does not settle";

    const std::optional<platform::sim::SimWindow> shown = frontWindow();
    ASSERT_TRUE(shown) << "no simulated application window at start";
    ASSERT_NO_FATAL_FAILURE(clickToBringToFront(*shown));

    ASSERT_NO_FATAL_FAILURE(restPointerOnIcon(1));
}

} // namespace
} // namespace zelmar::app
