// The program on a real X server (Xvfb), with or without a window manager (ctest runs it in the
// three ways a user does: bare, under openbox, under openbox with xcompmgr). Every window of the
// program closes with the Close command typed on the X keyboard (Control-W or Super-W: Command-W) as
// its close button would close it: Settings, About, the palettes editor, a template import window,
// the file-move conflict and issue windows, the Accessibility permission window, an alert of one
// button (the update alert's form) and the quit question. After each the keyboard stays with the
// program, so that Control-Q right after a window closed still asks whether to quit. The sheets and
// popovers close with Escape, as their Cancel would close them. The application menu's other key
// equivalents show Settings and the palettes editor. Skipped on the offscreen platform.

#include "support/app/editor_program_xvfb_fixture.h"
#include "support/app/permission_windows.h"
#include "support/editor/template_import_windows.h"
#include "support/sim/sim_services_fixture.h"

#include "app/core/windows/scene_windows.h"
#include "editor/templates/import/palette_template_import_view.h"
#include "editor/templates/manage_palette_templates_sheet.h"
#include "editor/templates/palette_template_export_view.h"
#include "editor/templates/palette_template_name_sheet.h"
#include "editor/templates/palettes_editor_templates.h"
#include "editor/view/palette_management_bar.h"
#include "editor/view/palette_preset_popover.h"
#include "editor/view/palettes_editor_view.h"
#include "items/file_operations/moves/file_move_conflict_presenter.h"
#include "platform/qt/windows/keyboard_hand_off.h"
#include "platform/sim/system/permissions/world_permissions.h"
#include "platform/ui/alerts.h"
#include "settings/minimized/zelmar_vek_minimized_windows_enable_coordinator.h"
#include "settings/permissions/permissions_view.h"
#include "settings/window/general_settings_tab.h"

#include "foundation/async/spawn.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <fstream>
#include <functional>

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

constexpr const char* kQuitQuestion = "Are you sure you want to Quit Zelmar Vek?";

class WindowKeysXvfbTest : public EditorProgramXvfbTest {
protected:
    void SetUp() override {
        // As users run it: bare, on the virtual screen of `make run` with the simulated desktop; under
        // a window manager, on a display of their own, without it.
        if (const auto probe = test_support::XTestPointer::open(); probe && probe->windowManagerRuns()) {
            // Restored with the rest of the program's environment when the test ends.
            ::unsetenv("ZELMAR_SIM_DESKTOP");
        }
        EditorProgramXvfbTest::SetUp();
        // Where the pointer rests while keys are typed: over none of the program's windows (the
        // simulated desktop aside), so that a key reaches them only through the window that has the
        // keyboard.
        if (!IsSkipped() && !HasFatalFailure()) {
            pointer->moveTo(1400, 300);
        }
    }

    // The shown top-level window titled `title`; none while none shows.
    static QWidget* shownWindowTitled(const QString& title) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && window->windowTitle() == title) {
                return window;
            }
        }
        return nullptr;
    }

    // The shown message box that asks `text`; none while none shows.
    static QMessageBox* shownBoxAsking(const QString& text) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(window);
            if (box && box->isVisible() && box->text() == text) {
                return box;
            }
        }
        return nullptr;
    }

    // Types `press` once the window `find` names holds the keyboard (the server told Qt so). The look
    // runs on a timer, so that it also types into a window that runs its own modal loop.
    struct TypeWhenKey {
        QTimer look;
        bool typed = false;
    };
    std::unique_ptr<TypeWhenKey> typeWhenKey(std::function<QWidget*()> find, std::function<void()> press) {
        auto state = std::make_unique<TypeWhenKey>();
        state->look.setInterval(20);
        QObject::connect(&state->look, &QTimer::timeout, [this, state = state.get(), find, press] {
            QWidget* window = find();
            if (state->typed || !window || !window->isActiveWindow()) {
                return;
            }
            state->typed = true;
            press();
        });
        state->look.start();
        return state;
    }

    // Waits until the X server gives the keyboard to a window of the program and keeps it there for
    // five turns (a window manager may move it once more after a window closed).
    bool keyboardStaysWithTheProgram() {
        return runUntilHeld([] { return platform::qt::KeyboardHandOff::programHasTheKeyboard(); },
                            [] { return platform::qt::KeyboardHandOff::programHasTheKeyboard(); });
    }

    struct WindowCase {
        const char* name;
        std::function<void()> open;
        std::function<QWidget*()> window;
        std::function<void()> press;
        // Whether the window closed as its own rules close it.
        std::function<bool()> closed;
    };

    void closeEachWithTheKeyboard(const std::vector<WindowCase>& cases) {
        for (const WindowCase& each : cases) {
            SCOPED_TRACE(each.name);
            const std::unique_ptr<TypeWhenKey> typing = typeWhenKey(each.window, each.press);
            // Posted: an alert runs its own loop, in which the look types.
            QTimer::singleShot(0, &typing->look, each.open);
            ASSERT_TRUE(runUntil([&] { return typing->typed; })) << "the window never takes the keyboard";
            ASSERT_TRUE(runUntil(each.closed)) << "the Close command leaves the window open";
            EXPECT_TRUE(keyboardStaysWithTheProgram()) << "no window of the program has the keyboard";
        }
    }

    void controlW() { pointer->pressChord({"Control_L", "w"}); }
    void superW() { pointer->pressChord({"Super_L", "w"}); }
};

