// The program on a real X server under a window manager (openbox; see tests/CMakeLists.txt), which
// frames the editor and settings windows with a title bar once they map: the editor still opens
// beside its palette with its decorated frame inside the screen's usable area, below the menu bar,
// and the window manager's framing counts as neither a move nor a resize by the user; the settings
// window opens below the menu bar too, and stays in front of the editor while a setting it changes
// moves the palettes; the open panel that "Import Templates…" shows stands above
// the templates sheet. Skipped where no window manager runs.

#include "support/app/editor_program_xvfb_fixture.h"

#include "app/core/windows/scene_windows.h"
#include "editor/sections/general/palette_template_controls.h"
#include "editor/templates/manage_palette_templates_sheet.h"
#include "editor/widgets/switch_toggle.h"
#include "platform/sim/desktop_scene.h"
#include "settings/window/general_settings_tab.h"
#include "settings/window/settings_view.h"

#include <QApplication>
#include <QFileDialog>
#include <QMenu>

#include <algorithm>

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

class PalettesEditorWindowManagerXvfbTest : public EditorProgramXvfbTest {
protected:
    void SetUp() override {
        EditorProgramXvfbTest::SetUp();
        if (!IsSkipped() && !pointer->windowManagerRuns()) {
            GTEST_SKIP() << "no window manager runs on this X server";
        }
    }

    // The screen's usable area in X's screen coordinates: below the menu bar, above the Dock.
    QRect usableArea() const {
        const std::vector<platform::ScreenInfo> screens = program->appHost()->host().screens->screens();
        return screens.empty() ? QRect() : platform::qt::qtRectFromAppKit(screens.front().visibleFrame);
    }

    // Whether the window manager drew a title bar above `window`.
    static bool isFramed(const QWidget& window) { return window.frameGeometry().top() < window.geometry().top(); }
};

TEST_F(PalettesEditorWindowManagerXvfbTest, TheEditorOpensBesideItsPaletteWithItsTitleBarBelowTheMenuBar) {
    ASSERT_NO_FATAL_FAILURE(showPaletteAtRest(seededPalette.items.size()));
    editor::PalettesEditorWindowsController& editors = *components().editor.editorWindows;
    editors.showEditors(editor::PalettesEditorPresentation::selectedDisplays, seededPalette.id, seededRecord.id);
    ASSERT_TRUE(runUntil([&] { return editorWidget() && editorWidget()->isVisible() && isFramed(*editorWidget()); }))
        << "the window manager does not frame the editor";
    editor::EditorWindowPort& port = *editors.window(seededRecord.id);
    const QRect usable = usableArea();
    ASSERT_FALSE(usable.isEmpty());
    // Framing resizes the window within its frame; a resize the user made would open a live resize,
    // which lasts at least a quarter of a second: every turn looks.
    bool resizedByTheUser = false;
    const auto placed = [&] {
        resizedByTheUser = resizedByTheUser || port.isInLiveResize();
        return usable.contains(editorWidget()->frameGeometry());
    };
    EXPECT_TRUE(runUntil(placed)) << "the editor's frame " << editorWidget()->frameGeometry().top() << "–"
                                  << editorWidget()->frameGeometry().bottom() << " leaves the usable area "
                                  << usable.top() << "–" << usable.bottom();
    EXPECT_FALSE(resizedByTheUser) << "the window manager's framing counts as the user's resize";
    // The program knows the frame the window manager shows, title bar and all.
    const QRect decorated = editorWidget()->frameGeometry();
    const QRect known = platform::qt::qtRectFromAppKit(port.frame());
    EXPECT_EQ(known.top(), decorated.top());
    EXPECT_EQ(known.bottom(), decorated.bottom());
    const std::vector<Rect> palettes = components().paletteWindows.coordinator->paletteExclusionFrames(seededRecord.id);
    ASSERT_FALSE(palettes.empty());
    for (const Rect& palette : palettes) {
        EXPECT_FALSE(platform::qt::qtRectFromAppKit(palette).intersects(decorated)) << "the editor covers its palette";
    }
    test_support::grabSettledScreen("palettes_editor_under_a_window_manager.png");
}

