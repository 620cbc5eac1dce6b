// A palette at the top of the right edge, beside the simulated menu bar, on a virtual X server: the
// program's own status item in the menu bar stays the menu bar's. The palette's window, all of it,
// keeps below the menu bar while it rests and while it magnifies, and a click on the status item
// right after the pointer left the magnified palette opens the program's menu. Skipped
// on the offscreen platform; ctest runs it under xvfb-run beside a compositing manager (see
// tests/CMakeLists.txt).

#include "support/app/palette_program_xvfb_fixture.h"

#include "platform/sim/desktop_scene.h"
#include "platform/sim/dock/dock_geometry.h"
#include "platform/sim/world.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

class PaletteMenuBarXvfbTest : public PaletteProgramXvfbTest {
protected:
    void SetUp() override {
        seededEdge = PaletteEdge::right;
        seededAnchor = PaletteAnchor::cornerMax;
        PaletteProgramXvfbTest::SetUp();
    }

    // The simulated menu bar of the first display, screen coordinates (y up).
    Rect menuBar() const { return platform::sim::desktopScene(program->appHost()->world()).displays.front().menuBar; }
};

TEST_F(PaletteMenuBarXvfbTest, APaletteBesideTheMenuBarLeavesTheMenuBarAndItsStatusItemFree) {
    ASSERT_NO_FATAL_FAILURE(showPaletteAtRest(seededPalette.items.size()));
    const platform::sim::DesktopDisplay display =
        platform::sim::desktopScene(program->appHost()->world()).displays.front();
    ASSERT_FALSE(display.statusItems.empty()) << "the program shows no status item";
    const Rect item = display.statusItems.front().frame;
    const Rect bar = menuBar();
    ASSERT_EQ(bar.height(), platform::sim::kMenuBarHeight);
    ASSERT_TRUE(bar.contains(Point(item.midX(), item.midY())));

    // The screens the program reads leave the menu bar out, as the platform's do.
    for (const platform::ScreenInfo& screen : program->appHost()->host().screens->screens()) {
        EXPECT_LE(screen.visibleFrame.maxY(), screen.frame.maxY() - platform::sim::kMenuBarHeight);
    }
    const auto checkBelowTheMenuBar = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_LE(root->lastLayout()->toScreen(root->lastLayout()->bodyFrame).maxY(), bar.minY());
        for (const Rect& icon : iconFrames(*root)) {
            EXPECT_LE(icon.maxY(), bar.minY());
        }
        // The window, drawn or not, takes the pointer wherever it lies: all of it, the palette's own
        // frame with its move tab's room at each end included, stays below the menu bar.
        EXPECT_LE(window->panel().presentedFrame().maxY(), bar.minY()) << "the palette reaches into the menu bar";
        EXPECT_LE(window->panel().window().frame().maxY(), bar.minY())
            << "the palette's window reaches into the menu bar";
    };
    checkBelowTheMenuBar("at rest");

    // Magnified under the pointer at the palette's top.
    ASSERT_NO_FATAL_FAILURE(restPointerOnIcon(0));
    checkBelowTheMenuBar("magnified");
    (void)test_support::grabSettledScreen("palette_below_the_menu_bar.png");

    // Straight up to the status item and a click, as a user does.
    bool opened = false;
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (opened || !menu || !menu->isVisible()) {
            return;
        }
        opened = true;
        menu->close();
    });
    look.start();
    movePointerTo(Point(item.midX(), item.midY()));
    (void)runProgramUntil(
        clock, [] { return false; }, 20ms, 2);
    pointer->press(1);
    pointer->release(1);
    EXPECT_TRUE(runUntil([&] { return opened; })) << "a click on the status item opens no menu";
    look.stop();
}

} // namespace
} // namespace zelmar::app
