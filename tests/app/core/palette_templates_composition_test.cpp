// The editor's template flows as the program composes them: a palette saved as a template from the
// General tab, exported through the save panel into a file whose extension is hidden, and that file
// imported again through the templates sheet, which then selects what it added.

#include "support/app/editor_tab_fixture.h"
#include "support/foundation/run_for.h"

#include "editor/sections/general/general_tab.h"
#include "editor/sections/general/palette_template_controls.h"
#include "editor/templates/import/palette_template_import_view.h"
#include "editor/templates/import/palette_template_selection_list.h"
#include "editor/templates/manage_palette_templates_sheet.h"
#include "editor/templates/palette_template_confirmation_sheet.h"
#include "editor/templates/palette_template_error_sheet.h"
#include "editor/templates/palette_template_name_sheet.h"
#include "editor/templates/palettes_editor_templates.h"
#include "editor/view/palettes_editor_view.h"
#include "platform/files/hidden_extension.h"
#include "platform/sim/ui/world_user_interface.h"
#include "ui/views/disabled_reasons.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace zelmar::app {
namespace {

// Drives the template flows through the buttons of the General tab and its sheets, with the store,
// the file panels and the written file as the places where results are checked. Work that stays on
// the main executor is finished with settle(); work that passes through the file queue needs
// settleUntil() instead.
class PaletteTemplatesCompositionTest : public EditorTabTest {
protected:
    // The new palette is called "Work", and that name is what the name sheet and the
    // single-palette export propose later. The result can be null, so callers check it before they
    // use it.
    editor::GeneralTab* openGeneralTab() {
        return openTab<editor::GeneralTab>(PaletteConfiguration::makeNew("Work", record),
                                           editor::PalettesEditorTab::general);
    }
    // Looks the view up in the editor window on each call and keeps no pointer, so a caller sees
    // the present state. It is null when the window's content holds no palettes editor view.
    editor::PalettesEditorTemplates* flows() {
        auto* view = test_support::findWidget<editor::PalettesEditorView>(editorWindow()->content());
        return view ? view->templateFlows() : nullptr;
    }
    // Runs the main executor and Qt's events until `done`, for work on the program's real queues.
    void settleUntil(const std::function<bool()>& done) {
        // Both loops have to turn: the executor delivers what comes back from the queues, and
        // processEvents handles what Qt has posted. Running only one of them could leave `done`
        // false.
        test_support::runUntil(executor, done, [] { QCoreApplication::processEvents(); });
    }
    // The one path that both the export and the later import choose in their panels. It lies under
    // the fixture's own root directory.
    std::filesystem::path exported() const { return root.path() / "Team.zelmarvekpalettes"; }
};

// A round trip: the template is stored, written to a file, deleted from the store and read back.
// The deletion in the middle matters, because only then must the template found at the end have
// come from the file.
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
    // A name other than the palette's own "Work", so the later checks on the list, the save panel
    // and the import can tell the template's name from the palette's.
    naming->nameField().setText(QStringLiteral("Team"));
    naming->confirmButton().click();
    settle();
    ASSERT_EQ(controller().store().paletteTemplates().size(), 1u);
    // A copy, not a reference: the stored template is deleted below, and its name, settings and id
    // are still compared with the imported one at the end.
    const PaletteTemplate saved = controller().store().paletteTemplates().front();
    EXPECT_EQ(saved.name, "Team");
    EXPECT_EQ(tab->templatesButton()->text(), QStringLiteral("Manage Templates…"));

