/*
 * Keeps the open levels in parent-to-child order and takes them down from the deepest up. Closing
 * detaches and empties each level at once, then parks it in a shared list that a posted task
 * clears. The active and key indexes are corrected only after the levels are erased, since both
 * must refer to what remains.
 */
#include "palette/coordination/panels/folder_contents_level_stack.h"

#include <algorithm>
#include <iterator>

namespace zelmar {

std::optional<std::size_t> FolderContentsLevelStack::indexOf(const FolderContentsLevel& level) const {
    for (std::size_t index = 0; index < levels_.size(); ++index) {
        if (levels_[index].get() == &level) {
            return index;
        }
    }
    return std::nullopt;
}

void FolderContentsLevelStack::makeKey(std::size_t index) {
    if (index < levels_.size()) {
        levels_[index]->view->makeKey();
        keyLevel_ = index;
    }
}

void FolderContentsLevelStack::close(std::size_t from, platform::OwnWindow* rootParent) {
    if (from >= levels_.size()) {
        return;
    }
    const bool closesKey = keyLevel_ && *keyLevel_ >= from;
    // Runs backwards so that a level's parent is still in place when its window is detached: with
    // 3 levels and `from` 1, it visits 2 and then 1.
    for (std::size_t index = levels_.size(); index-- > from;) {
        FolderContentsLevel& level = *levels_[index];
        if (level.loadTask) {
            level.loadTask->cancel();
        }
        // A sort menu shares its parent's session, so cancelling here would stop work of a level
        // that may stay open.
        if (!level.isSortMenu) {
            level.navigation.cancelAll();
        }
        platform::OwnWindow& window = level.view->window();
        if (platform::OwnWindow* parent = index == 0 ? rootParent : &levels_[index - 1]->view->window()) {
            parent->removeChildWindow(window);
        }
        window.orderOut();
        level.view->clearContent();
    }
    std::move(levels_.begin() + static_cast<std::ptrdiff_t>(from), levels_.end(), std::back_inserter(*closed_));
    levels_.erase(levels_.begin() + static_cast<std::ptrdiff_t>(from), levels_.end());
    // The task holds the list weakly: if the stack is destroyed first, the levels go with it and
    // the task does nothing.
    mainExecutor_->post([weak = std::weak_ptr<Levels>(closed_)] {
        if (const std::shared_ptr<Levels> closed = weak.lock()) {
            closed->clear();
        }
    });
    // If level 2 was active and levels from 1 on close, one level remains and the active index
    // becomes 0.
    active_ = levels_.empty() ? 0 : std::min(active_, levels_.size() - 1);
    if (closesKey) {
        keyLevel_.reset();
        if (!levels_.empty()) {
            makeKey(active_);
        }
    }
}

} // namespace zelmar
