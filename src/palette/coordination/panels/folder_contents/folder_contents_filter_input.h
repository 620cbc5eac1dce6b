#pragma once

// FolderContentsFilterInput: the filter of the folder-contents popup's levels as the keyboard
// drives it. A typed key opens a level's filter and waits there until the filter's field editor
// exists; the view then reports it ready and the keys typed meanwhile are handed to it, in order,
// on a later main turn (after the view has finished making its editor). Dismissing the filter
// clears it and gives the keyboard back to the list. The case sensitivity is one choice for every
// folder the popup shows, those in the icon style's way back included. What a changed filter does
// to the popup (selection, nested levels, sizes) is the owner's, handed in as callbacks. Destroying
// the part cancels the hand-overs waiting. Main thread only.

#include "palette/coordination/panels/folder_contents_level_stack.h"

#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"

#include <functional>
#include <memory>
#include <vector>

namespace zelmar {

class FolderContentsFilterInput {
public:
    using Level = FolderContentsLevel;

    struct Commands {
        // The shown entries changed: what depends on them follows.
        std::function<void(Level&)> resultsChanged;
        // Closes the levels from the index on.
        std::function<void(std::size_t)> closeLevels;
        std::function<void()> updatePlacement;
    };

    FolderContentsFilterInput(Executor* mainExecutor, FolderContentsLevelStack& levels, Commands commands)
        : mainExecutor_(mainExecutor), levels_(levels), commands_(std::move(commands)) {}
    ~FolderContentsFilterInput();
    FolderContentsFilterInput(const FolderContentsFilterInput&) = delete;
    FolderContentsFilterInput& operator=(const FolderContentsFilterInput&) = delete;

    void begin(const platform::InputEvent& event, Level& level);
    void editorReady(Level& level);
    void dismiss(Level& level);
    void applyCaseSensitivity(bool caseSensitive);

private:
    static Task<void> replay(FolderContentsFilterInput* self, Level* level,
                             std::weak_ptr<FolderContentsSession> session);

    Executor* mainExecutor_;
    FolderContentsLevelStack& levels_;
    Commands commands_;
    std::vector<TaskHandle<void>> replays_;
};

} // namespace zelmar
