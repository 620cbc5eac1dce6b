#pragma once

// FolderContentsHoverIntent: what the pointer resting in the folder-contents popup does. Entering
// a list row selects it and makes its level the active one; resting on a folder row long enough
// opens its nested level, and resting on "Sort By" its sort menu, both without taking the
// keyboard; a row that is no folder closes the levels opened from its level. Entering a sort
// option selects it. Every other intention of the user cancels the wait (`cancel`). What opening
// and closing levels does is the owner's, handed in as callbacks; destroying the part cancels the
// wait. Main thread only.

#include "palette/coordination/panels/folder_contents_delayed_action.h"
#include "palette/coordination/panels/folder_contents_level_stack.h"

#include <functional>
#include <optional>

namespace zelmar {

class FolderContentsHoverIntent {
public:
    using Level = FolderContentsLevel;

    struct Commands {
        // Opens a folder's nested level beside its row, without taking the keyboard.
        std::function<void(const FolderContentsEntry&, Level&)> openFolderLevel;
        std::function<void(Level&)> openSortMenu;
        // Closes the levels from the index on.
        std::function<void(std::size_t)> closeLevels;
    };

    FolderContentsHoverIntent(Executor* executor, Clock* clock, Duration delay, FolderContentsLevelStack& levels,
                              Commands commands)
        : intent_(executor, clock, delay), levels_(levels), commands_(std::move(commands)) {}

    void cancel() { intent_.cancel(); }
    // None: the level's own folder row.
    void entry(const std::optional<FolderContentsEntry>& entry, Level& level, bool isOver);
    void sortRow(Level& level, bool isOver);
    void sortOption(const FolderContentsSortOption& option, Level& menu, bool isOver);
    // A level whose filter gains the keyboard becomes the level keys go to.
    void filterFocusChanged(bool isFocused, Level& level);

private:
    // Runs `action` on the level once the pointer rested there long enough, while it is still open.
    void schedule(Level& level, std::function<void(Level&)> action);

    FolderContentsDelayedAction intent_;
    FolderContentsLevelStack& levels_;
    Commands commands_;
};

} // namespace zelmar
