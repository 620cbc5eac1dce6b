// The editor's Folders tab as the program opens it: the contents style and the six click pickers
// show the palette's settings and write through the palette model into the store.

#include "support/app/editor_tab_fixture.h"

#include "editor/sections/folders/folders_tab.h"
#include "editor/widgets/menu_picker.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

// Opens the Folders tab on a seeded palette, works its pickers and reset button, and reads the
// result back from the store once settle() has run. The click tests loop over kFolderClickFields
// and use editor::folderClickAction to reach the setting behind each field, so one loop body
// serves all the pickers.
class FoldersTabCompositionTest : public EditorTabTest {
protected:
    editor::FoldersTab* openFoldersTab(const std::function<void(PaletteConfiguration&)>& adjust = {}) {
        PaletteConfiguration configuration = PaletteConfiguration::makeNew("Folders", record);
        if (adjust) {
            adjust(configuration);
        }
        return openTab<editor::FoldersTab>(configuration, editor::PalettesEditorTab::folders);
    }
};

TEST_F(FoldersTabCompositionTest, ClickPickersListDoNothingLastBehindADivider) {
    editor::FoldersTab* tab = openFoldersTab();
    ASSERT_NE(tab, nullptr);
    // The divider counts as an entry of its own in the listed titles, which is why a dash stands
    // between Context Menu and Do Nothing.
    for (const editor::FolderClickField field : editor::kFolderClickFields) {
        EXPECT_EQ(tab->clickPicker(field)->listedTitles(),
                  (QStringList{"Open in Finder", "Reveal in Finder", "View Contents", "Context Menu", "\u2014",
                               "Do Nothing"}));
    }
    EXPECT_EQ(tab->contentsStylePicker()->listedTitles(), (QStringList{"List", "Icon"}));
}

TEST_F(FoldersTabCompositionTest, PickersStoreTheirOwnFieldOnly) {
    editor::FoldersTab* tab = openFoldersTab();
    ASSERT_NE(tab, nullptr);
    // Both styles are chosen in turn, so at least one choice is a real change whichever style the
    // palette starts with.
    for (const FolderContentsStyle style : {FolderContentsStyle::icons, FolderContentsStyle::list}) {
        ASSERT_TRUE(tab->contentsStylePicker()->choose(static_cast<int>(style)));
        settle();
        EXPECT_EQ(stored().folderContentsStyle, style);
    }
    for (const editor::FolderClickField field : editor::kFolderClickFields) {
        SCOPED_TRACE(static_cast<int>(field));
        // Taken anew for each field, since the fields handled earlier already hold doNothing.
        const PaletteConfiguration before = stored();
        ASSERT_TRUE(tab->clickPicker(field)->choose(static_cast<int>(FolderClickAction::doNothing)));
        settle();
        PaletteConfiguration expected = before;
        // folderClickAction gives access to the setting itself, so assigning to the result changes
        // the expected configuration.
        editor::folderClickAction(expected, field) = FolderClickAction::doNothing;
        PaletteConfiguration after = stored();
        EXPECT_EQ(editor::folderClickAction(after, field), FolderClickAction::doNothing);
        // The inner loop compares all click fields, so a picker wired to a neighbour's setting is
        // caught even though its own value looks right.
        for (const editor::FolderClickField other : editor::kFolderClickFields) {
            EXPECT_EQ(editor::folderClickAction(after, other), editor::folderClickAction(expected, other));
        }
        EXPECT_EQ(tab->clickPicker(field)->currentValue(), static_cast<int>(FolderClickAction::doNothing));
    }
}

TEST_F(FoldersTabCompositionTest, ResetWritesTheDefaultsAndKeepsTheContentsStyle) {
    // Each click field is seeded with contextMenu. Five of the defaults listed below differ from
    // it; Control-click defaults to contextMenu as well and so keeps its value.
    editor::FoldersTab* tab = openFoldersTab([](PaletteConfiguration& c) {
        c.folderContentsStyle = FolderContentsStyle::icons;
        for (const editor::FolderClickField field : editor::kFolderClickFields) {
            editor::folderClickAction(c, field) = FolderClickAction::contextMenu;
        }
    });
    ASSERT_NE(tab, nullptr);
    tab->resetButton()->click();
    settle();
    struct Case {
        editor::FolderClickField field;
        FolderClickAction action;
    };
    PaletteConfiguration after = stored();
    for (const Case& test : {Case{editor::FolderClickField::click, FolderClickAction::showContents},
                             Case{editor::FolderClickField::optionClick, FolderClickAction::doNothing},
                             Case{editor::FolderClickField::commandClick, FolderClickAction::revealInFinder},
                             Case{editor::FolderClickField::commandOptionClick, FolderClickAction::openInFinder},
                             Case{editor::FolderClickField::controlClick, FolderClickAction::contextMenu},
                             Case{editor::FolderClickField::shiftClick, FolderClickAction::doNothing}}) {
        SCOPED_TRACE(static_cast<int>(test.field));
        EXPECT_EQ(editor::folderClickAction(after, test.field), test.action);
        EXPECT_EQ(tab->clickPicker(test.field)->currentValue(), static_cast<int>(test.action));
    }
    // The contents style is not a click setting, so the reset leaves it at the seeded icons.
    EXPECT_EQ(after.folderContentsStyle, FolderContentsStyle::icons);

    // Pressed again over the defaults it is still a plain edit that changes nothing.
    tab->resetButton()->click();
    settle();
    // Compares the whole configuration with the snapshot taken after the first press, so a second
    // press must not alter any setting.
    EXPECT_EQ(stored(), after);
}

} // namespace
} // namespace zelmar::app
