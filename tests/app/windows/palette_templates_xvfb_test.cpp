// The program on a real X server (Xvfb), the X pointer and keyboard as the user: the General tab's
// template button saves the palette as a template, the templates sheet exports it through the save
// panel into a file whose extension is hidden, and after quitting the settings file holds the
// template; started again with that file, the program's import window adds it, and the settings
// file holds it whole after the next quit. Skipped on the offscreen platform.

#include "support/app/editor_program_xvfb_fixture.h"
#include "support/editor/template_import_windows.h"
#include "support/items/palette_template_archive_fixture.h"

#include "editor/sections/general/general_tab.h"
#include "editor/sections/general/palette_template_controls.h"
#include "editor/templates/import/palette_template_selection_list.h"
#include "editor/templates/manage_palette_templates_sheet.h"
#include "editor/templates/palette_template_error_sheet.h"
#include "editor/templates/palette_template_export_view.h"
#include "editor/templates/palette_template_name_sheet.h"
#include "editor/templates/palettes_editor_templates.h"
#include "editor/view/palettes_editor_view.h"
#include "items/customization/templates/palette_template_document.h"
#include "platform/files/hidden_extension.h"
#include "platform/linux/linux_extended_attributes.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>

#include <fstream>

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

class PaletteTemplatesXvfbTest : public EditorProgramXvfbTest {
protected:
    editor::PalettesEditorTemplates* flows() {
        auto* view = inEditor<editor::PalettesEditorView>();
        return view ? view->templateFlows() : nullptr;
    }

    // Opens the seeded palette's editor on its General tab, chosen with the pointer, and finds the
    // template button there, scrolled into the window as the user would.
    void showTheTemplateButton(editor::PaletteTemplateActionButton*& button) {
        ASSERT_NO_FATAL_FAILURE(showPaletteAtRest(seededPalette.items.size()));
        components().editor.editorWindows->showEditors(editor::PalettesEditorPresentation::selectedDisplays,
                                                       seededPalette.id, seededRecord.id);
        ASSERT_TRUE(runUntil([&] { return editorWidget() && editorWidget()->isVisible(); })) << "no editor window";
        ASSERT_NO_FATAL_FAILURE(chooseTab("general"));
        ASSERT_TRUE(runUntil([&] {
            button = inEditor<editor::PaletteTemplateActionButton>();
            return button && button->isVisible();
        })) << "no template button";
        for (QWidget* holder = button->parentWidget(); holder; holder = holder->parentWidget()) {
            if (auto* scroll = qobject_cast<QScrollArea*>(holder)) {
                scroll->ensureWidgetVisible(button);
            }
        }
        ASSERT_TRUE(runUntil([&] {
            return editorWidget()->rect().contains(button->mapTo(editorWidget(), button->rect().center()));
        })) << "the template button lies outside the editor window";
    }