    // Export it from the templates sheet.
    tab->templatesButton()->click();
    editor::ManagePaletteTemplatesSheet* sheet = flows()->managementSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->list().count(), 1);
    // With no row selected there is nothing to export; selecting the only row enables the button.
    EXPECT_FALSE(sheet->exportButton().isEnabled());
    sheet->list().item(0)->setSelected(true);
    ASSERT_TRUE(sheet->exportButton().isEnabled());
    sheet->exportButton().click();
    EXPECT_TRUE(sheet->isExporting());
    EXPECT_FALSE(sheet->exportButton().isEnabled()) << "one export at a time";
    // The property is set for as long as the export runs and is checked again as false once the
    // file is written, so that closing the program cannot stay blocked after an export.
    EXPECT_TRUE(sheet->property("preventsApplicationTerminationWhenModal").toBool());
    // The sheet counts as exporting from the click on, but the save panel opens only after the
    // templates have been prepared, so the test has to wait for the panel here.
    settleUntil([this] { return world->ui().hasOpenPanel(); });
    ASSERT_TRUE(world->ui().hasOpenPanel());
    const platform::sim::ShownPanel& panel = world->ui().shownPanels().back();
    ASSERT_TRUE(panel.saveOptions);
    EXPECT_EQ(panel.saveOptions->nameFieldStringValue, "Team");
    world->ui().choose({Url::fileURL(exported().string())});
    settleUntil([sheet] { return !sheet->isExporting(); }); // written on the file queue
    EXPECT_FALSE(sheet->isExporting());
    ASSERT_TRUE(std::filesystem::is_regular_file(exported()));
    // The hidden extension is recorded in the file's extended attributes and not in its name: the
    // file is still found at the full path, extension included.
    EXPECT_TRUE(platform::hasHiddenExtension(*host.extendedAttributes, exported()));
    EXPECT_FALSE(sheet->property("preventsApplicationTerminationWhenModal").toBool());

    // Delete it, then import the file again.
    sheet->removeButton().click();
    ASSERT_NE(sheet->deletionSheet(), nullptr);
    sheet->deletionSheet()->confirmButton().click();
    settle();
    EXPECT_TRUE(controller().store().paletteTemplates().empty());
    // The deleted template was the selected one. Its id has to leave the selection, since the
    // check after the import expects the selection to hold the new id alone.
    EXPECT_TRUE(sheet->selection().empty());

    sheet->importButton().click();
    // The open panel is there straight after the click. Nothing needs preparing first, unlike the
    // save panel of the export.
    ASSERT_TRUE(world->ui().hasOpenPanel());
    world->ui().choose({Url::fileURL(exported().string())});
    settle();
    ASSERT_NE(sheet->importSheet(), nullptr);
    ASSERT_TRUE(sheet->importRequest());
    EXPECT_EQ(sheet->importRequest()->url, Url::fileURL(exported().string()));
    auto* importing = test_support::findWidget<editor::PaletteTemplateImportView>(sheet->importSheet());
    ASSERT_NE(importing, nullptr);
    // The sheet appears before the file has been read. The check boxes are looked at only once
    // loading has ended.
    settleUntil([importing] { return !importing->model().isLoading(); });
    ASSERT_EQ(importing->list().checkBoxes().size(), 1u);
    EXPECT_EQ(importing->list().checkBoxes()[0]->text(), QStringLiteral("Team"));
    importing->importButton().click();
    // The store was emptied above, so the first template to appear in it is the imported one. The
    // settle() that follows lets the sheet take up its new selection and close the import view.
    settleUntil([this] { return !controller().store().paletteTemplates().empty(); });
    settle();
    ASSERT_EQ(controller().store().paletteTemplates().size(), 1u);
    const PaletteTemplate imported = controller().store().paletteTemplates().front();
    EXPECT_EQ(imported.name, saved.name);
    EXPECT_EQ(imported.settings, saved.settings) << "the palette's settings came back whole";
    EXPECT_NE(imported.id, saved.id) << "an import stores new templates";
    EXPECT_EQ(sheet->selection(), (std::set<Uuid>{imported.id})) << "exactly what the import added";
    // A closed import sheet may already be gone or may only be hidden while its deletion is
    // pending, and either counts as closed.
    EXPECT_TRUE(!sheet->importSheet() || !sheet->importSheet()->isVisible())
        << "a successful import closes the import view";
    EXPECT_FALSE(sheet->importRequest());
}

