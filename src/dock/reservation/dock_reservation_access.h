#pragma once

// DockReservationAccess: the replaceable operations through which the Dock reservation coordinator
// reaches the Dock, the mask, the pointer and the clock. The live ones are in
// dock_reservation_live_access.h; tests replace single operations.

#include "dock/reservation/reservation_values.h"

#include "dock/mask/routing/dock_mask_input_router.h"

#include "display/display_identity.h"
#include "display/dock_geometry.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/task.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/geometry.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zelmar {

struct DockReservationAccess {
    // A display and the Dock's geometry on it.
    using DockPlace = std::pair<DisplaySnapshot, DockGeometry>;

    // The Dock's display and geometry; none when it can't be told.
    std::function<std::optional<DockPlace>()> geometry;
    std::function<std::optional<platform::DisplayID>()> nativeDisplayID;
    // The Dock's geometry on the display `nativeDisplayID` names.
    std::function<std::optional<DockPlace>()> screenshotGeometry;
    // Covers the Dock for a screenshot timing reload (cover, Dock edge, display frame).
    std::function<Task<void>(Rect, PaletteEdge, Rect)> showScreenshotMask;
    std::function<void()> hideScreenshotMask;
    std::function<Task<void>(platform::DisplayID, Duration)> moveDock;
    // Shows the masks; calls the completion once their frames cover the Dock.
    std::function<Task<void>(std::vector<MaskPlacement>, std::function<void()>)> show;
    // Hides every reservation mask and stops routing the Dock's input.
    std::function<void()> hide;
    // Calls the handler on every input-routing failure (at once when one is known); answers
    // the closure that ends the observation.
    std::function<std::function<void()>(std::function<void(ZelmarVekDockMaskInputRouter::Failure)>)>
        observeInputRoutingFailure;
    std::function<void()> submitMaskGeometry;
    std::function<Point()> pointer;
    std::function<Task<void>()> waitForHidden;
    // Cover a display (frame below the menu bar, display frame) during a Dock-menu command.
    std::function<Task<void>(Rect, Rect)> showMenuMask;
    std::function<void()> hideMenuMask;
    std::function<Task<void>()> waitForMenuHidden;
    // The auto-hidden Dock's display; none when the Dock does not auto-hide or is showing.
    std::function<Expected<std::optional<DisplaySnapshot>, Error>()> hiddenDockDisplay;
    std::function<Task<void>(Rect, Rect)> showHiddenDockMask;
    std::function<void()> hideHiddenDockMask;
    std::function<Task<void>()> waitForGeometryRecovery;
    std::function<Task<void>()> waitForSizeCorrection;
    std::function<Task<void>(Duration)> waitForEditingSizeToSettle;
    std::function<void(std::string)> logDepthWarning;
    std::function<Task<void>(Duration)> waitForCleanupRetry;
    std::function<Task<void>(ContinuousInstant)> waitForCleanupCooldown;
    std::function<ContinuousInstant()> now;
};

} // namespace zelmar
