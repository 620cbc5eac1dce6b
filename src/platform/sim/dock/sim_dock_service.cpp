/*
 * Passes display moves and Dock state queries to the world's Dock, and reports a failed move later
 * on the main executor, not during the call.
 */
#include "platform/sim/dock/sim_dock_service.h"

#include "platform/sim/dock/world_dock.h"
#include "platform/sim/world.h"

#include <memory>
#include <optional>
#include <utility>

namespace zelmar::platform::sim {

std::function<void()> SimDockService::sendDisplayMove(DisplayID display, std::function<void(std::string)> onError) {
    world_.calls().record("DockService", "sendDisplayMove", {std::to_string(display)});
    std::optional<std::string> error;
    if (auto fault = world_.faults().take("DockService.sendDisplayMove")) {
        error = fault->error.description.empty() ? std::string("Unknown XPC error") : fault->error.description;
    } else {
        error = world_.dock().requestDisplayMove(display);
    }
    // Shared by the posted task and the returned closure: calling the closure before the task runs
    // drops the error report, but does not undo the move.
    auto open = std::make_shared<bool>(true);
    // onError is called on failure alone; success brings no callback.
    if (error) {
        world_.mainExecutor().post(world_.guarded([open, onError = std::move(onError), text = *error] {
            if (*open && onError) {
                onError(text);
            }
        }));
    }
    return [open] { *open = false; };
}

bool SimDockService::windowsOnScreen() {
    return world_.dock().windowsOnScreen();
}

bool SimDockService::menuWindowsOnScreen() {
    return world_.dock().menuOpen();
}

std::optional<bool> SimDockService::autoHideEnabled() {
    return world_.dock().autoHide();
}

std::vector<Rect> SimDockService::windowFrames() {
    const std::optional<DockPlacement> placement = world_.dock().placement();
    // No placement gives an empty list rather than a zero rectangle.
    return placement ? std::vector<Rect>{placement->layout.windowFrame} : std::vector<Rect>();
}

} // namespace zelmar::platform::sim