TEST_F(PalettesEditorWindowManagerXvfbTest, TheSettingsWindowOpensBelowTheMenuBarAndItsMenus) {
    ASSERT_NO_FATAL_FAILURE(showPaletteAtRest(seededPalette.items.size()));
    const platform::sim::DesktopDisplay display =
        platform::sim::desktopScene(program->appHost()->world()).displays.front();
    ASSERT_FALSE(display.statusItems.empty()) << "no menu-bar item";
    const Rect item = display.statusItems.front().frame;
    movePointerTo(Point(item.midX(), item.midY()));
    ASSERT_TRUE(chooseFromContextMenu(QString::fromUtf8("Settings\u2026"), 1)) << "the menu-bar item shows no menu";
    const SceneWindows& scenes = *program->sceneWindows();
    ASSERT_TRUE(runUntil([&] {
        return scenes.settingsWindow() && scenes.settingsWindow()->isVisible() && isFramed(*scenes.settingsWindow());
    })) << "no framed settings window";
    // Its tabs lay out after it shows, and the window takes their size.
    ASSERT_TRUE(runUntilHeld([] { return true; }, [&] { return scenes.settingsWindow()->frameGeometry(); }));
    const QRect bar = platform::qt::qtRectFromAppKit(display.menuBar);
    EXPECT_GT(scenes.settingsWindow()->frameGeometry().top(), bar.bottom())
        << "the settings window covers the menu bar";

    // The menu-bar item's menu opens over the settings window, which stays where it was.
    const QRect settingsFrame = scenes.settingsWindow()->frameGeometry();
    movePointerTo(Point(item.midX(), item.midY()));
    bool menuOnTop = false;
    ASSERT_TRUE(withContextMenu(
        [&](QMenu& menu) {
            // The server says which window a press in the menu's middle would reach.
            const QPoint inside = menu.mapToGlobal(menu.rect().center());
            pointer->moveTo(inside.x(), inside.y());
            const std::optional<test_support::XTestPointer::Frame> shown = pointer->frameOf(menu.winId());
            menuOnTop = shown && pointer->position().topLevel == shown->topLevel;
            menu.close();
        },
        1))
        << "the menu-bar item shows no menu";
    EXPECT_TRUE(menuOnTop) << "the menu lies under another window";
    EXPECT_EQ(scenes.settingsWindow()->frameGeometry(), settingsFrame);
}

// Working in the settings window laid over the editor: hiding the macOS Dock moves the palettes,
// and the settings window stays in front of the editor, where the user's next press goes.
TEST_F(PalettesEditorWindowManagerXvfbTest, ASettingChangedOverTheEditorLeavesTheSettingsWindowInFront) {
    ASSERT_NO_FATAL_FAILURE(showPaletteAtRest(seededPalette.items.size()));
    components().editor.editorWindows->showEditors(editor::PalettesEditorPresentation::selectedDisplays,
                                                   seededPalette.id, seededRecord.id);
    ASSERT_TRUE(runUntil([&] { return editorWidget() && editorWidget()->isVisible() && isFramed(*editorWidget()); }))
        << "no framed editor window";
    program->delegate()->presentSettings(SettingsTab::general);
    const SceneWindows& scenes = *program->sceneWindows();
    ASSERT_TRUE(runUntil([&] {
        return scenes.settingsView() && scenes.settingsWindow()->isVisible() && isFramed(*scenes.settingsWindow());
    })) << "no framed settings window";
    QWidget& settings = *scenes.settingsWindow();
    const QPoint over = editorWidget()->frameGeometry().topLeft();
    settings.move(over);
    ASSERT_TRUE(runUntil([&] { return settings.frameGeometry().topLeft() == over; })) << "the window does not move";

    editor::SwitchToggle& hide = *scenes.settingsView()->general().hideDockSwitch();
    ASSERT_FALSE(hide.isChecked());
    clickWidget(hide);
    ASSERT_TRUE(runUntil([&] { return program->delegate()->controller()->store().global().hideMacOSDock; }))
        << "the switch does not hide the Dock";
    settle();
    const QPoint middle = hide.mapToGlobal(hide.rect().center());
    pointer->moveTo(middle.x(), middle.y());
    EXPECT_TRUE(runUntil([&] { return pressReaches(hide); })) << "the editor came in front of the settings window";
}