    // The save panel shown now; none while there is none.
    static QFileDialog* shownSavePanel() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) {
                return dialog;
            }
        }
        return nullptr;
    }

    static editor::PaletteTemplateErrorSheet* shownErrorSheet() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* shown = dynamic_cast<editor::PaletteTemplateErrorSheet*>(widget); shown && shown->isVisible()) {
                return shown;
            }
        }
        return nullptr;
    }

    // Saves into a folder that is gone by the time `panel` closes with Return, so the document
    // cannot be written; the error sheet that shows takes the keyboard and Return closes it.
    void failTheSaveAndCloseTheErrorSheetWithReturn(QFileDialog& panel, bool byThePointer = false) {
        const std::filesystem::path gone = folder.path() / "Gone";
        std::filesystem::create_directory(gone);
        panel.setDirectory(QString::fromStdString(gone.string()));
        auto* name = panel.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_TRUE(name);
        ASSERT_TRUE(runUntil([&] { return name->hasFocus(); })) << "the panel's name field takes no focus";
        std::filesystem::remove(gone);
        if (byThePointer) {
            auto* buttons = panel.findChild<QDialogButtonBox*>();
            ASSERT_TRUE(buttons);
            QPushButton* save = buttons->button(QDialogButtonBox::Save);
            ASSERT_TRUE(save);
            clickWidget(*save);
        } else {
            pointer->pressChord({"Return"});
        }
        editor::PaletteTemplateErrorSheet* error = nullptr;
        ASSERT_TRUE(runProgramUntil(
            clock, [&] { return (error = shownErrorSheet()) != nullptr; }, 20ms, 500))
            << "no error sheet";
        ASSERT_TRUE(runUntil([&] { return error->isActiveWindow(); })) << "the error sheet does not take the keyboard";
        pointer->pressChord({"Return"});
        ASSERT_TRUE(runUntil([&] { return !shownErrorSheet(); })) << "Return leaves the error sheet open";
    }

    // Saves the seeded palette as the template "Team", selects it in the templates sheet and
    // presses Export, up to the save panel it opens.
    void openTheSavePanelOfANewTemplate(editor::ManagePaletteTemplatesSheet*& sheet, QFileDialog*& panel) {
        editor::PaletteTemplateActionButton* save = nullptr;
        ASSERT_NO_FATAL_FAILURE(showTheTemplateButton(save));
        clickWidget(*save);
        ASSERT_TRUE(runUntil([&] { return flows()->nameSheet() && flows()->nameSheet()->isVisible(); }));
        ASSERT_TRUE(runUntil([&] { return flows()->nameSheet()->nameField().hasFocus(); }))
            << "the field takes no focus";
        pointer->pressChord({"Control_L", "a"});
        pointer->type("Team");
        pointer->pressChord({"Return"});
        ASSERT_TRUE(runUntil([&] { return components().store.store->paletteTemplates().size() == 1; }))
            << "the template was not saved";

        // Export it from the templates sheet, through the save panel.
        auto* manage = inEditor<editor::PaletteTemplatesButton>();
        ASSERT_TRUE(manage);
        ASSERT_TRUE(runUntil([&] { return manage->text() == QStringLiteral("Manage Templates…"); }));
        clickWidget(*manage);
        ASSERT_TRUE(runUntil([&] {
            sheet = flows()->managementSheet();
            return sheet && sheet->isVisible() && sheet->list().count() == 1;
        }));
        const QRect row = sheet->list().visualItemRect(sheet->list().item(0));
        clickWhenItHoldsStill(*sheet->list().viewport(), row.center());
        ASSERT_TRUE(runUntil([&] { return sheet->exportButton().isEnabled(); })) << "the row was not selected";
        clickWidget(sheet->exportButton());
        ASSERT_TRUE(runUntil([&] { return (panel = shownSavePanel()) != nullptr; })) << "no save panel";
    }
};

