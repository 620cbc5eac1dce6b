/*
 * Runs the passthrough sheet's list editor against a plain vector held by the fixture. The sheet
 * reads the vector through one half of a binding and replaces it as a whole through the other,
 * which also counts the writes. The tests follow an edit from the editor to that vector and
 * compare the rows shown with what is stored, since the built-in application is a row without
 * being stored. They also separate a disabled list from an inactive one.
 */
#include "editor/sheets/command_m_passthrough_sheet.h"

#include "model/palettes/global_settings.h"

#include "support/qt/qt_application.h"
#include "ui/views/disabled_reasons.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zelmar::editor {
namespace {

// The Command-M passthrough sheet over a list kept here, as the advanced settings keep theirs.
class ApplicationListSheetTest : public ::testing::Test {
protected:
    void SetUp() override { (void)test_support::qtApplication(); }

    std::unique_ptr<ApplicationListSheet> makePassthroughSheet() {
        // Both halves of the binding capture the fixture, so a sheet must not outlive it; each
        // test keeps its sheet in a local pointer, which is gone before the fixture is.
        BundleIdentifierListBinding binding{[this] { return stored; },
                                            [this](std::vector<std::string> list) {
                                                stored = std::move(list);
                                                ++writes;
                                            }};
        return std::make_unique<CommandMPassthroughSheet>(std::move(binding), ApplicationListServices{},
                                                          std::function<void()>{}, nullptr);
    }

    std::vector<std::string> stored;
    int writes = 0;
};

TEST_F(ApplicationListSheetTest, TheBuiltInEntryIsListedAndCannotBeRemoved) {
    const std::unique_ptr<ApplicationListSheet> sheet = makePassthroughSheet();
    ApplicationBundleIdentifierListEditor* list = sheet->listEditor();
    EXPECT_EQ(sheet->width(), 420);
    // The stored list is empty here, so the single row comes from the sheet's own built-in entry.
    ASSERT_EQ(list->list()->count(), 1);
    EXPECT_EQ(list->list()->item(0)->text(), "com.adobe.Photoshop (built-in)\ncom.adobe.Photoshop");
    EXPECT_TRUE(list->prompt()->isHidden());
    EXPECT_EQ(ui::disabledControlReason(*list->removeButton()), "Select an application to remove");
    list->list()->item(0)->setSelected(true);
    EXPECT_EQ(ui::disabledControlReason(*list->removeButton()),
              "Built-in applications cannot be removed from this list");

    // The call reports success although nothing is stored: the identifier matches the built-in row
    // regardless of case, and that row becomes the selection.
    EXPECT_TRUE(list->addBundleIdentifiers({"COM.ADOBE.PHOTOSHOP"}));
    EXPECT_TRUE(stored.empty()) << "the built-in application is not added again";
    EXPECT_EQ(list->selection(), BundleIdentifierSet{"com.adobe.Photoshop"});
}

TEST_F(ApplicationListSheetTest, EditsAreWrittenAtOnceAndDoneOnlyCloses) {
    const std::unique_ptr<ApplicationListSheet> sheet = makePassthroughSheet();
    ApplicationBundleIdentifierListEditor* list = sheet->listEditor();
    EXPECT_TRUE(list->addBundleIdentifiers({"com.example.Editor"}));
    EXPECT_EQ(stored, std::vector<std::string>{"com.example.Editor"});
    EXPECT_EQ(list->displayedBundleIdentifiers(),
              (std::vector<std::string>{"com.adobe.Photoshop", "com.example.Editor"}));
    // Adding left the new entry selected, so the removal acts on it without another click. It was
    // the last row, so the selection falls back to the row above, the built-in one.
    list->removeSelectedApplications();
    EXPECT_TRUE(stored.empty());
    EXPECT_EQ(list->selection(), BundleIdentifierSet{"com.adobe.Photoshop"}) << "the row now in its place";
    // Remembers the count after both edits, so the check below proves that closing with Done
    // writes nothing more.
    const int before = writes;
    EXPECT_TRUE(sheet->doneButton()->isDefault());
    sheet->doneButton()->click();
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_EQ(writes, before);
    EXPECT_FALSE(sheet->property("preventsApplicationTerminationWhenModal").toBool());
}

TEST_F(ApplicationListSheetTest, ADisabledListSelectsAddsAndRemovesNothing) {
    const std::unique_ptr<ApplicationListSheet> sheet = makePassthroughSheet();
    ApplicationBundleIdentifierListEditor* list = sheet->listEditor();
    stored = {"com.example.Mail"};
    // The vector was changed directly and not through the editor, so the editor has to read the
    // binding again before its rows include the new entry.
    list->refresh();
    list->setDisabledReason(QString("Not now"));
    EXPECT_FALSE(list->addBundleIdentifiers({"com.example.Notes"}));
    EXPECT_EQ(stored, std::vector<std::string>{"com.example.Mail"});
    EXPECT_EQ(list->list()->selectionMode(), QAbstractItemView::NoSelection);
    EXPECT_EQ(ui::disabledControlReason(*list->addButton()), "Not now");
    // Inactive and disabled are separate states. With the disabled reason cleared, being inactive
    // alone still refuses the addition, while the removal below goes through.
    list->setActive(false);
    list->setDisabledReason(std::nullopt);
    EXPECT_FALSE(list->addBundleIdentifiers({"com.example.Notes"})) << "an inactive list adds nothing";
    // Row 0 is the built-in application, so the stored entry is row 1.
    list->list()->item(1)->setSelected(true);
    list->removeSelectedApplications();
    EXPECT_TRUE(stored.empty()) << "but still removes";
}

} // namespace
} // namespace zelmar::editor
