#include "palette/coordination/panels/folder_contents/folder_contents_hover_intent.h"

#include <utility>

namespace zelmar {

void FolderContentsHoverIntent::entry(const std::optional<FolderContentsEntry>& entry, Level& level, bool isOver) {
    cancel();
    const std::optional<std::size_t> index = levels_.indexOf(level);
    if (!isOver || !index || level.presentation()->style() != FolderContentsStyle::list) {
        return;
    }
    levels_.setActive(*index);
    if (entry) {
        level.presentation()->setSelectedURL(entry->url);
        level.presentation()->setIsSortMenuSelected(false);
    }
    if (entry && entry->isDirectory) {
        schedule(level, [this, entry = *entry](Level& hovered) { commands_.openFolderLevel(entry, hovered); });
    } else {
        commands_.closeLevels(*index + 1);
    }
}

void FolderContentsHoverIntent::sortRow(Level& level, bool isOver) {
    cancel();
    const std::optional<std::size_t> index = levels_.indexOf(level);
    if (!isOver || !index) {
        return;
    }
    levels_.setActive(*index);
    level.selectsFirstAfterLoading = false;
    level.presentation()->setSelectedURL(std::nullopt);
    level.presentation()->setIsSortMenuSelected(true);
    schedule(level, [this](Level& hovered) { commands_.openSortMenu(hovered); });
}

void FolderContentsHoverIntent::sortOption(const FolderContentsSortOption& option, Level& menu, bool isOver) {
    cancel();
    const std::optional<std::size_t> index = levels_.indexOf(menu);
    if (!isOver || !index) {
        return;
    }
    levels_.setActive(*index);
    menu.presentation()->setSelectedSortOption(option);
}

void FolderContentsHoverIntent::filterFocusChanged(bool isFocused, Level& level) {
    const std::optional<std::size_t> index = levels_.indexOf(level);
    if (!isFocused || !index) {
        return;
    }
    levels_.setActive(*index);
    cancel();
}

void FolderContentsHoverIntent::schedule(Level& level, std::function<void(Level&)> action) {
    // The wait dies with the part, so the action may use it; the level may have closed meanwhile.
    intent_.schedule([this, raw = &level, action = std::move(action)] {
        if (levels_.indexOf(*raw)) {
            action(*raw);
        }
    });
}

} // namespace zelmar