// Templates stored directly, the General tab open, and the templates sheet shown for the palette.
class PaletteTemplatesSheetTest : public PaletteTemplatesCompositionTest {
protected:
    // Stores one template per name before the tab opens, then clicks the templates button. With
    // names the click leads to the management sheet; with an empty list it also goes straight on
    // to the import panel. A save that fails is reported under its name, and a missing tab or
    // button gives null, which callers check.
    editor::ManagePaletteTemplatesSheet* openSheet(const std::vector<std::string>& names) {
        std::vector<PaletteTemplate> templates;
        for (const std::string& name : names) {
            const std::optional<PaletteTemplate> saved =
                controller().store().savePaletteTemplate(name, PaletteConfiguration::makeNew(name, record), {});
            EXPECT_TRUE(saved) << name;
        }
        editor::GeneralTab* tab = openGeneralTab();
        if (!tab || !tab->templatesButton()) {
            return nullptr;
        }
        tab->templatesButton()->click();
        settle();
        return flows()->managementSheet();
    }
    // The row texts from top to bottom, so a comparison checks the order as well as the names.
    std::vector<std::string> listed(const editor::ManagePaletteTemplatesSheet& sheet) const {
        std::vector<std::string> names;
        for (int row = 0; row < sheet.list().count(); ++row) {
            names.push_back(sheet.list().item(row)->text().toStdString());
        }
        return names;
    }
    // Takes ownership of the menu and deletes it after reading the titles, so a caller must not
    // use the pointer again. A separator is listed as "-", and a null menu gives an empty list,
    // just as a menu without actions does.
    static std::vector<std::string> menuTitles(QMenu* menu) {
        std::vector<std::string> titles;
        if (!menu) {
            return titles;
        }
        for (const QAction* action : menu->actions()) {
            titles.push_back(action->isSeparator() ? "-" : action->text().toStdString());
        }
        delete menu;
        return titles;
    }
    // Matches the stored names exactly, including case and accents, and leaves out a name that is
    // not stored without reporting it. The result is a set, so it can be compared with the sheet's
    // selection whatever the order of the names.
    std::set<Uuid> idsOf(const std::vector<std::string>& names) {
        std::set<Uuid> ids;
        for (const PaletteTemplate& paletteTemplate : controller().store().paletteTemplates()) {
            if (std::find(names.begin(), names.end(), paletteTemplate.name) != names.end()) {
                ids.insert(paletteTemplate.id);
            }
        }
        return ids;
    }
};

TEST_F(PaletteTemplatesSheetTest, WithNoTemplatesTheSheetOpensIntoTheImportAndExplainsItsDisabledButtons) {
    editor::ManagePaletteTemplatesSheet* sheet = openSheet({});
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(world->ui().hasOpenPanel()) << "\u201CImport Templates\u2026\u201D opens straight into the panel";
    world->ui().cancelPanel();
    settle();
    EXPECT_TRUE(sheet->isVisible()) << "cancelling the panel leaves the sheet open";
    EXPECT_FALSE(sheet->importSheet());
    EXPECT_TRUE(sheet->emptyLabel().isVisible());
    EXPECT_EQ(sheet->emptyLabel().text(),
              QStringLiteral("Click the + button to save the current palette as a template"));
    EXPECT_FALSE(sheet->exportButton().isEnabled());
    EXPECT_EQ(ui::effectiveToolTip(sheet->exportButton()), QStringLiteral("Select at least one template to export"));
    EXPECT_FALSE(sheet->removeButton().isEnabled());
    EXPECT_EQ(ui::effectiveToolTip(sheet->removeButton()), QStringLiteral("Select at least one template to delete"));
    EXPECT_TRUE(menuTitles(sheet->makeContextMenu(-1)).empty()) << "no menu outside every row";
}

