// The rows of the editor's application lists as the program composes them: each shows one line of
// name and one of identifier, whatever a stored entry holds; an entry too long or with control
// characters is shown cut and spelled out, and is kept whole in the list. An empty list's prompt is
// drawn in the secondary style, the reason it cannot be used fainter still.

#include "support/app/application_list_fixture.h"

#include <QLabel>
#include <QListWidget>

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

using ApplicationListRowsTest = ApplicationListTest;

TEST_F(ApplicationListRowsTest, OddEntriesShowOnTwoLinesAndAreKeptWhole) {
    const std::string longIdentifier(10'000, 'a');
    const std::string controlled = "com.example.\nNotes\x01";
    editor::ApplicationBundleIdentifierListEditor* list = openExclusionList({longIdentifier, controlled});
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->list()->count(), 2);
    for (int row = 0; row < list->list()->count(); ++row) {
        SCOPED_TRACE(row);
        const QStringList lines = list->list()->item(row)->text().split('\n');
        ASSERT_EQ(lines.size(), 2) << "a name line and an identifier line";
        EXPECT_LT(lines[1].size(), 300) << "cut for the row";
    }
    EXPECT_EQ(list->list()->item(1)->text(), "com.example.\\nNotes\\u{1}\ncom.example.\\nNotes\\u{1}");

    // Selecting and removing work on the entries as stored.
    list->list()->item(0)->setSelected(true);
    EXPECT_EQ(list->selection(), editor::BundleIdentifierSet{longIdentifier});
    list->removeSelectedApplications();
    settle();
    EXPECT_EQ(stored().excludedRunningApplicationBundleIdentifiers, std::vector<std::string>{controlled});
}

TEST_F(ApplicationListRowsTest, AnEmptyListsPromptIsSecondaryAndItsReasonFainterStill) {
    editor::ApplicationBundleIdentifierListEditor* list = openExclusionList();
    ASSERT_NE(list, nullptr);
    const QColor secondary = list->palette().color(QPalette::Active, QPalette::PlaceholderText);
    const auto shown = [&] { return list->prompt()->palette().color(QPalette::Active, QPalette::WindowText); };
    EXPECT_FALSE(list->prompt()->isHidden());
    EXPECT_EQ(shown(), secondary);
    list->setDisabledReason(QString("Not now"));
    EXPECT_EQ(list->prompt()->text(), "Not now");
    EXPECT_EQ(shown().rgb(), secondary.rgb());
    EXPECT_LT(shown().alphaF(), secondary.alphaF()) << "the reason is drawn fainter than the prompt";
    list->setDisabledReason(std::nullopt);
    EXPECT_EQ(shown(), secondary);
}

} // namespace
} // namespace zelmar::app