TEST_F(WindowKeysXvfbTest, EveryWindowClosesWithTheCloseCommandAndTheKeyboardStaysWithTheProgram) {
    ASSERT_NO_FATAL_FAILURE(showPaletteAtRest(seededPalette.items.size()));
    const SceneWindows& scenes = *program->sceneWindows();
    const std::filesystem::path notes = folder.path() / "Notes.zelmarvekpalettes";
    std::ofstream(notes) << "These are notes, not palette templates.\n";
    FileMoveConflictPresenter& presenter = *components().items.conflictPresenter;
    const auto conflict = std::make_shared<std::optional<FileMoveConflictResolution>>();
    const auto permission = std::make_shared<std::optional<Expected<void, Error>>>();
    program->appHost()->world().permissions().setGranted(platform::sim::Permission::accessibility, false);
    std::optional<platform::ModalResponse> alertResponse;

    closeEachWithTheKeyboard({
        {"Settings", [&] { program->delegate()->presentSettings(); }, [&] { return scenes.settingsWindow(); },
         [&] { controlW(); }, [&] { return !scenes.settingsWindow()->isVisible(); }},
        {"About", [&] { program->delegate()->presentAbout(); }, [&] { return scenes.aboutWindow(); }, [&] { superW(); },
         [&] { return !scenes.aboutWindow()->isVisible(); }},
        {"the palettes editor",
         [&] { components().editor.editorWindows->showEditors(editor::PalettesEditorPresentation::allDisplays); },
         [&] { return editorWidget(); }, [&] { controlW(); },
         [&] { return editorWidget() == nullptr && !window->model()->isEditing(); }},
        {"a template import window", [&] { program->delegate()->openURLs({Url::fileURL(notes.string())}); },
         [&]() -> QWidget* {
             editor::PaletteTemplateImportView* view = test_support::shownImportView(notes.filename().string());
             return view && view->model().errorMessage() ? view->window() : nullptr;
         },
         [&] { superW(); }, [&] { return program->delegate()->openImportWindowCount() == 0; }},
        {"the file-move conflict window",
         [&] {
             spawn(executor, testing::captureResult(presenter.resolve({Url::fileURL((folder.path() / "a").string()),
                                                                       Url::fileURL((folder.path() / "b").string()), 1,
                                                                       std::nullopt, std::nullopt}),
                                                    conflict));
         },
         [&] { return shownWindowTitled("File Conflict"); }, [&] { controlW(); },
         [&] {
             return conflict->has_value() && (*conflict)->choice == FileMoveConflictChoice::stop &&
                    !presenter.hasOpenWindows();
         }},
        {"the file-move issue window",
         [&] {
             presenter.presentIssues({FileTransferIssue{Uuid::random(), FileTransferIssue::Kind::direct,
                                                        Url::fileURL((folder.path() / "b").string()), std::nullopt,
                                                        std::nullopt, false, "The item could not be moved.", ""}});
         },
         [&] { return shownWindowTitled("File Transfer Needs Attention"); }, [&] { superW(); },
         [&] { return presenter.issueWindowCount() == 0; }},
        {"the Accessibility permission window",
         [&] {
             spawn(executor,
                   testing::captureResult(ZelmarVekAccessibilityPermissionCoordinator::authorize(
                                              components().accessibilityPermission->coordinator,
                                              ZelmarVekAccessibilityPermissionPurpose::unminimizeAllWindows("Mail")),
                                          permission));
         },
         [&]() -> QWidget* {
             ZelmarVekAccessibilityPermissionWindowController* shown = test_support::frontPermissionWindow();
             auto* panel = shown ? dynamic_cast<platform::qt::Panel*>(&shown->window()) : nullptr;
             return panel ? &panel->widget() : nullptr;
         },
         [&] { controlW(); },
         [&] { return permission->has_value() && !**permission && !test_support::frontPermissionWindow(); }},
        {"an alert of one button",
         [&] {
             platform::Alert alert;
             alert.style = platform::AlertStyle::informational;
             alert.messageText = "Zelmar Vek 2.0 is available";
             alertResponse = program->appHost()->host().alerts->runModal(alert);
         },
         [&] { return shownBoxAsking("Zelmar Vek 2.0 is available"); }, [&] { superW(); },
         [&] { return alertResponse == platform::kAlertFirstButtonReturn; }},
        {"the quit question",
         [&] {
             pointer->pressChord({"Control_L", "q"});
         },
         [&] { return shownBoxAsking(kQuitQuestion); }, [&] { controlW(); },
         [&] { return !shownBoxAsking(kQuitQuestion) && QApplication::activeModalWidget() == nullptr; }},
    });
    EXPECT_FALSE(program->delegate()->isTerminating()) << "closing the quit question quit";
    EXPECT_TRUE(window->panel().window().isVisible());
}

