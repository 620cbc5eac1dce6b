#pragma once

// ItemAction: one thing a palette cell can do (open, mount, eject, run a shortcut …): an
// identifier, a title, whether it is available for a displayed cell, and an asynchronous perform
// on the main thread that may fail. Actions are small values made for one use; the availability
// test and the perform read the cell afresh each time.
//
// ItemActionContext is what a perform is handed: the cell acted on and the services it may use.
// Their own failures are ItemActionError values.

#include "foundation/async/task.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/url.h"
#include "platform/files/security_scoped_resource_access.h"
#include "items/file_operations/file_operations.h"
#include "items/shortcuts/shortcut_service.h"
#include "model/items/errors/item_action_error.h"
#include "model/items/folder_contents_settings.h"
#include "model/palettes/cells/palette_presentation_item.h"

#include <functional>
#include <string>

namespace zelmar {

struct ItemActionContext {
    PalettePresentationItem target;
    ShortcutService shortcutService;
    SecurityScopedResourceAccess access;
    FileOperations fileOperations;
    // Asks the system workspace to open a URL; false when it refuses.
    std::function<bool(const Url&)> openURL;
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

} // namespace zelmar
