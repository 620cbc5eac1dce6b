// When a press on a palette brings the open file-move windows forward: at every press, except a
// plain primary press on an item view that defers it; that one restores only when the window takes
// the press (Command-Shift-click) or the click itself, and then the item view's press is dropped.

#include "support/palette/window/palette_window_controller_fixture.h"

#include <gtest/gtest.h>

namespace zelmar::testing {
namespace {

constexpr Point kOnPalette{700, 40};

class PalettePanelMoveWindowRestorationTest : public PaletteWindowControllerTest {
protected:
    void SetUp() override {
        PaletteWindowControllerTest::SetUp();
        show(plainPalette(), [this](std::shared_ptr<PaletteModel> model, DisplaySnapshot screen) {
            PaletteWindowControllerServices withRestore = services();
            withRestore.restoreMoveWindows = [this] { restorations.push_back(pressed); };
            return makePaletteWindowControllerFactory(withRestore)(std::move(model), std::move(screen));
        });
        controller->onPlainClick = [this] { return windowTakesClick; };
        // The item view under the press, as the palette's content answers for it.
        PaletteWindowFramePresentation& presentation = *controller->panel().framePresentation();
        presentation.itemViewDefersMoveWindowRestoration = [this](Point) { return itemDefers; };
        presentation.cancelItemPress = [this] { ++cancelledPresses; };
    }

    void press(platform::ModifierFlags modifiers = {}, int button = platform::MouseButton::left) {
        world->input().move(kOnPalette);
        world->input().setModifiers(modifiers);
        pressed = true;
        world->input().press(button);
        main_.runUntilIdle();
    }
    void release(int button = platform::MouseButton::left) {
        pressed = false;
        world->input().release(button);
        main_.runUntilIdle();
        world->input().setModifiers({});
    }

    bool itemDefers = true;
    bool windowTakesClick = false;
    bool pressed = false;
    // Whether the button was down at each restoration.
    std::vector<bool> restorations;
    int cancelledPresses = 0;
};

TEST_F(PalettePanelMoveWindowRestorationTest, PressesRestoreAtOnceUnlessTheItemViewDefers) {
    struct Case {
        const char* name;
        bool itemDefers;
        platform::ModifierFlags modifiers;
        int button;
        std::vector<bool> restorations;
    };
    const std::vector<Case> cases{
        {"a plain press on a deferring item", true, {}, platform::MouseButton::left, {}},
        {"a plain press elsewhere", false, {}, platform::MouseButton::left, {true}},
        {"a Control-click",
         true,
         platform::ModifierFlags{platform::ModifierFlags::control},
         platform::MouseButton::left,
         {true}},
        {"a secondary press", true, {}, platform::MouseButton::right, {true}},
        {"a Command-Shift-click taken by the window",
         true,
         platform::ModifierFlags{platform::ModifierFlags::command | platform::ModifierFlags::shift},
         platform::MouseButton::left,
         {true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restorations.clear();
        itemDefers = c.itemDefers;
        press(c.modifiers, c.button);
        release(c.button);
        EXPECT_EQ(restorations, c.restorations);
        EXPECT_EQ(cancelledPresses, 0);
    }
}

TEST_F(PalettePanelMoveWindowRestorationTest, APlainClickTheWindowTakesRestoresAfterTheReleaseAndEndsTheItemPress) {
    windowTakesClick = true;
    press();
    EXPECT_TRUE(restorations.empty());
    release();
    EXPECT_EQ(restorations, std::vector<bool>{false});
    EXPECT_EQ(cancelledPresses, 1);
}

} // namespace
} // namespace zelmar::testing
