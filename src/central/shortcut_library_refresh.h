#pragma once

// ShortcutLibraryRefresh: keeps the central model's copy of the Shortcuts library, the saved
// references of Shortcut items and the set of shortcuts that left the library in step with the
// Shortcuts service, one refresh task at a time.
//
// - `refreshShortcuts` joins the running task, or starts one when none runs and the caller is not
//   cancelled. Joining asks for no further pass. `refreshShortcutsIfNeeded` does nothing unless a
//   stored palette holds a Shortcut item; while a task runs it asks that task for one more pass.
//   Any number of such requests during a pass make exactly one more pass.
// - A pass lists the library. A cancelled listing changes nothing; a failed one keeps the library,
//   the unavailable set and the artwork and only publishes the error's description. A successful
//   one empties the artwork cache, bumps the artwork revision, fetches artwork (512 pixels, one at
//   a time) for the shortcuts that stored items reference, publishes the library without artwork,
//   replaces the unavailable set, rewrites the saved references of Shortcut items that differ
//   (coalesced write) and synchronizes the palette models.
// - The task holds the model weakly and ends at its next step once the model is gone; destroying
//   the model cancels it. Nothing else cancels it.
// Main thread only.

#include <memory>
#include <vector>

#include "foundation/async/task.h"
#include "model/items/shortcut_reference.h"

namespace zelmar {

class ZelmarModel;

struct ShortcutLibraryRefresh {
    static Task<void> refreshShortcuts(std::weak_ptr<ZelmarModel> model);
    static Task<void> refreshShortcutsIfNeeded(std::weak_ptr<ZelmarModel> model);
    // The library as listed, with the fetched artwork filled in.
    static void applyShortcutLibrary(ZelmarModel& model, const std::vector<ShortcutReference>& library);

private:
    static Task<void> runShortcutRefresh(std::weak_ptr<ZelmarModel> model);
};

} // namespace zelmar
