// The program on a real X server (Xvfb): a label the simulated Dock shows on an application's tile
// (a notification badge) shows on that application's palette tile as the red badge at the icon's
// upper right, and goes when the Dock's label goes; the other tiles show none. Skipped on the
// offscreen platform; ctest runs it under xvfb-run (see tests/CMakeLists.txt).

#include "support/app/palette_program_xvfb_fixture.h"

#include "app/app_host.h"
#include "platform/sim/dock/world_dock.h"
#include "platform/sim/world.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zelmar::app {
namespace {

class DockBadgesXvfbTest : public PaletteProgramXvfbTest {
protected:
    DockBadgesXvfbTest() {
        seededApplications = {"Notes", "Music"};
        seededFirstLaunch = false;
    }

    platform::sim::World& world() { return program->appHost()->world(); }

    // Where the badge of an icon of `frame` (screen coordinates, y up) lies: centred 0.29 of the
    // icon's side right of its middle and 0.31 above it, max(8, 0.38 × side) high; the middle of
    // that square in X's screen coordinates, clear of the label's white text.
    static QRect badgeArea(const Rect& frame) {
        const double side = std::max(8.0, 0.38 * frame.width());
        const Point centre(frame.midX() + 0.29 * frame.width(), frame.midY() + 0.31 * frame.height());
        return platform::qt::qtRectFromAppKit(Rect(centre.x - side / 2, centre.y - side / 2, side, side));
    }

    // The share of the pixels of `area` in the badge's red.
    static double redShare(const QImage& screen, const QRect& area) {
        int red = 0;
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor color = screen.pixelColor(x, y);
                red += color.red() > 200 && color.green() < 110 && color.blue() < 100 ? 1 : 0;
                ++count;
            }
        }
        return count == 0 ? 0 : static_cast<double>(red) / count;
    }

    // Runs until the screen shows the badge on item `index` (or shows none), looking at every
    // tenth turn: a grab waits for the compositor.
    bool badgeShows(std::size_t index, bool shows, const char* screenshot) {
        int turn = 0;
        return runUntil([&] {
            if (turn++ % 10 != 0) {
                return false;
            }
            shown = test_support::grabSettledScreen(screenshot);
            const double share = redShare(shown, badgeArea(iconFrames(*root).at(index)));
            return shows ? share > 0.4 : share < 0.05;
        });
    }

    QImage shown;
};

TEST_F(DockBadgesXvfbTest, ADockTilesBadgeShowsOnItsPaletteTileAndGoesWithIt) {
    ASSERT_NO_FATAL_FAILURE(showPaletteAtRest(2));
    ASSERT_TRUE(badgeShows(0, false, "dock_badges_none.png")) << "a badge before the Dock shows one";

    world().dock().setStatusLabel("com.example.Notes", "3");
    ASSERT_TRUE(badgeShows(0, true, "dock_badges_notes.png")) << "the Notes tile shows no badge";
    EXPECT_LT(redShare(shown, badgeArea(iconFrames(*root).at(1))), 0.05) << "the Music tile shows a badge";

    world().dock().setStatusLabel("com.example.Notes", "");
    EXPECT_TRUE(badgeShows(0, false, "dock_badges_cleared.png")) << "the badge stays after the Dock's label went";
}

} // namespace
} // namespace zelmar::app