TEST_F(PaletteTemplatesSheetTest, TheListIsSortedAndItsContextMenuActsOnTheSelectionOrTheClickedRow) {
    editor::ManagePaletteTemplatesSheet* sheet = openSheet({"b10", "B2", "a"});
    ASSERT_NE(sheet, nullptr);
    // The order ignores case and compares digits as numbers. Comparing bytes would give B2, a,
    // b10, and ignoring case alone would give a, b10, B2.
    EXPECT_EQ(listed(*sheet), (std::vector<std::string>{"a", "B2", "b10"}));
    sheet->list().item(1)->setSelected(true);
    sheet->list().item(2)->setSelected(true);
    EXPECT_EQ(sheet->selection(), idsOf({"B2", "b10"}));

    struct Case {
        int row;
        std::vector<std::string> concerned;
        std::vector<std::string> menu;
    };
    // Rows 1 and 2 are selected. A click on row 0 lies outside the selection and concerns "a"
    // alone, which can be renamed; a click on either selected row concerns both templates, and the
    // menu then has no Rename.
    const std::vector<Case> cases = {
        {0, {"a"}, {"Rename\u2026", "Delete\u2026", "-", "Export\u2026"}},
        {1, {"B2", "b10"}, {"Delete\u2026", "-", "Export\u2026"}},
        {2, {"B2", "b10"}, {"Delete\u2026", "-", "Export\u2026"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.row);
        std::vector<std::string> concerned;
        for (const PaletteTemplate& paletteTemplate : sheet->menuTemplates(test.row)) {
            concerned.push_back(paletteTemplate.name);
        }
        EXPECT_EQ(concerned, test.concerned);
        EXPECT_EQ(menuTitles(sheet->makeContextMenu(test.row)), test.menu);
    }

    // Deleting asks first; cancelling changes nothing, confirming keeps the third template.
    sheet->removeButton().click();
    ASSERT_NE(sheet->deletionSheet(), nullptr);
    EXPECT_EQ(sheet->deletionSheet()->confirmButton().text(), QStringLiteral("Delete 2 Templates"));
    sheet->deletionSheet()->cancelButton().click();
    settle();
    EXPECT_EQ(controller().store().paletteTemplates().size(), 3u);
    EXPECT_EQ(sheet->selection(), idsOf({"B2", "b10"}));
    // The cancelled request left the templates and the selection as they were, so the same button
    // asks again about the same two.
    sheet->removeButton().click();
    sheet->deletionSheet()->confirmButton().click();
    settle();
    EXPECT_EQ(listed(*sheet), (std::vector<std::string>{"a"}));
    EXPECT_TRUE(sheet->selection().empty()) << "deleted templates leave the selection";
}

// What an import added is selected in one change of the list's selection, whatever its size: row by
// row, each row laid the whole list out again, seconds for thousands of templates.
TEST_F(PaletteTemplatesSheetTest, ASelectionOfManyTemplatesReachesTheListInOneChange) {
    // The names run from "1000" to "1299", all with four digits, so the sorted list keeps the
    // order of creation and a template's row equals its index here.
    std::vector<std::string> names;
    for (int index = 0; index < 300; ++index) {
        names.push_back(std::to_string(1000 + index));
    }
    editor::ManagePaletteTemplatesSheet* sheet = openSheet(names);
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->list().count(), 300);
    // Two runs of selected rows, apart at rows 0, 100 and 299.
    std::vector<std::string> chosen(names.begin() + 1, names.end() - 1);
    // `chosen` starts at names[1], so its element 99 is names[100]. What remains is rows 1 to 99
    // and 101 to 298, 297 rows in all.
    chosen.erase(chosen.begin() + 99);
    int changes = 0;
    // Counts only the changes made by setSelection(): the connection is made just before it and
    // cut just after, which also keeps the lambda from outliving the counter it refers to.
    const QMetaObject::Connection counting = QObject::connect(
        sheet->list().selectionModel(), &QItemSelectionModel::selectionChanged, [&changes] { ++changes; });
    sheet->setSelection(idsOf(chosen));
    QObject::disconnect(counting);
    EXPECT_EQ(changes, 1);
    std::vector<int> selectedRows;
    for (const QModelIndex& index : sheet->list().selectionModel()->selectedRows()) {
        selectedRows.push_back(index.row());
    }
    // selectedRows() promises no order, so the rows are sorted before they are compared.
    std::sort(selectedRows.begin(), selectedRows.end());
    std::vector<int> expected;
    for (int row = 1; row < 299; ++row) {
        if (row != 100) {
            expected.push_back(row);
        }
    }
    EXPECT_EQ(selectedRows, expected);
    EXPECT_EQ(sheet->selection(), idsOf(chosen));
}