// With no template yet, "Import Templates…" opens the templates sheet straight into the open
// panel: the window manager stacks the panel above the sheet, where a press reaches it.
TEST_F(PalettesEditorWindowManagerXvfbTest, ImportTemplatesShowsItsOpenPanelAboveTheTemplatesSheet) {
    ASSERT_NO_FATAL_FAILURE(showPaletteAtRest(seededPalette.items.size()));
    components().editor.editorWindows->showEditors(editor::PalettesEditorPresentation::selectedDisplays,
                                                   seededPalette.id, seededRecord.id);
    ASSERT_TRUE(runUntil([&] { return editorWidget() && editorWidget()->isVisible(); })) << "no editor window";
    ASSERT_NO_FATAL_FAILURE(chooseTab("general"));
    editor::PaletteTemplatesButton* import = nullptr;
    ASSERT_TRUE(runUntil([&] {
        import = inEditor<editor::PaletteTemplatesButton>();
        return import && import->isVisible();
    })) << "no templates button";
    ASSERT_EQ(import->text(), QString::fromUtf8("Import Templates\u2026"));
    clickWidget(*import);

    const auto shown = [](auto* kind) {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = dynamic_cast<decltype(kind)>(widget); found && found->isVisible()) {
                return found;
            }
        }
        return static_cast<decltype(kind)>(nullptr);
    };
    QFileDialog* panel = nullptr;
    ASSERT_TRUE(runUntil([&] {
        panel = shown(static_cast<QFileDialog*>(nullptr));
        return panel && shown(static_cast<editor::ManagePaletteTemplatesSheet*>(nullptr));
    })) << "no open panel with the templates sheet";
    // The window manager places the panel after it shows: the pointer follows it to its middle.
    EXPECT_TRUE(runUntil([&] {
        if (!pressReaches(*panel)) {
            const QPoint middle = panel->mapToGlobal(panel->rect().center());
            pointer->moveTo(middle.x(), middle.y());
        }
        return pressReaches(*panel);
    })) << "the open panel lies beneath the sheet";
    panel->reject();
}

// A palette of the running applications under the editor's column, and a user who made the editor
// shorter by dragging the bottom edge of its frame: launching an application grows the palette by a
// tile, and the editor keeps the height the user gave it, clear of the palette.
class PalettesEditorBesideRunningApplicationsXvfbTest : public PalettesEditorWindowManagerXvfbTest {
protected:
    PalettesEditorBesideRunningApplicationsXvfbTest() {
        seededApplications = {};
        includesRunningApplications = true;
        seededAnchor = PaletteAnchor::center;
    }
};

TEST_F(PalettesEditorBesideRunningApplicationsXvfbTest, TheEditorKeepsTheHeightTheUserGaveItAsAnApplicationLaunches) {
    ASSERT_NO_FATAL_FAILURE(showPalette());
    editor::PalettesEditorWindowsController& editors = *components().editor.editorWindows;
    editors.showEditors(editor::PalettesEditorPresentation::selectedDisplays, seededPalette.id, seededRecord.id);
    ASSERT_TRUE(runUntil([&] { return editorWidget() && editorWidget()->isVisible() && isFramed(*editorWidget()); }))
        << "the window manager does not frame the editor";
    editor::EditorWindowPort& port = *editors.window(seededRecord.id);
    const auto frame = [&] { return editorWidget()->frameGeometry(); };
    ASSERT_TRUE(runUntilHeld([&] { return window->doneButton().visibleFrame().has_value(); }, frame))
        << "the editor does not come to rest beside the edited palette";

    // The pointer drags the bottom edge of the window manager's frame 300 pixels up; the button is
    // let go once the window manager has followed.
    const QRect before = frame();
    const int x = before.center().x();
    pointer->moveTo(x, before.bottom() - 1);
    settle();
    pointer->press();
    for (int step = 1; step <= 15; ++step) {
        pointer->moveTo(x, before.bottom() - 1 - step * 20);
        runProgramUntil(
            clock, [] { return false; }, 20ms, 2);
    }
    const bool followed = runUntil([&] { return frame().height() < before.height() - 200; });
    pointer->release();
    ASSERT_TRUE(followed) << "the window manager does not resize the editor by the bottom edge of its frame";
    ASSERT_TRUE(runUntilHeld([&] { return !port.isInLiveResize(); }, frame)) << "the resize does not end";
    const double shortened = port.frame().height();

    // The user launches an application that the palette shows.
    const std::size_t tiles = window->model()->displayedPresentationItems().size();
    ASSERT_TRUE(program->appHost()->world().apps().launch("com.example.Photos").has_value());
    ASSERT_TRUE(runUntilStill([&] {
        return window->model()->displayedPresentationItems().size() == tiles + 1 && !root->isAnimating();
    })) << "the palette does not show the launched application";
    EXPECT_TRUE(runUntilHeld([] { return true; }, frame));
    EXPECT_EQ(port.frame().height(), shortened) << "the editor lost the height the user gave it";
    const std::vector<Rect> palettes = components().paletteWindows.coordinator->paletteExclusionFrames(seededRecord.id);
    ASSERT_FALSE(palettes.empty());
    for (const Rect& palette : palettes) {
        EXPECT_FALSE(platform::qt::qtRectFromAppKit(palette).intersects(frame())) << "the editor covers its palette";
    }
    test_support::grabSettledScreen("palettes_editor_keeps_the_users_height.png");
}

} // namespace
} // namespace zelmar::app
