#pragma once

// The first-launch palette of the application core on a simulated Mac, and what the user sees of
// its window: shown, concealed by auto-hide at its edge, or withdrawn from the screen.

#include "support/app/app_core_fixture.h"

#include "central/zelmar_model.h"
#include "display/display_change_watcher.h"
#include "palette/coordination/coordinator/palette_window_coordinator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace zelmar::app {

class PalettePresenceTest : public AppCoreTest {
public:
    enum class Seen { shown, concealedAtItsEdge, withdrawn };

protected:
    void SetUp() override {
        AppCoreTest::SetUp();
        launch();
        // The start settles on the displays; the confirmation makes the first-launch palette.
        clock.advance(DisplayChangeWatcher::kConfirmationInterval, executor);
        ASSERT_EQ(controller().store().palettes().size(), 1u);
        instance = {controller().store().palettes().front().id,
                    components().store.displayDirectory->attachedDisplays().front().id()};
        ASSERT_NE(window(), nullptr) << "the first-launch palette has its window";
    }

    PaletteWindowController* window() { return components().paletteWindows.coordinator->controller(instance); }

    // Past every fade, slide and frame animation.
    void settle() {
        executor.runUntilIdle();
        clock.advance(std::chrono::seconds(2), executor);
    }

    // Through the store, as the palette's settings change it.
    void changeThePalette(const std::function<void(PaletteConfiguration&)>& change) {
        std::optional<PaletteConfiguration> palette = controller().store().palette(instance.paletteID);
        ASSERT_TRUE(palette);
        change(*palette);
        controller().store().updatePalette(*palette);
        settle();
    }

    // Into edit mode as the palette's "Edit" commands ask the central model; out of it as the
    // central model ends it when another palette on the display is edited.
    void setEditing(bool edited) {
        if (window()->model()->isEditing() != edited) {
            if (edited) {
                components().central.zelmarModel->beginEditingPalette(*window()->model());
            } else {
                window()->model()->setEditingMode(std::nullopt);
            }
            settle();
        }
        ASSERT_EQ(window()->model()->isEditing(), edited);
    }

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

} // namespace zelmar::app
