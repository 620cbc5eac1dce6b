#include "support/app/palette_program_xvfb_fixture.h"

#include "platform/sim/desktop_scene.h"
#include "platform/sim/world.h"

#include <iostream>

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

class PaletteMenuBarXvfbTest : public PaletteProgramXvfbTest {
protected:
    void SetUp() override {
        seededEdge = PaletteEdge::right;
        seededAnchor = PaletteAnchor::cornerMax;
        seededApplications = {"Notes", "Music", "Photos", "Mail"};
        PaletteProgramXvfbTest::SetUp();
    }
};

TEST_F(PaletteMenuBarXvfbTest, Explore) {
    ASSERT_NO_FATAL_FAILURE(showPaletteAtRest(seededPalette.items.size()));
    { const Rect r = iconFrames(*root).at(0); movePointerTo(Point(r.midX(), r.midY())); }
    runUntil([] { return false; }, 20ms);
    const auto print = [](const char* what, const Rect& r) {
        std::cout << what << " " << r.minX() << "," << r.minY() << " " << r.width() << "x" << r.height() << "\n";
    };
    print("window", window->panel().window().frame());
    print("body", root->lastLayout()->toScreen(root->lastLayout()->bodyFrame));
    for (const auto& screen : program->appHost()->host().screens->screens()) {
        print("screen", screen.frame);
        print("visible", screen.visibleFrame);
    }
    const auto scene = platform::sim::desktopScene(program->appHost()->world());
    for (const auto& item : scene.displays.front().statusItems) {
        print("status", item.frame);
    }
    test_support::grabSettledScreen("explore_menu_bar.png");
    const Rect item = scene.displays.front().statusItems.front().frame;
    print("window magnified", window->panel().window().frame());
    for (const Rect& r : iconFrames(*root)) print("icon", r);
    movePointerTo(Point(item.midX(), item.midY()));
    runUntil([] { return false; }, 20ms);
    print("window after", window->panel().window().frame());
    test_support::grabSettledScreen("explore_menu_bar2.png");
    std::cout << "ignores " << window->panel().window().ignoresMouseEvents() << " magn " << root->magnificationProgress() << "\n";
    bool seen = false;
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (seen || !menu || !menu->isVisible()) return;
        seen = true;
        menu->close();
    });
    look.start();
    pointer->press(1);
    pointer->release(1);
    std::cout << "menu " << runUntil([&] { return seen; }) << "\n";
}

} // namespace
} // namespace zelmar::app