TEST_F(PaletteTemplatesSheetTest, RenamingKeepsTheSelectionAndAnExportHandsTemplatesOverInListOrder) {
    editor::ManagePaletteTemplatesSheet* sheet = openSheet({"Alpha", "Beta"});
    ASSERT_NE(sheet, nullptr);
    // Taken before the rename, because idsOf() looks templates up by name and "Alpha" is no longer
    // found afterwards.
    const std::set<Uuid> alpha = idsOf({"Alpha"});
    sheet->list().item(0)->setSelected(true);
    sheet->requestRename(sheet->selectedTemplates().front());
    ASSERT_NE(sheet->nameSheet(), nullptr);
    EXPECT_EQ(sheet->nameSheet()->titleLabel().text(), QStringLiteral("Edit Template Name"));
    sheet->nameSheet()->nameField().setText(QStringLiteral("Zulu"));
    sheet->nameSheet()->confirmButton().click();
    settle();
    EXPECT_EQ(listed(*sheet), (std::vector<std::string>{"Beta", "Zulu"}));
    EXPECT_EQ(sheet->selection(), alpha) << "the renamed template stays selected at its new place";

    // After the rename row 0 is "Beta", which joins "Zulu" in the selection. "Zulu" was selected
    // first but stands second in the list, so the export order below shows that the list decides
    // and not the order of selecting.
    sheet->list().item(0)->setSelected(true);
    sheet->requestExport(sheet->selectedTemplates());
    ASSERT_TRUE(sheet->exporter().request());
    const auto& exported = std::get<std::vector<PaletteTemplate>>(sheet->exporter().request()->source);
    ASSERT_EQ(exported.size(), 2u);
    EXPECT_EQ(exported[0].name, "Beta");
    EXPECT_EQ(exported[1].name, "Zulu");
    // Each request carries an id. If the second call had replaced the running request, the id
    // would differ.
    const Uuid first = sheet->exporter().request()->id;
    sheet->requestExport({exported[0]});
    EXPECT_EQ(sheet->exporter().request()->id, first) << "a second export while one runs is ignored";
    EXPECT_EQ(ui::effectiveToolTip(sheet->exportButton()), QStringLiteral("An export is in progress"));
    EXPECT_TRUE(sheet->progress().isVisible());
    EXPECT_EQ(sheet->progress().toolTip(), QStringLiteral("Exporting Templates\u2026"));
    sheet->doneButton().click();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_FALSE(sheet->isExporting()) << "an export still being prepared ends with the sheet";
    // deleteLater() works through a posted DeferredDelete event. Sending those events here makes
    // the deletion happen now, before the sheet is looked up again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(flows()->managementSheet()) << "closing the sheet ends it";
    // Gives any preparation still on its way the chance to come back; it must not open a save
    // panel for a sheet that has gone.
    settle();
    EXPECT_FALSE(world->ui().hasOpenPanel()) << "no save panel follows";
}

