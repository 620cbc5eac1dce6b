/*
 * Turns a key event and a snapshot of a level's state into a command value, touching no view or
 * session. Lists and sort menus have separate switches; the small builders above them fill in the
 * fields an action uses and leave the rest at their defaults. The list switch falls back to the
 * text test, so a key with its own case never reaches the filter as text. Rows are computed by
 * clamping, not wrapping.
 */
#include "palette/coordination/panels/folder_contents_keys.h"

#include "foundation/text/utf.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar {

namespace {

using Key = platform::KeyCode;
using Action = FolderContentsKeyAction;

// A control character, or one of the platform's function-key characters (U+F700 to U+F8FF).
bool containsControlOrFunctionKey(std::string_view text) {
    // Text that does not convert counts as containing a control character, so it never opens the
    // filter.
    const std::optional<std::u16string> units = utf8ToUtf16(text);
    if (!units) {
        return true;
    }
    return std::any_of(units->begin(), units->end(), [](char16_t unit) {
        // Tab (0x09) and Delete (0x7F) match while a space (0x20) does not. Characters outside the
        // 16-bit range arrive as surrogates, D800 to DFFF, which lie below F700 and so pass as
        // text.
        return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F) || (unit >= 0xF700 && unit <= 0xF8FF);
    });
}

FolderContentsKeyCommand act(Action action) {
    return {action, 0, false, std::nullopt};
}

FolderContentsKeyCommand selectRow(std::int64_t row, bool closesNested) {
    return {Action::selectRow, row, closesNested, std::nullopt};
}

FolderContentsKeyCommand sortOption(Action action, const FolderContentsSortOption& option) {
    return {action, 0, false, option};
}

} // namespace

bool typesFilterText(const platform::InputEvent& event) {
    using platform::ModifierFlags;
    if (event.modifierFlags.contains(ModifierFlags::command) || event.modifierFlags.contains(ModifierFlags::control)) {
        return false;
    }
    // An Option dead key can arrive with no characters of its own; the key's plain character then
    // stands in, so the key still counts as typing.
    const std::string& text = event.characters.empty() && event.modifierFlags.contains(ModifierFlags::option)
                                  ? event.charactersIgnoringModifiers
                                  : event.characters;
    return !text.empty() && !containsControlOrFunctionKey(text);
}

FolderContentsKeyCommand folderContentsListKey(const platform::InputEvent& event,
                                               const FolderContentsListKeyState& state) {
    const bool icons = state.isIconStyle;
    const std::int64_t total = state.rowCount;
    // At least 1, so that a column count of 0 cannot leave Up and Down without movement.
    const std::int64_t step = icons ? std::max<std::int64_t>(state.columnCount, 1) : 1;
    const std::optional<std::int64_t>& selected = state.selectedRow;
    const bool command = event.modifierFlags.contains(platform::ModifierFlags::command);
    // A root level has nowhere to return to, but the key is still taken and does not go on to the
    // view.
    const Action returnToParent = state.hasParentLevel ? Action::returnToParent : Action::consume;
    switch (event.keyCode) {
    case Key::escape:
        return act(Action::dismiss);
    case Key::returnKey:
    case Key::keypadEnter:
        // Tested before the selection, because the sort row also has a row number and would
        // otherwise be opened like an entry.
        if (state.isSortRowSelected) {
            return act(Action::openSortMenu);
        }
        return act(selected ? Action::openSelection : Action::selectFirstRow);
    case Key::deleteKey:
        if (state.isFilterVisible) {
            return act(Action::beginFiltering);
        }
        return act(icons ? Action::goBack : returnToParent);
    case Key::leftArrow:
        if (!icons) {
            return act(returnToParent);
        }
        if (command) {
            return act(Action::goBack);
        }
        return selectRow(std::max<std::int64_t>(0, selected ? *selected - 1 : 1), false);
    case Key::rightArrow:
        if (icons && !command) {
            // With nothing selected, -1 + 1 gives row 0. Unlike Up and Down, sideways moves leave
            // `closesNested` false.
            return selectRow(std::min(total - 1, selected.value_or(-1) + 1), false);
        }
        // From here on the key is Right in the list or Command-Right in the icon style; both may
        // enter a selected folder.
        if (!icons && state.isSortRowSelected) {
            return act(Action::openSortMenu);
        }
        // Footer rows are numbered from `entryCount` up, so this bound keeps them from being
        // entered as folders.
        if (selected && *selected < state.entryCount && state.selectionIsFolder) {
            return act(Action::enterSelection);
        }
        return act(Action::consume);
    case Key::downArrow:
    case Key::upArrow: {
        const bool down = event.keyCode == Key::downArrow;
        if (!selected) {
            // With no rows at all, Up asks for row -1, which FolderContentsLevel::selectRow
            // answers by clearing the selection.
            return selectRow(down ? 0 : total - 1, true);
        }
        // In a grid of 10 rows and 4 columns, Down from row 7 gives 11 and is clamped to 9, the
        // last row; Up from row 2 gives -2 and is clamped to 0.
        return selectRow(std::min(total - 1, std::max<std::int64_t>(0, *selected + (down ? step : -step))), true);
    }
    case Key::home:
        return selectRow(0, true);
    case Key::end:
        return selectRow(total - 1, true);
    default:
        return act(typesFilterText(event) ? Action::beginFiltering : Action::none);
    }
}

FolderContentsKeyCommand folderContentsSortMenuKey(const platform::InputEvent& event,
                                                   const std::optional<FolderContentsSortOption>& selected) {
    // The arrows, Home and End take the front or back of this list, so it must not be empty.
    const std::vector<FolderContentsSortOption>& options = FolderContentsSortOption::allCases();
    // The end position stands both for no selection and for an option not in the list; Down then
    // starts at the first option and Up at the last.
    const auto position = selected ? std::find(options.begin(), options.end(), *selected) : options.end();
    switch (event.keyCode) {
    case Key::returnKey:
    case Key::keypadEnter:
    case Key::space:
        return selected ? sortOption(Action::chooseSortOption, *selected) : act(Action::selectFirstRow);
    case Key::escape:
        return act(Action::dismiss);
    case Key::leftArrow:
        return act(Action::returnToParent);
    case Key::downArrow:
        // The smaller of the next position and the last one keeps Down on the last option instead
        // of stepping past the end.
        return sortOption(Action::selectSortOption,
                          position == options.end() ? options.front() : *std::min(position + 1, options.end() - 1));
    case Key::upArrow:
        return sortOption(Action::selectSortOption, position == options.end()
                                                        ? options.back()
                                                        : *(position == options.begin() ? position : position - 1));
    case Key::home:
        return sortOption(Action::selectSortOption, options.front());
    case Key::end:
        return sortOption(Action::selectSortOption, options.back());
    case Key::rightArrow:
        return act(Action::consume);
    default:
        return act(Action::none);
    }
}

} // namespace zelmar