TEST_F(PaletteTemplatesXvfbTest, APaletteSavedAsATemplateIsExportedThroughTheSavePanelAndKept) {
    editor::ManagePaletteTemplatesSheet* sheet = nullptr;
    QFileDialog* panel = nullptr;
    ASSERT_NO_FATAL_FAILURE(openTheSavePanelOfANewTemplate(sheet, panel));
    const std::filesystem::path exported = folder.path() / "Team.zelmarvekpalettes";
    EXPECT_EQ(panel->directory().absolutePath().toStdString(), program->appHost()->world().homeDirectory().string())
        << "the save panel opens outside the simulated user's home";
    // The panel suggests the template's name; the user saves it in the test's folder.
    panel->setDirectory(QString::fromStdString(folder.path().string()));
    auto* name = panel->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_TRUE(name);
    EXPECT_TRUE(name->text().startsWith(QStringLiteral("Team"))) << name->text().toStdString();
    ASSERT_TRUE(runUntil([&] { return name->hasFocus(); })) << "the panel's name field takes no focus";
    pointer->pressChord({"Return"});
    ASSERT_TRUE(runProgramUntil(
        clock, [&] { return !sheet->isExporting(); }, 20ms, 500))
        << "the export did not end";
    std::string inFolder;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        inFolder += entry.path().filename().string() + " ";
    }
    ASSERT_TRUE(std::filesystem::is_regular_file(exported)) << inFolder;
    const platform::linux_host::LinuxExtendedAttributes attributes;
    EXPECT_TRUE(platform::hasHiddenExtension(attributes, exported)) << "the extension is not hidden";
    test_support::quitProgram(program);
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.path() / "config" / "zelmarvek" / "FilePanels.ini"))
        << "the panel's folder is not remembered among the program's preferences";
    const auto stored = test_support::readProgramSettingsFile(folder.path(), kProgramBundle);
    ASSERT_TRUE(stored.has_value()) << stored.error().debugDescription();
    ASSERT_EQ((*stored)->paletteTemplates().size(), 1u);
    const PaletteTemplate saved = (*stored)->paletteTemplates().front();
    EXPECT_EQ(saved.name, "Team") << "the saved template is not kept";

    // A new start with the exported file as its argument: the import window lists the template,
    // "Import" adds it, and after quitting the settings file holds it beside the saved one, whole.
    program = makeProgram();
    ASSERT_TRUE(program->start({Url::fileURL(exported.string())}).has_value());
    editor::PaletteTemplateImportView* import = nullptr;
    ASSERT_TRUE(runUntil([&] {
        import = test_support::shownImportView(exported.filename().string());
        return import && !import->model().isLoading() && import->importButton().isEnabled();
    })) << "no import window lists the document: "
        << program->delegate()->openImportWindowCount() << " open, "
        << (import ? (import->model().isLoading() ? "loading" : "loaded") : "none shown");
    ASSERT_EQ(import->list().checkBoxes().size(), 1u);
    EXPECT_EQ(import->list().checkBoxes()[0]->text(), QStringLiteral("Team"));
    // The window opened at start, under the program's other windows: the user brings it forward and
    // presses Import through the button itself, as the keyboard would (with no window manager, a
    // pointer click on a window raised this late can land on the one that was in front).
    import->window()->raise();
    import->window()->activateWindow();
    ASSERT_TRUE(runUntil([&] { return import->window()->isActiveWindow(); })) << "the import window is not active";
    import->importButton().click();
    ASSERT_TRUE(runUntil([&] { return program->delegate()->openImportWindowCount() == 0; }))
        << "the import does not end";
    ASSERT_EQ(components().store.store->paletteTemplates().size(), 2u);
    test_support::quitProgram(program);
    const auto restarted = test_support::readProgramSettingsFile(folder.path(), kProgramBundle);
    ASSERT_TRUE(restarted.has_value()) << restarted.error().debugDescription();
    const std::vector<PaletteTemplate>& kept = (*restarted)->paletteTemplates();
    ASSERT_EQ(kept.size(), 2u);
    const auto imported = std::ranges::find_if(kept, [&](const PaletteTemplate& each) { return each.id != saved.id; });
    ASSERT_NE(imported, kept.end());
    EXPECT_TRUE(imported->name.starts_with("Team")) << imported->name;
    // Imported items get identifiers of their own; their kinds and files are the saved ones.
    const auto itemsOf = [&](const PaletteTemplate& kept) {
        std::vector<std::pair<std::string, std::string>> items;
        for (const PaletteItem& item : kept.settings.decoded()->makeConfiguration("", seededRecord.id).items) {
            items.emplace_back(item.kind.rawValue, std::filesystem::path(item.path).filename().string());
        }
        return items;
    };
    EXPECT_EQ(itemsOf(*imported), itemsOf(saved)) << "the imported template lost items";
    EXPECT_EQ(itemsOf(saved).size(), seededPalette.items.size());
}