// Escape closes each sheet and popover of the editor and of Settings without doing what it offers;
// the Close command closes a sheet alone, as its Cancel would, and leaves the window beneath open.
TEST_F(WindowKeysXvfbTest, SheetsAndPopoversCloseWithEscapeAndDoNothing) {
    ASSERT_NO_FATAL_FAILURE(showPaletteAtRest(seededPalette.items.size()));
    components().editor.editorWindows->showEditors(editor::PalettesEditorPresentation::selectedDisplays,
                                                   seededPalette.id, seededRecord.id);
    editor::PalettesEditorView* view = nullptr;
    ASSERT_TRUE(runUntil([&] {
        view = inEditor<editor::PalettesEditorView>();
        return view && view->templateFlows() && editorWidget()->isActiveWindow();
    })) << "no editor window takes the keyboard";
    editor::PalettesEditorTemplates& flows = *view->templateFlows();
    const std::size_t palettes = components().store.store->palettes().size();
    const auto nothingDone = [&] {
        return components().store.store->palettes().size() == palettes &&
               components().store.store->paletteTemplates().empty() && editorWidget() && editorWidget()->isVisible();
    };
    const auto escape = [&] { pointer->pressChord({"Escape"}); };
    const auto shownSavePanel = []() -> QWidget* {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<QFileDialog*>(widget) && widget->isVisible()) {
                return widget;
            }
        }
        return nullptr;
    };
    const auto popover = [&]() -> QWidget* {
        QWidget* shown = QApplication::activePopupWidget();
        return view->isPresentingPalettePresetPopover() && dynamic_cast<editor::PalettePresetPopover*>(shown) ? shown
                                                                                                              : nullptr;
    };
    const SceneWindows& scenes = *program->sceneWindows();
    settings::ZelmarVekMinimizedWindowsEnableCoordinator& permissions =
        *components().minimization.minimizedWindowsEnableCoordinator;
    const auto permissionsSheet = [&]() -> QWidget* {
        settings::SettingsView* settings = scenes.settingsView();
        return settings ? settings->general().permissionsRow()->sheet() : nullptr;
    };

    closeEachWithTheKeyboard({
        {"the palette preset popover", [&] { clickWidget(*view->managementBar()->newButton()); }, popover, escape,
         [&] { return !view->isPresentingPalettePresetPopover() && nothingDone(); }},
        {"the deletion dialog", [&] { clickWidget(*view->managementBar()->deleteButton()); },
         [&] { return view->deletionDialog(); }, escape, [&] { return !view->deletionDialog() && nothingDone(); }},
        {"the template name sheet", [&] { flows.requestSave(seededPalette); }, [&] { return flows.nameSheet(); },
         escape, [&] { return !flows.nameSheet() && nothingDone(); }},
        {"the templates sheet", [&] { flows.requestManagement(seededPalette, false); },
         [&] { return flows.managementSheet(); }, escape, [&] { return !flows.managementSheet() && nothingDone(); }},
        {"the template export view", [&] { flows.requestExportAll(seededRecord.id); },
         [&] { return flows.exportView(); }, escape,
         [&] { return !flows.exportView() && !flows.isExportInProgress() && nothingDone(); }},
        {"the save panel of an export", [&] { flows.requestExport(seededPalette); }, shownSavePanel, escape,
         [&] { return !shownSavePanel() && !flows.isExportInProgress() && nothingDone(); }},
        {"a sheet, with the Close command", [&] { flows.requestSave(seededPalette); },
         [&] { return flows.nameSheet(); }, [&] { controlW(); }, [&] { return !flows.nameSheet() && nothingDone(); }},
        {"the permissions sheet of Settings",
         [&] {
             program->delegate()->presentSettings(settings::SettingsTab::general);
             permissions.setShowsPermissionDetails(true);
         },
         permissionsSheet, escape,
         [&] {
             return !permissionsSheet() && !permissions.showsPermissionDetails() &&
                    scenes.settingsWindow()->isVisible();
         }},
    });
}

