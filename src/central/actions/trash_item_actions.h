#pragma once

// The Trash cell's two actions, Open and Empty Trash, as the item strip, the context menu and a
// primary click ask for them. A fresh action and context are made on every call, so availability is
// tested again right before performing: an action that became unavailable in between is not run.
// A failure is logged ("items") and goes no further. Main thread only.

#include "foundation/async/task.h"
#include "model/palettes/cells/palette_presentation_item.h"

#include <memory>

namespace zelmar {

class ZelmarModel;

namespace trash_actions {

bool canPerformTrashAction(const ZelmarModel& model, bool empty, const PalettePresentationItem& cell);
Task<void> performTrashAction(std::weak_ptr<ZelmarModel> model, bool empty, PalettePresentationItem cell);

} // namespace trash_actions
} // namespace zelmar
