// The editor's template flows as the program composes them: a palette saved as a template from the
// General tab, exported through the save panel into a file whose extension is hidden, and that file
// imported again through the templates sheet, which then selects what it added.

#include "support/app/editor_tab_fixture.h"
#include "support/foundation/run_for.h"

#include "editor/sections/general/general_tab.h"
#include "editor/sections/general/palette_template_controls.h"
#include "editor/templates/manage_palette_templates_sheet.h"
#include "editor/templates/palette_template_confirmation_sheet.h"
#include "editor/templates/palette_template_import_view.h"
#include "editor/templates/palette_template_name_sheet.h"
#include "editor/templates/palette_template_selection_list.h"
#include "editor/templates/palettes_editor_templates.h"
#include "editor/view/palettes_editor_view.h"
#include "platform/files/hidden_extension.h"
#include "platform/sim/ui/world_user_interface.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>

namespace zelmar::app {
namespace {

class PaletteTemplatesCompositionTest : public EditorTabTest {
protected:
    editor::GeneralTab* openGeneralTab() {
        return openTab<editor::GeneralTab>(PaletteConfiguration::makeNew("Work", record),
                                           editor::PalettesEditorTab::general);
    }
    editor::PalettesEditorTemplates* flows() {
        auto* view = test_support::findWidget<editor::PalettesEditorView>(editorWindow()->content());
        return view ? view->templateFlows() : nullptr;
    }
    // Runs the main executor and Qt's events until `done`, for work on the program's real queues.
    void settleUntil(const std::function<bool()>& done) {
        test_support::runUntil(executor, done, [] { QCoreApplication::processEvents(); });
    }
    std::filesystem::path exported() const { return root.path() / "Team.zelmarvekpalettes"; }
};

TEST_F(PaletteTemplatesCompositionTest, APaletteSavedExportedAndImportedAgainLosesNothing) {
    editor::GeneralTab* tab = openGeneralTab();
    ASSERT_NE(tab, nullptr);
    ASSERT_NE(tab->templatesButton(), nullptr);
    ASSERT_NE(flows(), nullptr);
    EXPECT_EQ(tab->templatesButton()->text(), QStringLiteral("Import Templates…"));
    EXPECT_EQ(tab->templateActionButton()->text(), QStringLiteral("Save As Template…"));

    // Save the palette as a template under a name of the user's.
    tab->templateActionButton()->click();
    editor::PaletteTemplateNameSheet* naming = flows()->nameSheet();
    ASSERT_NE(naming, nullptr);
    EXPECT_EQ(naming->nameField().text(), QStringLiteral("Work"));
    naming->nameField().setText(QStringLiteral("Team"));
    naming->confirmButton().click();
    settle();
    ASSERT_EQ(controller().store().paletteTemplates().size(), 1u);
    const PaletteTemplate saved = controller().store().paletteTemplates().front();
    EXPECT_EQ(saved.name, "Team");
    EXPECT_EQ(tab->templatesButton()->text(), QStringLiteral("Manage Templates…"));

    // Export it from the templates sheet.
    tab->templatesButton()->click();
    editor::ManagePaletteTemplatesSheet* sheet = flows()->managementSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->list().count(), 1);
    EXPECT_FALSE(sheet->exportButton().isEnabled());
    sheet->list().item(0)->setSelected(true);
    ASSERT_TRUE(sheet->exportButton().isEnabled());
    sheet->exportButton().click();
    EXPECT_TRUE(sheet->isExporting());
    EXPECT_FALSE(sheet->exportButton().isEnabled()) << "one export at a time";
    EXPECT_TRUE(sheet->property("preventsApplicationTerminationWhenModal").toBool());
    settleUntil([this] { return world->ui().hasOpenPanel(); });
    ASSERT_TRUE(world->ui().hasOpenPanel());
    const platform::sim::ShownPanel& panel = world->ui().shownPanels().back();
    ASSERT_TRUE(panel.saveOptions);
    EXPECT_EQ(panel.saveOptions->nameFieldStringValue, "Team");
    world->ui().choose({Url::fileURL(exported().string())});
    settle();
    EXPECT_FALSE(sheet->isExporting());
    ASSERT_TRUE(std::filesystem::is_regular_file(exported()));
    EXPECT_TRUE(platform::hasHiddenExtension(*host.extendedAttributes, exported()));
    EXPECT_FALSE(sheet->property("preventsApplicationTerminationWhenModal").toBool());

    // Delete it, then import the file again.
    sheet->removeButton().click();
    ASSERT_NE(sheet->deletionSheet(), nullptr);
    sheet->deletionSheet()->confirmButton().click();
    settle();
    EXPECT_TRUE(controller().store().paletteTemplates().empty());
    EXPECT_TRUE(sheet->selection().empty());

    sheet->importButton().click();
    ASSERT_TRUE(world->ui().hasOpenPanel());
    world->ui().choose({Url::fileURL(exported().string())});
    settle();
    ASSERT_NE(sheet->importSheet(), nullptr);
    auto* importing = test_support::findWidget<editor::PaletteTemplateImportView>(sheet->importSheet());
    ASSERT_NE(importing, nullptr);
    settleUntil([importing] { return !importing->model().isLoading(); });
    ASSERT_EQ(importing->list().checkBoxes().size(), 1u);
    EXPECT_EQ(importing->list().checkBoxes()[0]->text(), QStringLiteral("Team"));
    importing->importButton().click();
    settleUntil([this] { return !controller().store().paletteTemplates().empty(); });
    settle();
    ASSERT_EQ(controller().store().paletteTemplates().size(), 1u);
    const PaletteTemplate imported = controller().store().paletteTemplates().front();
    EXPECT_EQ(imported.name, saved.name);
    EXPECT_EQ(imported.settings, saved.settings) << "the palette's settings came back whole";
    EXPECT_NE(imported.id, saved.id) << "an import stores new templates";
    EXPECT_EQ(sheet->selection(), (std::set<Uuid>{imported.id})) << "exactly what the import added";
    EXPECT_TRUE(!sheet->importSheet() || !sheet->importSheet()->isVisible())
        << "a successful import closes the import view";
}

} // namespace
} // namespace zelmar::app