// An export that cannot be written shows the error sheet as the save panel closes, from the
// templates sheet and from the General tab's button with Option (one palette) and with
// Option-Shift (the export view): it takes the keyboard, and Return closes it.
// Started with a template document named on its command line, the program shows the document's
// import window on top: above the simulated desktop, which shows later, and above every other window
// of the program that it overlaps.
TEST_F(PaletteTemplatesXvfbTest, TheImportWindowOfADocumentNamedAtStartOpensOnTop) {
    test_support::quitProgram(program);
    PaletteTemplate team;
    team.id = Uuid::random();
    team.name = "Team";
    const auto encoded =
        PaletteTemplateFile::encodedData(PaletteTemplateArchive{1, {team}, {}}, testing::archive_values::codec());
    ASSERT_TRUE(encoded) << encoded.error().debugDescription();
    const std::filesystem::path document = folder.path() / "Team.zelmarvekpalettes";
    std::ofstream(document, std::ios::binary)
        .write(reinterpret_cast<const char*>(encoded->data()), static_cast<std::streamsize>(encoded->size()));

    program = makeProgram();
    ASSERT_TRUE(program->start({Url::fileURL(document.string())}).has_value());
    editor::PaletteTemplateImportView* import = nullptr;
    ASSERT_TRUE(runUntil([&] {
        import = test_support::shownImportView(document.filename().string());
        return import && !import->model().isLoading();
    })) << "no import window shows the document";
    QWidget& shown = *import->window();
    // Above every shown window that it overlaps, the desktop among them.
    const auto onTop = [&] {
        const QList<QWidget*> windows = QApplication::topLevelWidgets();
        return std::all_of(windows.begin(), windows.end(), [&](const QWidget* other) {
            return other == &shown || !other->isVisible() || other->windowType() == Qt::Popup ||
                   !other->frameGeometry().intersects(shown.frameGeometry()) || isStackedAbove(shown, *other);
        });
    };
    EXPECT_TRUE(runUntilHeld(onTop, onTop)) << "the import window opens under another window";
}

TEST_F(PaletteTemplatesXvfbTest, ReturnClosesTheErrorSheetOfAFailedExport) {
    editor::ManagePaletteTemplatesSheet* sheet = nullptr;
    QFileDialog* panel = nullptr;
    ASSERT_NO_FATAL_FAILURE(openTheSavePanelOfANewTemplate(sheet, panel));
    ASSERT_NO_FATAL_FAILURE(failTheSaveAndCloseTheErrorSheetWithReturn(*panel));
    EXPECT_FALSE(sheet->isExporting());
    sheet->reject();
    ASSERT_TRUE(runUntil([&] { return !flows()->managementSheet(); })) << "the templates sheet stays open";

    auto* button = inEditor<editor::PaletteTemplateActionButton>();
    ASSERT_TRUE(button);
    // Option held over the click exports the palette alone.
    // A click on the tab makes the editor the key window, where the keys go.
    ASSERT_NO_FATAL_FAILURE(chooseTab("general"));
    ASSERT_TRUE(runUntil([&] { return editorWidget()->isActiveWindow(); })) << "the editor is not the key window";
    pointer->pressKey("Alt_L");
    ASSERT_TRUE(runUntil([&] { return button->text() == QStringLiteral("Export As Template\u2026"); }))
        << "Option does not turn the button into " << button->text().toStdString();
    clickWidget(*button);
    pointer->releaseKey("Alt_L");
    ASSERT_TRUE(runUntil([&] { return (panel = shownSavePanel()) != nullptr; })) << "no save panel";
    ASSERT_NO_FATAL_FAILURE(failTheSaveAndCloseTheErrorSheetWithReturn(*panel));
    ASSERT_TRUE(runUntil([&] { return !flows()->isExportInProgress(); })) << "the export does not end";

    // Option-Shift opens the export view over every palette; its Export… goes through the panel.
    pointer->pressKey("Alt_L");
    pointer->pressKey("Shift_L");
    ASSERT_TRUE(runUntil([&] { return button->text() == QStringLiteral("Export All As Templates\u2026"); }))
        << "Option-Shift does not turn the button into " << button->text().toStdString();
    clickWidget(*button);
    pointer->releaseKey("Shift_L");
    pointer->releaseKey("Alt_L");
    editor::PaletteTemplateExportView* view = nullptr;
    ASSERT_TRUE(runUntil([&] {
        view = flows()->exportView();
        return view && view->isVisible() && view->exportButton().isEnabled();
    })) << "no export view";
    clickWidget(view->exportButton());
    ASSERT_TRUE(runUntil([&] { return (panel = shownSavePanel()) != nullptr; })) << "no save panel";
    ASSERT_NO_FATAL_FAILURE(failTheSaveAndCloseTheErrorSheetWithReturn(*panel, true));
    EXPECT_TRUE(flows()->exportView()) << "the failure closed the export view";
}

} // namespace
} // namespace zelmar::app
