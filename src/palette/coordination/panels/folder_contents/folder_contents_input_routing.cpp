#include "palette/coordination/panels/folder_contents/folder_contents_input_routing.h"

#include "palette/coordination/panels/folder_contents_event_monitors.h"

#include <algorithm>

namespace zelmar {

namespace {

using Key = platform::KeyCode;

} // namespace

std::optional<platform::InputEvent> FolderContentsInputRouting::routeLocalEvent(const platform::InputEvent& event,
                                                                                bool isMenuTracking,
                                                                                bool isWaitingForFirstPresentation) {
    using platform::EventType;
    if (isMenuTracking) {
        return event;
    }
    if (event.type == EventType::keyDown) {
        return handleKeyDown(event, isWaitingForFirstPresentation) ? std::nullopt : std::optional(event);
    }
    const auto level = std::find_if(levels_.begin(), levels_.end(), [&event](const std::unique_ptr<Level>& each) {
        return each->view->window().windowNumber() == event.windowNumber;
    });
    if (event.type == EventType::scrollWheel) {
        if (level != levels_.end()) {
            commands_.cancelHover();
            commands_.closeLevels(static_cast<std::size_t>(level - levels_.begin()) + 1);
        }
        return event;
    }
    if (!platform::maskMatches(FolderContentsEventMonitors::kMouseDowns, event.type) || level != levels_.end()) {
        return event;
    }
    if (commands_.parentTakesMouseDown(event)) {
        return std::nullopt;
    }
    commands_.dismiss();
    return event;
}

bool FolderContentsInputRouting::handleKeyDown(const platform::InputEvent& event, bool isWaitingForFirstPresentation) {
    if (isWaitingForFirstPresentation && event.keyCode == Key::escape) {
        commands_.dismiss();
        return true;
    }
    if (levels_.empty() || !levels_.keyLevel()) {
        return false;
    }
    for (std::size_t index = 0; index < levels_.size(); ++index) {
        if (levels_[index]->view->isKey() && levels_[index]->presentation()->isFilterFocused()) {
            levels_.setActive(index);
            break;
        }
    }
    Level& level = *levels_[std::min(levels_.active(), levels_.size() - 1)];
    // Until the filter's field editor takes them, typed keys queue up so that none is lost.
    if (!level.pendingFilterEvents.empty() && level.presentation()->isFilterFocused()) {
        if (event.keyCode == Key::escape) {
            commands_.dismissFilter(level);
        } else {
            level.pendingFilterEvents.push_back(event);
        }
        return true;
    }
    if (level.isSortMenu) {
        return handleSortMenuKeyDown(event, level);
    }
    if (level.presentation()->isFilterFocused()) {
        return handleFilterKeyDown(event, level);
    }
    return handleListKeyDown(event, level);
}

bool FolderContentsInputRouting::handleFilterKeyDown(const platform::InputEvent& event, Level& level) {
    const auto visible = static_cast<std::int64_t>(level.session()->refreshSearchResult().entries().size());
    // The list takes the keyboard back when the filter loses its focus.
    const auto focusList = [&level] { level.presentation()->setIsFilterFocused(false); };
    switch (event.keyCode) {
    case Key::escape:
        commands_.dismissFilter(level);
        return true;
    case Key::downArrow:
        focusList();
        level.selectRow(0);
        return true;
    case Key::upArrow:
        focusList();
        level.selectRow(visible - 1);
        return true;
    case Key::returnKey:
    case Key::keypadEnter:
        focusList();
        if (!level.selectedRowIndex() && visible > 0) {
            level.selectRow(0);
        }
        return handleListKeyDown(event, level);
    default:
        return false;
    }
}

bool FolderContentsInputRouting::handleListKeyDown(const platform::InputEvent& event, Level& level) {
    const std::vector<FolderContentsEntry>& visible = level.session()->refreshSearchResult().entries();
    const auto entries = static_cast<std::int64_t>(visible.size());
    FolderContentsListKeyState state;
    state.entryCount = entries;
    state.rowCount = entries + footerRowCount(level.presentation()->footerActionsLayout());
    state.isIconStyle = level.presentation()->style() == FolderContentsStyle::icons;
    state.columnCount = level.presentation()->columnCount();
    state.selectedRow = level.selectedRowIndex();
    state.selectionIsFolder = state.selectedRow && *state.selectedRow >= 0 && *state.selectedRow < entries &&
                              visible[static_cast<std::size_t>(*state.selectedRow)].isDirectory;
    state.isSortRowSelected = level.presentation()->isSortMenuSelected();
    state.isFilterVisible = level.session()->isSearchVisible();
    state.hasParentLevel = levels_.active() > 0;
    const bool command = event.modifierFlags.contains(platform::ModifierFlags::command);
    commands_.cancelHover();
    level.selectsFirstAfterLoading = false;
    // A copy: the command may change what the session shows.
    const auto selectedEntry = [&level, &state] {
        return level.session()->refreshSearchResult().entries().at(static_cast<std::size_t>(*state.selectedRow));
    };
    const FolderContentsKeyCommand key = folderContentsListKey(event, state);
    switch (key.action) {
    case FolderContentsKeyAction::none:
        return false;
    case FolderContentsKeyAction::openSelection:
        commands_.openEntry(level, *state.selectedRow >= entries ? std::nullopt : std::optional(selectedEntry()),
                            command);
        return true;
    case FolderContentsKeyAction::enterSelection:
        if (state.isIconStyle) {
            commands_.navigateInto(selectedEntry(), level);
        } else {
            commands_.openFolderLevel(selectedEntry(), level);
        }
        return true;
    case FolderContentsKeyAction::beginFiltering:
        commands_.beginFiltering(event, level);
        return true;
    case FolderContentsKeyAction::goBack:
        commands_.goBack(level);
        return true;
    default:
        perform(key, level);
        return true;
    }
}

bool FolderContentsInputRouting::handleSortMenuKeyDown(const platform::InputEvent& event, Level& menu) {
    commands_.cancelHover();
    const FolderContentsKeyCommand key = folderContentsSortMenuKey(event, menu.presentation()->selectedSortOption());
    if (key.action == FolderContentsKeyAction::none) {
        return false;
    }
    perform(key, menu);
    return true;
}

void FolderContentsInputRouting::perform(const FolderContentsKeyCommand& key, Level& level) {
    switch (key.action) {
    case FolderContentsKeyAction::dismiss:
        commands_.dismiss();
        break;
    case FolderContentsKeyAction::openSortMenu:
        commands_.openSortMenu(level);
        break;
    case FolderContentsKeyAction::selectFirstRow:
        level.selectFirstRow();
        break;
    case FolderContentsKeyAction::returnToParent:
        commands_.closeLevels(levels_.active());
        levels_.makeKey(levels_.active());
        break;
    case FolderContentsKeyAction::selectRow:
        level.selectRow(key.row);
        if (key.closesNested) {
            commands_.closeLevels(levels_.active() + 1);
        }
        break;
    case FolderContentsKeyAction::chooseSortOption:
        commands_.chooseSortOption(*key.sortOption, level);
        break;
    case FolderContentsKeyAction::selectSortOption:
        level.presentation()->setSelectedSortOption(*key.sortOption);
        break;
    default:
        break;
    }
}

} // namespace zelmar