TEST_F(PaletteTemplatesSheetTest, DamagedAndMissingDocumentsShowTheirReasonAndAddNothing) {
    editor::ManagePaletteTemplatesSheet* sheet = openSheet({"Kept"});
    ASSERT_NE(sheet, nullptr);
    const std::filesystem::path damaged = root.path() / "Damaged.zelmarvekpalettes";
    {
        // The inner scope closes the stream, so the bytes are on disk before the import reads
        // them. They begin with the letters of a zip archive but do not form one.
        std::ofstream out(damaged, std::ios::binary);
        out << "PK not a zip";
    }
    struct Case {
        std::filesystem::path file;
        std::string reason;
    };
    // An empty reason means that the wording is not compared, only that some message is shown. The
    // second file is never created.
    const std::vector<Case> cases = {
        {damaged,
         "\u201CDamaged.zelmarvekpalettes\u201D is not a Zelmar Vek palettes file. Choose a file that Zelmar Vek "
         "exported."},
        {root.path() / "Gone.zelmarvekpalettes", ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.file.string());
        sheet->importButton().click();
        ASSERT_TRUE(world->ui().hasOpenPanel());
        world->ui().choose({Url::fileURL(test.file.string())});
        settle();
        ASSERT_NE(sheet->importSheet(), nullptr);
        auto* view = test_support::findWidget<editor::PaletteTemplateImportView>(sheet->importSheet());
        ASSERT_NE(view, nullptr);
        settleUntil([view] { return view->model().errorMessage().has_value(); });
        ASSERT_TRUE(view->model().errorMessage());
        EXPECT_EQ(view->titleLabel().text(), QStringLiteral("Unable to Import Palette Templates"));
        if (!test.reason.empty()) {
            EXPECT_EQ(view->messageLabel().text().toStdString(), test.reason);
        }
        EXPECT_FALSE(view->messageLabel().text().isEmpty());
        view->cancelButton().click();
        settle();
        // Carries out the pending deletions of this round before the next one looks for its import
        // sheet.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(listed(*sheet), (std::vector<std::string>{"Kept"}));
    }
    EXPECT_EQ(controller().store().paletteTemplates().size(), 1u);
}

TEST_F(PaletteTemplatesSheetTest, AnOpenPanelThatCannotShowIsLoggedAndShownOnce) {
    editor::ManagePaletteTemplatesSheet* sheet = openSheet({"Kept"});
    ASSERT_NE(sheet, nullptr);
    // The fault is set before the click and strikes one call only, which is why the second click
    // below gets its panel. EACCES is the code 13 in the logged line.
    world->faults().on("FilePanels.beginOpenPanel").fail(Error::posix(EACCES, "The panel is not allowed."));
    sheet->importButton().click();
    ASSERT_NE(sheet->errorSheet(), nullptr);
    EXPECT_EQ(sheet->errorSheet()->titleLabel().text(), QStringLiteral("Unable to Transfer Palette Templates"));
    EXPECT_EQ(sheet->errorSheet()->messageLabel().text(), QStringLiteral("The panel is not allowed."));
    EXPECT_EQ(log.messages("storage").back(), "Failed selecting an import file: Error Domain=NSPOSIXErrorDomain "
                                              "Code=13 \"The panel is not allowed.\" UserInfo={}");
    sheet->importButton().click();
    EXPECT_TRUE(world->ui().hasOpenPanel()) << "the next try shows the panel";
}

