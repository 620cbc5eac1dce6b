#pragma once

// ItemAction: one thing a palette cell can do (open, mount, eject, run a shortcut …): an
// identifier, a title, whether it is available for a displayed cell, and an asynchronous perform
// on the main thread that may fail. Actions are small values made for one use; the availability
// test and the perform read the cell afresh each time.
//
// ItemActionContext is what a perform is handed: the cell acted on, the services it may use and,
// for a drop, the dropped files. Their own failures are ItemActionError values.
//
// ItemDropAction is an action that takes dropped files: it tells the operation a drop would make
// while a drag hovers, and starts the drop inside the drop callback, reporting its end exactly once
// through a completion. Its `perform` awaits that completion; once started a drop is not cancelled.

#include "foundation/async/executors/executor.h"
#include "foundation/async/task.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/url.h"
#include "items/bookmarks/bookmark_services.h"
#include "items/file_operations/file_operations.h"
#include "items/file_operations/moves/direct_move.h"
#include "items/file_operations/moves/direct_move_directory_policy.h"
#include "items/item_drop_operation.h"
#include "items/shortcuts/shortcut_service.h"
#include "items/trash_state_updates.h"
#include "model/items/errors/item_action_error.h"
#include "model/items/folder_contents_settings.h"
#include "model/palettes/cells/palette_presentation_item.h"
#include "platform/files/security_scoped_resource_access.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmar {

// What a drop carries: the dropped files in drag order, and whether Option was held at the drop.
struct DropPayload {
    std::vector<Url> urls;
    bool forceCopy = false;
};

// Where drop work runs: the main executor for the tasks a drop starts, the background queue for
// blocking alias resolution and direct moves. Null executors: no work can be started.
struct ItemActionQueues {
    Executor* main = nullptr;
    Executor* background = nullptr;
};

struct ItemActionContext {
    PalettePresentationItem target;
    ShortcutService shortcutService;
    SecurityScopedResourceAccess access;
    FileOperations fileOperations;
    // Asks the system workspace to open a URL; false when it refuses.
    std::function<bool(const Url&)> openURL;
    BookmarkServices bookmarks = {};
    // Told of Trash drops and emptying; absent: nobody watches the Trash.
    std::optional<TrashStateUpdates> trashState = std::nullopt;
    // Which destination folders take direct moves; null: none does.
    std::shared_ptr<DirectMoveDirectoryPolicy> moveDirectoryPolicy = nullptr;
    DirectMoveEnvironment directMoves = {};
    ItemActionQueues queues = {};
    // The dropped files; absent for clicks and menu commands.
    std::optional<DropPayload> payload = std::nullopt;
    // Presents a folder's contents in the palette; only a primary click supplies it.
    std::function<void(const Url& folder, FolderContentsStyle style)> showFolderContents = {};
    // Told which process an application launch produced, for the launch feedback.
    std::function<void(const platform::RunningApplicationRef& application)> onApplicationOpened = {};
};

class ItemAction {
public:
    virtual ~ItemAction() = default;

    virtual std::string identifier() const = 0;
    virtual std::string title() const = 0;
    virtual bool isAvailable(const PalettePresentationItem& cell) const = 0;
    // Availability where the context's services decide too (the Trash); by default the cell does.
    virtual bool isAvailableIn(const ItemActionContext& context) const { return isAvailable(context.target); }
    virtual Task<Expected<void, Error>> perform(ItemActionContext context) const = 0;
};

using ItemDropCompletion = std::function<void(Expected<void, Error>)>;

class ItemDropAction : public ItemAction {
public:
    virtual ItemDropOperation defaultOperation(const ItemActionContext& context) const = 0;
    // Starts the drop at once; `completion` is called exactly once, never before this returns
    // unless a precondition fails.
    virtual void initiateDrop(ItemActionContext context, ItemDropCompletion completion) const = 0;
    // Awaits `initiateDrop`.
    Task<Expected<void, Error>> perform(ItemActionContext context) const override;
};

} // namespace zelmar
