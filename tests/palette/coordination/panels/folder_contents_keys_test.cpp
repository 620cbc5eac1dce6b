/*
 * Checks the two functions that turn a key event into a command for the folder popup, one for its
 * list or grid and one for its sort menu. Each test passes an event with the current selection and
 * compares the returned command, so no window or controller is involved. The list function also
 * depends on the style, the column count, the filter and whether a parent level exists, which the
 * state builders below fill in.
 */
#include "palette/coordination/panels/folder_contents_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelmar {
namespace {

using Action = FolderContentsKeyAction;
using platform::ModifierFlags;

// Leaves the characters unset, so the key code and modifiers alone decide the command. The typing
// checks set the text themselves.
platform::InputEvent key(std::uint16_t code, ModifierFlags modifiers = {}) {
    platform::InputEvent event;
    event.type = platform::EventType::keyDown;
    event.keyCode = code;
    event.modifierFlags = modifiers;
    return event;
}

// Expected selection of a row. In the cases below up, down and end want closesNested true, while
// left and right in the grid want it false.
FolderContentsKeyCommand row(std::int64_t number, bool closesNested) {
    return {Action::selectRow, number, closesNested, std::nullopt};
}

// For commands that carry no row: the number stays 0 and must match too, because whole commands
// are compared.
FolderContentsKeyCommand act(Action action) {
    return {action, 0, false, std::nullopt};
}

// A grid of 10 entries, 4 columns, with the folder's own row after them (11 rows).
FolderContentsListKeyState iconGrid(std::optional<std::int64_t> selected) {
    FolderContentsListKeyState state;
    state.entryCount = 10;
    state.rowCount = 11;
    state.isIconStyle = true;
    state.columnCount = 4;
    state.selectedRow = selected;
    return state;
}

// A list of 3 entries with the "Sort By" and folder rows after them (5 rows), in a nested level.
FolderContentsListKeyState nestedList(std::optional<std::int64_t> selected) {
    FolderContentsListKeyState state;
    state.entryCount = 3;
    state.rowCount = 5;
    state.selectedRow = selected;
    // Rows 0 to 2 are entries, 3 is the sort row and 4 the folder row. An empty selection compares
    // unequal to 3, so the flag is then false.
    state.isSortRowSelected = selected == 3;
    state.hasParentLevel = true;
    return state;
}

TEST(FolderContentsKeysTest, ListKeysMoveTheSelectionWithinTheRowsAndOpenWhatIsSelected) {
    using K = platform::KeyCode;
    struct Case {
        const char* name;
        platform::InputEvent event;
        FolderContentsListKeyState state;
        FolderContentsKeyCommand expected;
    };
    // Each variant changes one flag of a builder's state, so that flag alone accounts for the
    // different command.
    FolderContentsListKeyState folderSelected = nestedList(1);
    folderSelected.selectionIsFolder = true;
    FolderContentsListKeyState filtering = iconGrid(2);
    filtering.isFilterVisible = true;
    FolderContentsListKeyState rootList = nestedList(0);
    rootList.hasParentLevel = false;
    // Up and down in the grid move by its 4 columns and are held to rows 0 to 10: 5 + 4 = 9, 9 + 4
    // = 13 becomes 10, and 2 - 4 = -2 becomes 0. Left and right step by one in the grid, but in a
    // list they leave or enter a level.
    const Case cases[] = {
        {"grid down moves a row of columns", key(K::downArrow), iconGrid(5), row(9, true)},
        {"grid down stops at the last row", key(K::downArrow), iconGrid(9), row(10, true)},
        {"grid up stops at the first row", key(K::upArrow), iconGrid(2), row(0, true)},
        {"down with nothing selected starts at the top", key(K::downArrow), iconGrid(std::nullopt), row(0, true)},
        {"up with nothing selected starts at the bottom", key(K::upArrow), iconGrid(std::nullopt), row(10, true)},
        {"grid right moves by one", key(K::rightArrow), iconGrid(3), row(4, false)},
        {"grid right stops at the last row", key(K::rightArrow), iconGrid(10), row(10, false)},
        {"grid right with nothing selected takes the first", key(K::rightArrow), iconGrid(std::nullopt), row(0, false)},
        {"grid left stops at the first", key(K::leftArrow), iconGrid(0), row(0, false)},
        {"grid left with nothing selected takes the second", key(K::leftArrow), iconGrid(std::nullopt), row(1, false)},
        {"command left goes back", key(K::leftArrow, ModifierFlags{ModifierFlags::command}), iconGrid(3),
         act(Action::goBack)},
        {"delete goes back in the grid", key(K::deleteKey), iconGrid(3), act(Action::goBack)},
        {"delete edits a visible filter", key(K::deleteKey), filtering, act(Action::beginFiltering)},
        {"home and end", key(K::end), nestedList(0), row(4, true)},
        {"list down moves one row", key(K::downArrow), nestedList(1), row(2, true)},
        {"list left returns to the parent", key(K::leftArrow), nestedList(1), act(Action::returnToParent)},
        {"the root list has no parent", key(K::leftArrow), rootList, act(Action::consume)},
        {"right opens a selected folder", key(K::rightArrow), folderSelected, act(Action::enterSelection)},
        {"right on a file does nothing", key(K::rightArrow), nestedList(1), act(Action::consume)},
        {"right on the sort row opens the menu", key(K::rightArrow), nestedList(3), act(Action::openSortMenu)},
        {"return on the sort row opens the menu", key(K::returnKey), nestedList(3), act(Action::openSortMenu)},
        {"return opens the selection", key(K::keypadEnter), nestedList(4), act(Action::openSelection)},
        {"return with nothing selected selects", key(K::returnKey), nestedList(std::nullopt),
         act(Action::selectFirstRow)},
        {"escape dismisses", key(K::escape), nestedList(1), act(Action::dismiss)},
    };
    for (const Case& test : cases) {
        // One loop body checks all the cases, so the trace is what tells which of them failed.
        SCOPED_TRACE(test.name);
        EXPECT_EQ(folderContentsListKey(test.event, test.state), test.expected);
    }

    // Both events below keep key code 0 and differ only in their text: a letter starts filtering,
    // a control character yields none.
    platform::InputEvent typed = key(0);
    typed.characters = "a";
    EXPECT_EQ(folderContentsListKey(typed, nestedList(0)).action, Action::beginFiltering);
    typed.characters = "\x1B";
    EXPECT_EQ(folderContentsListKey(typed, nestedList(0)).action, Action::none);
}

TEST(FolderContentsKeysTest, SortMenuKeysMoveWithinTheOptionsWithoutWrapping) {
    using K = platform::KeyCode;
    const std::vector<FolderContentsSortOption>& options = FolderContentsSortOption::allCases();
    // The option travels inside the command. The row number stays 0, since the sort menu selects
    // by option and not by row.
    const auto selects = [](const FolderContentsSortOption& option) {
        return FolderContentsKeyCommand{Action::selectSortOption, 0, false, option};
    };
    // With nothing selected, down enters at the first option and up at the last. At either end the
    // same option is selected again.
    EXPECT_EQ(folderContentsSortMenuKey(key(K::downArrow), std::nullopt), selects(options.front()));
    EXPECT_EQ(folderContentsSortMenuKey(key(K::upArrow), std::nullopt), selects(options.back()));
    EXPECT_EQ(folderContentsSortMenuKey(key(K::downArrow), options[1]), selects(options[2]));
    EXPECT_EQ(folderContentsSortMenuKey(key(K::downArrow), options.back()), selects(options.back()));
    EXPECT_EQ(folderContentsSortMenuKey(key(K::upArrow), options.front()), selects(options.front()));
    EXPECT_EQ(folderContentsSortMenuKey(key(K::home), options[3]), selects(options.front()));
    // Space chooses the option already selected, so the command has to carry options[3] back
    // unchanged.
    EXPECT_EQ(folderContentsSortMenuKey(key(K::space), options[3]),
              (FolderContentsKeyCommand{Action::chooseSortOption, 0, false, options[3]}));
    // Without a selected option, return chooses nothing and asks for the first row instead.
    EXPECT_EQ(folderContentsSortMenuKey(key(K::returnKey), std::nullopt).action, Action::selectFirstRow);
    EXPECT_EQ(folderContentsSortMenuKey(key(K::leftArrow), options[3]).action, Action::returnToParent);
    // Right changes nothing but still yields consume, while a key the menu does not know yields
    // none, so a caller can tell the two apart.
    EXPECT_EQ(folderContentsSortMenuKey(key(K::rightArrow), options[3]).action, Action::consume);
    EXPECT_EQ(folderContentsSortMenuKey(key(0), options[3]).action, Action::none);
}

} // namespace
} // namespace zelmar
