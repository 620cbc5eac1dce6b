// The Shortcut picker as the program shows it: "Add" with the Shortcut kind in the General tab
// raises the picker over the editor of that display, which lists the simulated Shortcuts library,
// filters as the user types, and adds the double-clicked shortcut to the palette.

#include "support/app/editor_tab_fixture.h"
#include "support/foundation/run_for.h"

#include "central/zelmar_model.h"
#include "editor/sections/general/general_tab.h"
#include "editor/sheets/shortcut_picker_presenter.h"
#include "editor/view/palettes_editor_view.h"
#include "editor/widgets/menu_picker.h"
#include "platform/sim/system/world_shortcuts.h"
#include "ui/views/disabled_reasons.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

// Runs the picker through the editor window, the model and the simulated Shortcuts library
// together. SetUp fills the library before an editor opens, and each test then raises the sheet,
// waits for the library to finish refreshing and only then reads rows or messages. One test
// follows a search through to the stored palette, the other a failed load through to Cancel. The
// raised sheet is a plain pointer obtained from the editor view, while results are read back from
// the stored configuration and the model's picker request.
class ShortcutPickerCompositionTest : public EditorTabTest {
protected:
    void SetUp() override {
        EditorTabTest::SetUp();
        world->shortcuts().add({.identifier = "S1", .name = "Café Order", .folder = "Food"});
        world->shortcuts().add({.identifier = "S2", .name = "Morning", .folder = "Routines"});
        // Has no folder, so its row is the bare name without a second line, and it adds no entry
        // to the folder picker.
        world->shortcuts().add({.identifier = "S3", .name = "Loose"});
    }

    // Returns null if the tab, the editor view or its picker is absent, so callers assert on the
    // result before using it. The library may still be refreshing on return; call waitForLibrary()
    // before reading the rows.
    editor::ShortcutPickerView* raisePicker() {
        editor::GeneralTab* tab = openTab<editor::GeneralTab>(PaletteConfiguration::makeNew("Shortcuts", record),
                                                              editor::PalettesEditorTab::general);
        if (!tab) {
            return nullptr;
        }
        EXPECT_TRUE(tab->addItemsRow()->picker()->choose(static_cast<int>(editor::PaletteAddItem::shortcut)));
        tab->addItemsRow()->addButton()->click();
        settle();
        auto* view = test_support::findWidget<editor::PalettesEditorView>(editorWindow()->content());
        return view && view->shortcutPicker() ? view->shortcutPicker()->sheet() : nullptr;
    }

    // Ends when the model stops refreshing, whether the load succeeded or failed, then settles
    // before the sheet is read.
    void waitForLibrary() {
        test_support::runUntil(
            executor, [this] { return !components().central.zelmarModel->shortcuts().isRefreshingShortcuts(); },
            [] { QCoreApplication::processEvents(); });
        settle();
    }

    // Types as the keyboard does, one key event per character.
    static void type(QWidget* field, const QString& text) {
        for (const QChar character : text) {
            // The key code is 0 because the character travels in the event's text, which is what a
            // line edit inserts.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
            QCoreApplication::sendEvent(field, &press);
        }
    }

    static QStringList rows(const editor::ShortcutPickerView& sheet) {
        QStringList titles;
        for (int row = 0; row < sheet.list()->count(); ++row) {
            titles << sheet.list()->item(row)->text();
        }
        return titles;
    }
};

TEST_F(ShortcutPickerCompositionTest, ListsTheLibraryFiltersAsTypedAndAddsTheDoubleClickedShortcut) {
    editor::ShortcutPickerView* sheet = raisePicker();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->title()->text(), "Add Shortcut");
    EXPECT_EQ(sheet->confirmButton()->text(), "Add Shortcut");
    EXPECT_EQ(sheet->size(), QSize(480, 460));
    waitForLibrary();
    // In the library's order, which the picker keeps.
    EXPECT_EQ(rows(*sheet), (QStringList{"Café Order\nFood", "Loose", "Morning\nRoutines"}));
    EXPECT_EQ(sheet->folderPicker()->listedTitles(), (QStringList{"All Folders", "Food", "Routines"}));
    EXPECT_EQ(ui::disabledControlReason(*sheet->confirmButton()), "Select a shortcut first");

    // Lower case without the accent still has to find "Café Order".
    type(sheet->searchField(), "cafe");
    EXPECT_EQ(rows(*sheet), (QStringList{"Café Order\nFood"}));
    // Typing continues after the existing text, so the search is now "cafex", which matches
    // nothing.
    type(sheet->searchField(), "x");
    EXPECT_TRUE(rows(*sheet).isEmpty());
    EXPECT_EQ(sheet->overlay()->text(), "No Shortcuts\nCreate shortcuts in the Shortcuts app, or try another search.");
    // Without clearing, the next search would be "cafexMORN".
    sheet->searchField()->clear();
    type(sheet->searchField(), "MORN");
    // Fatal on a mismatch, because item(0) of an empty list is null and is used below.
    ASSERT_EQ(sheet->list()->count(), 1);

    const std::size_t before = stored().items.size();
    QListWidgetItem* morning = sheet->list()->item(0);
    // Emits the list's signal directly, so no mouse events or item positions are involved.
    Q_EMIT sheet->list()->itemDoubleClicked(morning);
    // The stored palette may grow only after queued work has run, so the wait is for its item
    // count to pass the one taken before the double click.
    test_support::runUntil(
        executor, [this, before] { return stored().items.size() > before; }, [] { QCoreApplication::processEvents(); });
    settle();
    const PaletteConfiguration after = stored();
    ASSERT_EQ(after.items.size(), before + 1);
    EXPECT_EQ(after.items.back().kind, PaletteItemKind::shortcut);
    ASSERT_TRUE(after.items.back().shortcut);
    EXPECT_EQ(after.items.back().shortcut->id, "S2");
    EXPECT_FALSE(components().central.zelmarModel->shortcuts().shortcutPickerRequest()) << "the sheet closed";
}

TEST_F(ShortcutPickerCompositionTest, ALibraryThatFailsToLoadShowsWhyAndCancelClearsTheRequest) {
    // Set before the picker is raised, so that its library load meets the failure.
    world->shortcuts().setInstalled(false);
    editor::ShortcutPickerView* sheet = raisePicker();
    ASSERT_NE(sheet, nullptr);
    waitForLibrary();
    const std::optional<std::string>& error = components().central.zelmarModel->shortcuts().shortcutLibraryError();
    ASSERT_TRUE(error);
    EXPECT_EQ(sheet->errorLine()->text().toStdString(), *error);
    EXPECT_EQ(sheet->overlay()->text(), "Shortcuts Unavailable\nTry refreshing the library.");
    sheet->cancelButton()->click();
    settle();
    EXPECT_FALSE(components().central.zelmarModel->shortcuts().shortcutPickerRequest());
}

} // namespace
} // namespace zelmar::app
