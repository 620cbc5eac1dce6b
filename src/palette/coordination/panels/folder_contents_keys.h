#pragma once

// FolderContentsKeys: what a key typed in a level of the folder-contents popup asks for, as a
// value: the popup's controller does it. The list of a level and a sort-menu level each have their
// keys; Escape always dismisses the popup.
//
// List keys, with rows numbered as FolderContentsLevel numbers them:
// - Return and Enter open the sort menu from its row, select the first row when none is selected,
//   and otherwise open the selection (Command: reveal it in the Finder).
// - The arrows move the selection: a row up or down in the list, a grid row in the icon style,
//   where left and right move by one and Command-Left goes back; Right opens a selected folder
//   (or the sort menu from its row) and Left returns to the parent level. Home and End select the
//   first and last rows. Moving the selection closes the levels opened from this one.
// - Delete edits a visible filter, goes back in the icon style, or returns to the parent level.
// - A key that types text opens the filter with it; other keys are not the list's.
// A sort menu moves its selected option with the arrows, Home and End, chooses it with Return,
// Enter or Space, and returns to its level with Left.

#include "items/folder_contents/folder_contents_presentation.h"

#include "platform/windows/input_event.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace zelmar {

enum class FolderContentsKeyAction {
    // Not a key of the level: it goes on to the view.
    none,
    // Taken, with nothing to do.
    consume,
    dismiss,
    openSortMenu,
    selectFirstRow,
    // Opens the selected entry, or the folder itself from its own row.
    openSelection,
    beginFiltering,
    goBack,
    // Closes the level and returns to its parent.
    returnToParent,
    // Selects `row`; with `closesNested`, the levels opened from this one close.
    selectRow,
    // Opens the selected folder: in place in the icon style, as a nested level in the list style.
    enterSelection,
    // Sort menus: chooses `sortOption`.
    chooseSortOption,
    // Sort menus: selects `sortOption`.
    selectSortOption,
};

struct FolderContentsKeyCommand {
    FolderContentsKeyAction action = FolderContentsKeyAction::none;
    std::int64_t row = 0;
    bool closesNested = false;
    std::optional<FolderContentsSortOption> sortOption;

    bool operator==(const FolderContentsKeyCommand&) const = default;
};

// What the list keys look at.
struct FolderContentsListKeyState {
    // Visible entries, and every row with the footer rows.
    std::int64_t entryCount = 0;
    std::int64_t rowCount = 0;
    bool isIconStyle = false;
    // Columns of the icon grid.
    std::int64_t columnCount = 1;
    std::optional<std::int64_t> selectedRow;
    // Whether the selected row is an entry that is a folder.
    bool selectionIsFolder = false;
    bool isSortRowSelected = false;
    bool isFilterVisible = false;
    bool hasParentLevel = false;
};

FolderContentsKeyCommand folderContentsListKey(const platform::InputEvent& event,
                                               const FolderContentsListKeyState& state);
FolderContentsKeyCommand folderContentsSortMenuKey(const platform::InputEvent& event,
                                                   const std::optional<FolderContentsSortOption>& selected);

// Whether a key types text, which opens the filter: no Command or Control, and no control or
// function-key character.
bool typesFilterText(const platform::InputEvent& event);

} // namespace zelmar
