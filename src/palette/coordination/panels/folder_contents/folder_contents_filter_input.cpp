#include "palette/coordination/panels/folder_contents/folder_contents_filter_input.h"

#include "foundation/async/cancellation.h"

#include <algorithm>
#include <utility>

namespace zelmar {

FolderContentsFilterInput::~FolderContentsFilterInput() {
    for (const TaskHandle<void>& replay : replays_) {
        replay.cancel();
    }
}

void FolderContentsFilterInput::begin(const platform::InputEvent& event, Level& level) {
    if (const std::optional<std::size_t> index = levels_.indexOf(level)) {
        levels_.makeKey(*index);
    }
    level.pendingFilterEvents.push_back(event);
    level.session()->setIsSearchVisible(true);
    level.presentation()->setIsFilterFocused(true);
    commands_.closeLevels(levels_.active() + 1);
    commands_.resultsChanged(level);
}

void FolderContentsFilterInput::editorReady(Level& level) {
    std::erase_if(replays_, [](const TaskHandle<void>& replay) { return replay.isFinished(); });
    replays_.push_back(spawn(*mainExecutor_, replay(this, &level, level.session())));
}

Task<void> FolderContentsFilterInput::replay(FolderContentsFilterInput* self, Level* level,
                                             std::weak_ptr<FolderContentsSession> session) {
    // Cancelled when the part went: nothing of it may be touched then.
    if (currentTaskIsCancelled() || !self->levels_.indexOf(*level) || level->session() != session.lock() ||
        !level->session()->isSearchVisible() || !level->presentation()->isFilterFocused()) {
        co_return;
    }
    std::vector<platform::InputEvent> events = std::exchange(level->pendingFilterEvents, {});
    if (!events.empty()) {
        level->view->interpretFilterKeys(events);
    }
}

void FolderContentsFilterInput::dismiss(Level& level) {
    level.pendingFilterEvents.clear();
    // The view gives the keyboard back to the list when the filter loses its focus.
    level.presentation()->setIsFilterFocused(false);
    level.session()->setSearchQuery("");
    level.session()->setIsSearchVisible(false);
    commands_.resultsChanged(level);
}

void FolderContentsFilterInput::applyCaseSensitivity(bool caseSensitive) {
    for (const std::unique_ptr<Level>& level : levels_) {
        if (level->isSortMenu) {
            continue;
        }
        level->session()->setIsSearchCaseSensitive(caseSensitive);
        for (const FolderContentsNavigationState::HistoryEntry& entry : level->navigation.history()) {
            entry.session->setIsSearchCaseSensitive(caseSensitive);
        }
    }
    commands_.updatePlacement();
}

} // namespace zelmar
