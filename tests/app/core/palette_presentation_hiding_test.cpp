// The user hides (or auto-hides) every palette with the status item and shows them again with a
// second click: the palette comes back shown and taking the pointer, whether it was being edited
// (as the first-launch palette is) or not.

#include "support/app/app_core_fixture.h"

#include "display/display_change_watcher.h"
#include "palette/coordination/coordinator/palette_window_coordinator.h"
#include "palette/model/palette_presentation.h"
#include "platform/sim/ui/world_user_interface.h"

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

using namespace std::chrono_literals;

class PalettePresentationHidingTest : public AppCoreTest {
protected:
    void SetUp() override {
        AppCoreTest::SetUp();
        launch();
        // The start settles on the displays; the confirmation makes the first-launch palette.
        clock.advance(DisplayChangeWatcher::kConfirmationInterval, executor);
        ASSERT_EQ(controller().store().palettes().size(), 1u);
        instance = {controller().store().palettes().front().id,
                    components().displayDirectory->attachedDisplays().front().id()};
        ASSERT_NE(window(), nullptr) << "the first-launch palette has its window";
    }

    PaletteWindowController* window() { return components().coordinator->controller(instance); }

    void clickTheStatusItem(std::uint64_t modifiers) {
        ASSERT_TRUE(world->ui().clickStatusItem(0, {platform::StatusItemClick::Button::left, modifiers}));
        executor.runUntilIdle();
        // Past every fade, slide and frame animation.
        clock.advance(2s, executor);
    }

    enum class Seen { shown, concealedAtItsEdge, withdrawn };

    // As the user sees it: shown (ordered in, opaque, revealed, counted as visible), concealed by
    // auto-hide (its ghost window waiting at the edge) or withdrawn (ordered out).
    void expectSeen(Seen seen) {
        PaletteWindowController* shownWindow = window();
        ASSERT_NE(shownWindow, nullptr);
        const platform::OwnWindow& panel = shownWindow->panel().window();
        const bool shown = seen == Seen::shown;
        EXPECT_EQ(panel.isVisible(), seen != Seen::withdrawn);
        EXPECT_EQ(shownWindow->isRevealed(), shown);
        EXPECT_EQ(shownWindow->model()->isVisibleForTooltips(), shown);
        EXPECT_EQ(shownWindow->isConcealed(), !shown);
        if (seen != Seen::withdrawn) {
            EXPECT_EQ(panel.alphaValue(), shown ? 1 : 0);
            EXPECT_EQ(panel.ignoresMouseEvents(), !shown);
        }
        EXPECT_EQ(shownWindow->ghostWindow() && shownWindow->ghostWindow()->isVisible(),
                  seen == Seen::concealedAtItsEdge);
    }

    PaletteInstanceID instance;
};

// An Option-click hides every palette and a second one shows them; Option-Shift-click auto-hides
// them (a palette being edited stays pinned in view) and a second one shows them as before.
TEST_F(PalettePresentationHidingTest, PalettesHiddenOrAutoHiddenWithTheStatusItemComeBackWithASecondClick) {
    using platform::ModifierFlags;
    struct Case {
        const char* name;
        std::uint64_t modifiers;
        PalettePresentationMode mode;
        bool edited;
        Seen meanwhile;
    };
    const Case cases[] = {
        {"hidden in edit mode, as the first launch shows it", ModifierFlags::option, PalettePresentationMode::hidden,
         true, Seen::withdrawn},
        {"auto-hidden in edit mode", ModifierFlags::option | ModifierFlags::shift, PalettePresentationMode::autoHidden,
         true, Seen::shown},
        {"hidden out of edit mode", ModifierFlags::option, PalettePresentationMode::hidden, false, Seen::withdrawn},
        {"auto-hidden out of edit mode", ModifierFlags::option | ModifierFlags::shift,
         PalettePresentationMode::autoHidden, false, Seen::concealedAtItsEdge},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        if (window()->model()->isEditing() != test.edited) {
            window()->model()->setEditingMode(test.edited ? std::optional(EditingMode::plain()) : std::nullopt);
            clock.advance(2s, executor);
        }
        ASSERT_EQ(window()->model()->isEditing(), test.edited);
        ASSERT_NO_FATAL_FAILURE(expectSeen(Seen::shown));

        ASSERT_NO_FATAL_FAILURE(clickTheStatusItem(test.modifiers));
        ASSERT_EQ(components().palettePresentation->mode(), test.mode);
        EXPECT_NO_FATAL_FAILURE(expectSeen(test.meanwhile));

        ASSERT_NO_FATAL_FAILURE(clickTheStatusItem(test.modifiers));
        ASSERT_EQ(components().palettePresentation->mode(), PalettePresentationMode::normal);
        EXPECT_EQ(window()->model()->isEditing(), test.edited) << "hiding leaves the edit mode alone";
        ASSERT_NO_FATAL_FAILURE(expectSeen(Seen::shown));
    }
}

} // namespace
} // namespace zelmar::app