TEST_F(PaletteTemplatesSheetTest, TheNameSheetCountsCharactersAndAsksBeforeItReplaces) {
    editor::ManagePaletteTemplatesSheet* sheet = openSheet({"Café"});
    ASSERT_NE(sheet, nullptr);
    // Kept from before the replacement, to show at the end that the template was replaced under
    // the same id and not removed and added anew.
    const Uuid cafe = *idsOf({"Café"}).begin();
    sheet->addButton().click();
    editor::PaletteTemplateNameSheet* naming = sheet->nameSheet();
    ASSERT_NE(naming, nullptr);
    EXPECT_EQ(naming->titleLabel().text(), QStringLiteral("Save Palette Template"));
    EXPECT_EQ(naming->nameField().selectedText(), naming->nameField().text()) << "the proposed name is selected";

    const std::string limitMessage = "Template names cannot exceed 80 characters, including spaces.";
    struct Case {
        std::string name;
        std::optional<std::string> reason;
        std::string confirm;
    };
    const std::string eighty(80, 'x');
    // A letter with a combining accent and an emoji with a modifier count as one character each.
    const std::string combined = std::string(79, 'x') + "e\u0301";
    // This string has 81 code points, 79 letters plus an emoji and its skin tone, yet it counts as
    // 80 characters and passes. A check on code points or bytes would refuse it.
    const std::string emoji = std::string(79, 'x') + "\U0001F44D\U0001F3FD";
    // Spaces at the ends are not counted: 80 letters and three spaces pass, 81 letters do not, and
    // spaces alone are as good as no name. " cafe " meets the stored "Café" because the comparison
    // also ignores case and accents. That case has to stay last, as the steps after the loop
    // submit the name it leaves in the field.
    const std::vector<Case> cases = {
        {eighty + "   ", std::nullopt, "Save"},
        {eighty + "x", limitMessage, "Save"},
        {combined, std::nullopt, "Save"},
        {emoji, std::nullopt, "Save"},
        {"   ", "Enter a name for the palette template", "Save"},
        {"", "Enter a name for the palette template", "Save"},
        {" cafe ", std::nullopt, "Replace"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        naming->nameField().setText(QString::fromStdString(test.name));
        // QLineEdit sends textEdited only for a user's typing and not for setText(), so the test
        // sends it to have the name checked again.
        Q_EMIT naming->nameField().textEdited(naming->nameField().text());
        EXPECT_EQ(naming->confirmButton().text().toStdString(), test.confirm);
        EXPECT_EQ(naming->confirmButton().isEnabled(), !test.reason.has_value());
        EXPECT_EQ(ui::effectiveToolTip(naming->confirmButton()).toStdString(), test.reason.value_or(""));
        // Only the length limit is spelled out in the label. A missing name disables the button
        // and gives its reason in the tooltip alone.
        EXPECT_EQ(naming->validationLabel().isVisible(), test.reason == limitMessage);
    }

    // " cafe " replaces "Café" after the confirmation, under its id; cancelling keeps the name sheet.
    naming->submit();
    ASSERT_NE(naming->replacementSheet(), nullptr);
    EXPECT_EQ(naming->replacementSheet()->messageLabel().text(),
              QStringLiteral("Are you sure you want to replace the existing “Café” template?"));
    naming->replacementSheet()->cancelButton().click();
    settle();
    EXPECT_TRUE(naming->isVisible());
    EXPECT_EQ(naming->nameField().text(), QStringLiteral(" cafe "));
    naming->submit();
    naming->replacementSheet()->confirmButton().click();
    settle();
    EXPECT_FALSE(naming->isVisible());
    ASSERT_EQ(controller().store().paletteTemplates().size(), 1u);
    EXPECT_EQ(controller().store().paletteTemplates().front().id, cafe);
    // The name is stored without its outer spaces and as newly typed, so the accent of the
    // replaced name is gone.
    EXPECT_EQ(controller().store().paletteTemplates().front().name, "cafe");
}

TEST_F(PaletteTemplatesSheetTest, ARenameToATakenNameIsRefusedAndARefusedSaveSaysSoUntilTheNameChanges) {
    editor::ManagePaletteTemplatesSheet* sheet = openSheet({"Work", "Home"});
    ASSERT_NE(sheet, nullptr);
    // "Home" was stored second but sorts first.
    const PaletteTemplate home = sheet->sortedTemplates().front();
    ASSERT_EQ(home.name, "Home");
    sheet->requestRename(home);
    editor::PaletteTemplateNameSheet* naming = sheet->nameSheet();
    ASSERT_NE(naming, nullptr);
    // This is the taken name "Work" in other letters: case, accent and outer spaces make no
    // difference. The message quotes it as typed, without the spaces.
    naming->nameField().setText(QStringLiteral(" WÖRK "));
    Q_EMIT naming->nameField().textEdited(naming->nameField().text());
    EXPECT_EQ(naming->confirmButton().text(), QStringLiteral("Save")) << "a rename never replaces";
    EXPECT_FALSE(naming->confirmButton().isEnabled());
    EXPECT_EQ(naming->validationLabel().text(), QStringLiteral("A palette template named “WÖRK” already exists."));
    naming->nameField().setText(QStringLiteral("HOME"));
    Q_EMIT naming->nameField().textEdited(naming->nameField().text());
    EXPECT_TRUE(naming->confirmButton().isEnabled()) << "its own name in another case is allowed";

    // The template goes while the sheet is open: the store refuses, and the line stays until an edit.
    controller().store().removePaletteTemplates({home.id});
    settle();
    // The name "HOME" was valid when it was typed, so the button does not stop this; the refusal
    // comes from the store, which no longer has the template.
    naming->submit();
    settle();
    EXPECT_TRUE(naming->isVisible());
    EXPECT_TRUE(naming->failureLabel().isVisible());
    EXPECT_EQ(naming->failureLabel().text(),
              QStringLiteral("The template could not be saved. Its name or contents may have changed."));
    naming->nameField().setText(QStringLiteral("HOMES"));
    Q_EMIT naming->nameField().textEdited(naming->nameField().text());
    EXPECT_FALSE(naming->failureLabel().isVisible());
}

TEST_F(PaletteTemplatesCompositionTest, TheTemplateButtonFollowsOptionAndShiftAndWaitsForAnExport) {
    editor::GeneralTab* tab = openGeneralTab();
    ASSERT_NE(tab, nullptr);
    editor::PaletteTemplateActionButton* button = tab->templateActionButton();
    ASSERT_NE(button, nullptr);
    editorWindow()->content()->show();
    settle();
    struct Case {
        QEvent::Type type;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* title;
    };
    // The steps build on each other and must keep this order. The modifiers of an event describe
    // the keys loosely: the releases still list the key that goes up, and the last press does not
    // yet list Option. The title therefore has to follow the event's key and type: releasing Shift
    // with Option and Shift both listed leaves Option alone, hence "Export As Template…".
    const std::vector<Case> cases = {
        {QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, "Save As Template…"},
        {QEvent::KeyPress, Qt::Key_Alt, Qt::ShiftModifier | Qt::AltModifier, "Export All As Templates…"},
        {QEvent::KeyRelease, Qt::Key_Shift, Qt::AltModifier | Qt::ShiftModifier, "Export As Template…"},
        {QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier, "Save As Template…"},
        {QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier, "Export As Template…"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.title);
        QKeyEvent event(test.type, test.key, test.modifiers);
        QCoreApplication::sendEvent(button, &event);
        EXPECT_EQ(button->text().toStdString(), test.title);
    }
    EXPECT_EQ(button->helpAnchor(), "export-as-template");
    // Option still counts as held after the last step, so the click exports the palette instead of
    // saving a template.
    button->click();
    EXPECT_TRUE(flows()->isExportInProgress());
    settle();
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(ui::effectiveToolTip(*button), QStringLiteral("A template export is in progress"));
    settleUntil([this] { return world->ui().hasOpenPanel(); });
    ASSERT_TRUE(world->ui().hasOpenPanel());
    // No template was saved here, so the proposed file name is the palette's own.
    EXPECT_EQ(world->ui().shownPanels().back().saveOptions->nameFieldStringValue, "Work");
    world->ui().cancelPanel();
    settle();
    EXPECT_FALSE(flows()->isExportInProgress());
    EXPECT_TRUE(button->isEnabled());
    // No release of Option was ever sent. Hiding the content has to drop the held key by itself,
    // or the button would come back still offering the export.
    editorWindow()->content()->hide();
    EXPECT_EQ(button->text(), QStringLiteral("Save As Template…")) << "hiding it returns it to saving";
}

} // namespace
} // namespace zelmar::app
