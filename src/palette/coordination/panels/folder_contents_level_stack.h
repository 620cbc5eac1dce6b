#pragma once

// FolderContentsLevelStack: the open levels of the folder-contents popup, root first, each one's
// window a child of the one before it (the root's of the palette window); with the active level,
// which keys go to, and the level whose window was made key.
//
// - Closing levels stops their loads and their sessions, takes their windows from their parents
//   and orders them out at once; the levels themselves go on the next main turn, so that the key
//   or click that closed them finishes its delivery to windows that still exist.
// - The active level stays within the open levels; when the key level closes, the active level
//   that remains becomes key.
// Main thread only.

#include "palette/coordination/panels/folder_contents_level.h"

#include "foundation/async/executors/executor.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace zelmar {

class FolderContentsLevelStack {
public:
    using Levels = std::vector<std::unique_ptr<FolderContentsLevel>>;

    explicit FolderContentsLevelStack(Executor* mainExecutor) : mainExecutor_(mainExecutor) {}
    FolderContentsLevelStack(const FolderContentsLevelStack&) = delete;
    FolderContentsLevelStack& operator=(const FolderContentsLevelStack&) = delete;

    const Levels& levels() const { return levels_; }
    bool empty() const { return levels_.empty(); }
    std::size_t size() const { return levels_.size(); }
    const std::unique_ptr<FolderContentsLevel>& front() const { return levels_.front(); }
    const std::unique_ptr<FolderContentsLevel>& operator[](std::size_t index) const { return levels_[index]; }
    Levels::const_iterator begin() const { return levels_.begin(); }
    Levels::const_iterator end() const { return levels_.end(); }
    std::optional<std::size_t> indexOf(const FolderContentsLevel& level) const;

    void push(std::unique_ptr<FolderContentsLevel> level) { levels_.push_back(std::move(level)); }
    // Closes the levels from `from` on; `rootParent` holds the root level's window.
    void close(std::size_t from, platform::OwnWindow* rootParent);

    void makeKey(std::size_t index);
    const std::optional<std::size_t>& keyLevel() const { return keyLevel_; }
    std::size_t active() const { return active_; }
    void setActive(std::size_t index) { active_ = index; }

private:
    Executor* mainExecutor_;
    Levels levels_;
    // Closed levels, ordered out and emptied, whose windows go on the next main turn.
    std::shared_ptr<Levels> closed_ = std::make_shared<Levels>();
    std::size_t active_ = 0;
    std::optional<std::size_t> keyLevel_;
};

} // namespace zelmar
