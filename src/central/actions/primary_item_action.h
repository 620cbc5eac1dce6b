#pragma once

// The primary click on a palette cell that was not handled on the spot: a pinned item runs the
// action the palette's settings assign to it and the modifier keys, a Shortcut cell runs its
// Shortcut, the Trash cell opens the Trash; every other cell does nothing.
//
// - Launch feedback: an application item that is not running and does not run in the background
//   gets a launch request before the action; a failed, cancelled or rejected action ends it, a
//   successful one leaves it to the launch feedback's own end.
// - An action on the Finder is bracketed by the Finder hook, whose end runs exactly once, last.
// - An item that needs authorization is never acted on; its palette is asked to pick it again.
// - After a successful or failed action on a volume (or a missing item that can be remounted),
//   every palette's items are resolved again before the run ends; never after a cancellation.
// - The runs hold the central model weakly and end quietly once it is gone; each run ends only
//   its own launch request.
// Main thread only.

#include "foundation/async/task.h"
#include "foundation/uuid.h"
#include "model/items/resolved_item.h"
#include "model/palettes/cells/palette_presentation_item.h"
#include "running/launch/application_launch_feedback.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace zelmar {

class ZelmarModel;

namespace primary_action {

using LaunchRequest = std::optional<ApplicationLaunchFeedback::Request>;

LaunchRequest makeLaunchFeedbackRequest(ZelmarModel& model, const ResolvedItem& item);
Task<void> performPrimaryClick(std::weak_ptr<ZelmarModel> model, PalettePresentationItem cell, Uuid paletteID,
                               std::optional<Uuid> displayRecordID, std::uint64_t modifierFlags, LaunchRequest request);
Task<void> performPrimaryAction(std::weak_ptr<ZelmarModel> model, ResolvedItem item, Uuid paletteID,
                                std::optional<Uuid> displayRecordID, std::uint64_t modifierFlags,
                                LaunchRequest request);

} // namespace primary_action
} // namespace zelmar
