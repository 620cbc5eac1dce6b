#pragma once

// The palettes editor opened through the composition on one tab of one stored palette, for tests
// of the tabs' rows: the palette is stored, the editor of the world's display shows it, and the
// test finds the tab's widget in the (headless) editor window.

#include "support/app/app_core_fixture.h"
#include "support/qt/find_widget.h"
#include "support/qt/qt_application.h"

#include "app/core/identity/application_description.h"
#include "central/zelmar_model.h"
#include "editor/windows/headless_editor_window.h"
#include "palette_model/palette_model.h"
#include "platform/sim/windows/world_windows.h"

#include <QAction>
#include <QCoreApplication>

#include <algorithm>
#include <string_view>

namespace zelmar::app {

class EditorTabTest : public AppCoreTest {
protected:
    void SetUp() override {
        AppCoreTest::SetUp();
        test_support::qtApplication();
        launch();
        record = settleOnTheWorldsDisplays().id();
    }

    void TearDown() override {
        closeEditors();
        AppCoreTest::TearDown();
    }

    template <typename Tab> Tab* openTab(PaletteConfiguration configuration, editor::PalettesEditorTab tab) {
        palette = std::move(configuration);
        controller().store().setPalettes({palette});
        executor.runUntilIdle();
        components().editor.editorWindows->showEditors(editor::PalettesEditorPresentation::selectedDisplays, palette.id,
                                                       record);
        components().editor.editorWindows->tabSelection(record)->setTab(tab);
        executor.runUntilIdle();
        editor::HeadlessEditorWindow* window = editorWindow();
        return window && window->content() ? test_support::findWidget<Tab>(window->content()) : nullptr;
    }

    editor::HeadlessEditorWindow* editorWindow() {
        return dynamic_cast<editor::HeadlessEditorWindow*>(components().editor.editorWindows->window(record));
    }
    void closeEditors() {
        components().editor.editorWindows->closeAllEditors();
        executor.runUntilIdle();
    }
    std::shared_ptr<PaletteModel> model() { return components().central.zelmarModel->paletteModel(palette.id, record); }
    PaletteConfiguration stored() { return controller().store().palette(palette.id).value(); }
    // The stored palette as this display resolves it: values the palette varies by display (a new
    // palette varies its position, anchor and size) live in the display's own entry.
    PaletteConfiguration storedOnDisplay() { return stored().resolvedForDisplay(record); }
    void settle() {
        executor.runUntilIdle();
        QCoreApplication::processEvents();
    }

    // Runs the "Help" item of the context menu `widget` shows (its own, or its row's) and answers
    // whether the help page at `anchor` opened.
    bool opensHelp(QWidget* widget, std::string_view anchor) {
        const auto helpWindows = [this, url = helpPageURL(anchor)] {
            const std::vector<platform::sim::SimWindow> windows = world->windows().list();
            return std::count_if(windows.begin(), windows.end(),
                                 [&](const platform::sim::SimWindow& shown) { return shown.title == url; });
        };
        const auto before = helpWindows();
        for (QWidget* holder = widget; holder; holder = holder->parentWidget()) {
            const QList<QAction*> actions = holder->actions();
            const auto help = std::find_if(actions.begin(), actions.end(),
                                           [](const QAction* action) { return action->text() == "Help"; });
            if (help != actions.end()) {
                (*help)->trigger();
                settle();
                return helpWindows() > before;
            }
        }
        return false;
    }

    Uuid record;
    PaletteConfiguration palette;
};

} // namespace zelmar::app
