#pragma once

// FolderContentsInputRouting: where the events the popup's monitors see go while the
// folder-contents popup is open. Nothing is taken while a menu tracks. A scroll over a level closes
// the levels opened from it; a mouse-down outside every level dismisses the popup unless the
// palette window takes it. A key goes to one level: the routing finds the level keys go to (the key level, or a level
// whose filter has the keyboard), queues keys for a filter whose field editor does not exist yet, lets a focused filter
// keep what it types (Escape leaves it, the arrows and Return reach the list), and turns the other keys into the
// commands of FolderContentsKeys. What a command does is the owner's: it hands them in as callbacks, so the routing
// reaches nothing but the open levels. Main thread only.

#include "palette/coordination/panels/folder_contents_keys.h"
#include "palette/coordination/panels/folder_contents_level_stack.h"

#include <functional>
#include <optional>

namespace zelmar {

class FolderContentsInputRouting {
public:
    using Level = FolderContentsLevel;

    struct Commands {
        std::function<void()> dismiss;
        std::function<void()> cancelHover;
        std::function<void(Level&)> dismissFilter;
        std::function<void(const platform::InputEvent&, Level&)> beginFiltering;
        // The entry, or the level's folder itself; `commandHeld` reveals instead of opening.
        std::function<void(Level&, const std::optional<FolderContentsEntry>&, bool commandHeld)> openEntry;
        // A nested level for a folder, made active.
        std::function<void(const FolderContentsEntry&, Level&)> openFolderLevel;
        // The icon style's way into a folder and back.
        std::function<void(const FolderContentsEntry&, Level&)> navigateInto;
        std::function<void(Level&)> goBack;
        std::function<void(Level&)> openSortMenu;
        std::function<void(const FolderContentsSortOption&, Level&)> chooseSortOption;
        // Closes the levels from the index on.
        std::function<void(std::size_t)> closeLevels;
        // A mouse-down outside the levels; true when the palette window took it.
        std::function<bool(const platform::InputEvent&)> parentTakesMouseDown;
    };

    FolderContentsInputRouting(FolderContentsLevelStack& levels, Commands commands)
        : levels_(levels), commands_(std::move(commands)) {}

    // The event to pass on, or none when the popup took it.
    std::optional<platform::InputEvent> routeLocalEvent(const platform::InputEvent& event, bool isMenuTracking,
                                                        bool isWaitingForFirstPresentation);
    // True when the key was consumed. While the first presentation waits, only Escape counts.
    bool handleKeyDown(const platform::InputEvent& event, bool isWaitingForFirstPresentation);

private:
    bool handleFilterKeyDown(const platform::InputEvent& event, Level& level);
    bool handleListKeyDown(const platform::InputEvent& event, Level& level);
    bool handleSortMenuKeyDown(const platform::InputEvent& event, Level& menu);
    // The commands that need nothing of the key but the command itself.
    void perform(const FolderContentsKeyCommand& key, Level& level);

    FolderContentsLevelStack& levels_;
    Commands commands_;
};

} // namespace zelmar
