// The program on a real X server (Xvfb), the X pointer and keyboard as the user: the General tab's
// template button saves the palette as a template, the templates sheet exports it through the save
// panel into a file whose extension is hidden, and after quitting the settings file holds the
// template. Skipped on the offscreen platform.

#include "support/app/editor_program_xvfb_fixture.h"

#include "editor/sections/general/general_tab.h"
#include "editor/sections/general/palette_template_controls.h"
#include "editor/templates/manage_palette_templates_sheet.h"
#include "editor/templates/palette_template_name_sheet.h"
#include "editor/templates/palettes_editor_templates.h"
#include "editor/view/palettes_editor_view.h"
#include "platform/files/hidden_extension.h"
#include "platform/linux/linux_extended_attributes.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

class PaletteTemplatesXvfbTest : public EditorProgramXvfbTest {
protected:
    editor::PalettesEditorTemplates* flows() {
        auto* view = inEditor<editor::PalettesEditorView>();
        return view ? view->templateFlows() : nullptr;
    }
};

TEST_F(PaletteTemplatesXvfbTest, APaletteSavedAsATemplateIsExportedThroughTheSavePanelAndKept) {
    ASSERT_NO_FATAL_FAILURE(showPaletteAtRest(seededPalette.items.size()));
    components().editorWindows->showEditors(editor::PalettesEditorPresentation::selectedDisplays, seededPalette.id,
                                            seededRecord.id);
    components().editorWindows->tabSelection(seededRecord.id)->setTab(editor::PalettesEditorTab::general);
    editor::PaletteTemplateActionButton* save = nullptr;
    ASSERT_TRUE(runUntil([&] {
        save = inEditor<editor::PaletteTemplateActionButton>();
        return save && save->isVisible();
    })) << "no template button";

    // Save the palette as "Team".
    clickWidget(*save);
    ASSERT_TRUE(runUntil([&] { return flows()->nameSheet() && flows()->nameSheet()->isVisible(); }));
    ASSERT_TRUE(runUntil([&] { return flows()->nameSheet()->nameField().hasFocus(); })) << "the field takes no focus";
    pointer->pressChord({"Control_L", "a"});
    pointer->type("Team");
    pointer->pressChord({"Return"});
    ASSERT_TRUE(runUntil([&] { return components().store->paletteTemplates().size() == 1; }))
        << "the template was not saved";

    // Export it from the templates sheet, through the save panel.
    auto* manage = inEditor<editor::PaletteTemplatesButton>();
    ASSERT_TRUE(manage);
    ASSERT_TRUE(runUntil([&] { return manage->text() == QStringLiteral("Manage Templates…"); }));
    clickWidget(*manage);
    editor::ManagePaletteTemplatesSheet* sheet = nullptr;
    ASSERT_TRUE(runUntil([&] {
        sheet = flows()->managementSheet();
        return sheet && sheet->isVisible() && sheet->list().count() == 1;
    }));
    const QRect row = sheet->list().visualItemRect(sheet->list().item(0));
    clickAt(sheet->list().viewport()->mapToGlobal(row.center()));
    ASSERT_TRUE(runUntil([&] { return sheet->exportButton().isEnabled(); })) << "the row was not selected";
    clickWidget(sheet->exportButton());
    QFileDialog* panel = nullptr;
    ASSERT_TRUE(runUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) {
                panel = dialog;
            }
        }
        return panel != nullptr;
    })) << "no save panel";
    const std::filesystem::path exported = folder.path() / "Team.zelmarvekpalettes";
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
    const auto stored = test_support::readProgramSettingsFile(folder.path(), kProgramBundle);
    ASSERT_TRUE(stored.has_value()) << stored.error().debugDescription();
    std::vector<std::string> names;
    for (const PaletteTemplate& kept : (*stored)->paletteTemplates()) {
        names.push_back(kept.name);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Team"})) << "the saved template is not kept";
}

} // namespace
} // namespace zelmar::app
