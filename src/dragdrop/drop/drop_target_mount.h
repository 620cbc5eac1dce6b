#pragma once

// The mount of a drop target a drag hovers: an unmounted volume or an unreachable folder alias.
// Mounted, the palettes resolve their items again (trigger "dropTargetMount"); a cancelled mount
// is logged at info level and nothing more; any other failure is logged at error level and
// recorded as the item's failed mount. It runs on the main executor, usually past the drag, and
// holds the central model until it ends.

#include <functional>
#include <memory>

#include "foundation/async/task.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/url.h"
#include "foundation/uuid.h"
#include "model/items/resolved_item.h"

namespace zelmar {

class ZelmarModel;

using DropTargetMount = std::function<Task<Expected<void, Error>>(Url url)>;

Task<void> mountDragTarget(DropTargetMount mount, Url url, ResolvedItem resolved, Uuid itemID,
                           std::shared_ptr<ZelmarModel> model);

} // namespace zelmar
