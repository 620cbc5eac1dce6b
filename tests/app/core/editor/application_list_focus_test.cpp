// The keyboard of the editor's application lists as the program composes them: a row selected by a
// click or by an addition gives the list the keyboard once the update has finished, so the arrow
// keys move the selection at once; an entry the host takes away leaves its focus request behind.

#include "support/app/application_list_fixture.h"

#include <QListWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

class ApplicationListFocusTest : public ApplicationListTest {
protected:
    static QWidget* focused(const editor::ApplicationBundleIdentifierListEditor& editor) {
        return editor.window()->focusWidget();
    }
};

TEST_F(ApplicationListFocusTest, ASelectedRowGivesTheListTheKeyboardAfterTheUpdate) {
    editor::ApplicationBundleIdentifierListEditor* editor =
        openExclusionList({"com.example.Mail", "com.example.Notes"});
    ASSERT_NE(editor, nullptr);
    struct Selection {
        const char* name;
        std::function<void()> select;
    };
    const std::vector<Selection> selections{
        {"a click on a row", [&] { editor->list()->item(1)->setSelected(true); }},
        {"an addition", [&] { EXPECT_TRUE(editor->addBundleIdentifiers({"com.example.Maps"})); }},
    };
    for (const Selection& selection : selections) {
        SCOPED_TRACE(selection.name);
        editor->setSelection({});
        editor->addButton()->setFocus();
        settle();
        selection.select();
        EXPECT_EQ(focused(*editor), editor->addButton()) << "not while the update runs";
        settle();
        EXPECT_EQ(focused(*editor), editor->list());
    }
}

TEST_F(ApplicationListFocusTest, AnEntryTakenAwayBeforeItsFocusLeavesNoRequestBehind) {
    editor::ApplicationBundleIdentifierListEditor* editor =
        openExclusionList({"com.example.Mail", "com.example.Notes"});
    ASSERT_NE(editor, nullptr);
    editor->addButton()->setFocus();
    editor->setSelection({"com.example.Notes"});
    ASSERT_NE(editor->focusBridge("com.example.Notes"), nullptr);
    EXPECT_TRUE(editor->focusBridge("com.example.Notes")->requestsFocus());
    EXPECT_FALSE(editor->focusBridge("com.example.Mail")->requestsFocus());

    // Another editor of the palette takes the entry away before the attempt runs.
    PaletteConfiguration changed = model()->configuration();
    changed.excludedRunningApplicationBundleIdentifiers = {"com.example.Mail"};
    model()->setConfiguration(changed);
    editor->refresh();
    settle();
    EXPECT_EQ(editor->focusBridge("com.example.Notes"), nullptr);
    EXPECT_TRUE(editor->selection().empty());
    EXPECT_EQ(focused(*editor), editor->addButton());
}

} // namespace
} // namespace zelmar::app
