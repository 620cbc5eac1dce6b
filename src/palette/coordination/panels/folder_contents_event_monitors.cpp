/*
 * Wires the popup's handlers to menu tracking, loss of activation and input monitors, and takes
 * them all away again. Signal connections and monitors are set up under separate checks, so
 * repeated calls do not connect a signal twice. The menu count changes only through
 * noteMenuTracking, and remove sets it back to zero.
 */
#include "palette/coordination/panels/folder_contents_event_monitors.h"

#include "foundation/logging/loggers.h"

#include <algorithm>

namespace zelmar {

void FolderContentsEventMonitors::install(const Handlers& handlers) {
    if (observers_.size() == 0) {
        if (menus_) {
            // Only the outer lambda borrows `handlers`, and it runs before install returns; each
            // connected slot keeps its own copy of the handler.
            const auto tracking = [&handlers](bool isTracking) {
                return [handler = handlers.menuTracking, isTracking](platform::Menu&) { handler(isTracking); };
            };
            observers_ += menus_->trackingBegan().connect(tracking(true));
            observers_ += menus_->trackingEnded().connect(tracking(false));
        }
        if (application_) {
            observers_ += application_->didResignActive().connect(handlers.didResignActive);
        }
    }
    if (localMonitor_ || !pointerInput_) {
        return;
    }
    localMonitor_ = pointerInput_->addLocalMonitor(kLocalEvents, handlers.localEvent);
    globalMonitor_ = pointerInput_->addGlobalMonitor(
        kMouseDowns, [handler = handlers.globalMouseDown](const platform::InputEvent&) { handler(); });
    if (!localMonitor_ || !globalMonitor_) {
        Loggers::windows.error("Could not install all folder-contents event monitors");
    }
}

void FolderContentsEventMonitors::remove() {
    if (pointerInput_) {
        for (std::optional<platform::MonitorToken>* monitor : {&localMonitor_, &globalMonitor_}) {
            if (*monitor) {
                pointerInput_->removeMonitor(**monitor);
            }
        }
    }
    localMonitor_.reset();
    globalMonitor_.reset();
    observers_.clear();
    trackingMenus_ = 0;
}

void FolderContentsEventMonitors::noteMenuTracking(bool isTracking) {
    // Clamped because an end may arrive for a menu that began before install: 0 - 1 stays 0, and
    // the next begin still counts to 1.
    trackingMenus_ = std::max(0, trackingMenus_ + (isTracking ? 1 : -1));
}

} // namespace zelmar