// The application menu's key equivalents reach the program in whichever of its windows has the
// keyboard: Command-, shows Settings and brings it forward, also from the palettes editor in front
// of it; Command-Shift-, (Shift and the comma key, which Qt names by the "<" it then types) opens
// the palettes editor.
TEST_F(WindowKeysXvfbTest, CommandCommaShowsSettingsAndCommandShiftCommaOpensThePalettesEditor) {
    ASSERT_NO_FATAL_FAILURE(showPaletteAtRest(seededPalette.items.size()));
    const SceneWindows& scenes = *program->sceneWindows();
    const auto settingsHasTheKeyboard = [&] {
        QWidget* settings = scenes.settingsWindow();
        return settings && settings->isVisible() && settings->isActiveWindow();
    };
    const auto typeInto = [&](const char* name, std::function<QWidget*()> window, std::function<void()> press) {
        SCOPED_TRACE(name);
        const std::unique_ptr<TypeWhenKey> typing = typeWhenKey(std::move(window), std::move(press));
        EXPECT_TRUE(runUntil([&] { return typing->typed; })) << "the window never takes the keyboard";
    };

    // The program is active when the user types: one of its windows has the keyboard.
    program->delegate()->presentAbout();
    typeInto(
        "About", [&] { return scenes.aboutWindow(); },
        [&] {
            pointer->pressChord({"Super_L", "comma"});
        });
    EXPECT_TRUE(runUntil(settingsHasTheKeyboard)) << "Command-, leaves Settings hidden or behind";

    typeInto(
        "Settings", [&] { return scenes.settingsWindow(); },
        [&] {
            pointer->pressChord({"Control_L", "Shift_L", "comma"});
        });
    EXPECT_TRUE(runUntil([&] { return editorWidget() && editorWidget()->isVisible() && window->model()->isEditing(); }))
        << "Command-Shift-, opens no palettes editor";

    typeInto(
        "the palettes editor", [&] { return editorWidget(); },
        [&] {
            pointer->pressChord({"Control_L", "comma"});
        });
    EXPECT_TRUE(runUntil(settingsHasTheKeyboard)) << "Command-, leaves Settings behind the editor";
    EXPECT_TRUE(editorWidget() && editorWidget()->isVisible());
}

// A key command typed right after a window closed by its own key (Return in a template import
// window that only offers "Close") reaches the program, which asks whether to quit.
TEST_F(WindowKeysXvfbTest, ControlQRightAfterAnImportWindowClosedAsksWhetherToQuit) {
    ASSERT_NO_FATAL_FAILURE(showPaletteAtRest(seededPalette.items.size()));
    const std::filesystem::path notes = folder.path() / "Notes.zelmarvekpalettes";
    std::ofstream(notes) << "These are notes, not palette templates.\n";
    const std::unique_ptr<TypeWhenKey> typing = typeWhenKey(
        [&]() -> QWidget* {
            editor::PaletteTemplateImportView* view = test_support::shownImportView(notes.filename().string());
            // Once the failure shows: then "Close" is the one button, and Return presses it.
            return view && view->cancelButton().text() == QStringLiteral("Close") && view->cancelButton().isDefault()
                       ? view->window()
                       : nullptr;
        },
        [&] { pointer->pressChord({"Return"}); });
    program->delegate()->openURLs({Url::fileURL(notes.string())});
    ASSERT_TRUE(runUntil([&] { return typing->typed; })) << "the import window never takes the keyboard";
    ASSERT_TRUE(runUntil([&] { return program->delegate()->openImportWindowCount() == 0; }))
        << "Return leaves the import window open";
    ASSERT_TRUE(keyboardStaysWithTheProgram()) << "no window of the program has the keyboard";

    const std::unique_ptr<TypeWhenKey> cancelling =
        typeWhenKey([] { return shownBoxAsking(kQuitQuestion); }, [&] { pointer->pressChord({"Escape"}); });
    pointer->pressChord({"Control_L", "q"});
    EXPECT_TRUE(runUntil([&] { return cancelling->typed; })) << "Control-Q after the window closed is lost";
    EXPECT_TRUE(runUntil([] { return QApplication::activeModalWidget() == nullptr; }))
        << "Escape leaves the question open";
    EXPECT_FALSE(program->delegate()->isTerminating());
}

} // namespace
} // namespace zelmar::app
