/*
 * Passes the model's asks on to the minimized-windows engine, which is held weakly and locked anew
 * in each call. The lock keeps the engine alive until the forwarded call has returned, even if its
 * last other owner lets go meanwhile.
 */
#include "app/core/composition/minimize/central_minimized_windows_adapter.h"

#include <utility>

namespace zelmar::app {

void CentralMinimizedWindowsAdapter::restoreMinimizedWindows(std::vector<ZelmarVekMinimizedWindowID> windows,
                                                             ZelmarVekMinimizedWindowID primary,
                                                             PaletteInstanceID instance) {
    // The engine's result is discarded on purpose, since this ask returns nothing to the model.
    if (const std::shared_ptr<ZelmarVekMinimizedWindows> engine = engine_.lock()) {
        (void)engine->restoreWindows(std::move(windows), primary, instance);
    }
}

void CentralMinimizedWindowsAdapter::minimizedWindowHovered(const PaletteInstanceID& instance,
                                                            const std::optional<ZelmarVekMinimizedWindowID>& window) {
    if (const std::shared_ptr<ZelmarVekMinimizedWindows> engine = engine_.lock()) {
        engine->setHoveredWindow(instance, window);
    }
}

std::optional<TaskHandle<void>>
CentralMinimizedWindowsAdapter::restoreAllApplicationWindows(const RunningApplicationDescriptor& application,
                                                             const PaletteInstanceID& instance) {
    const std::shared_ptr<ZelmarVekMinimizedWindows> engine = engine_.lock();
    // The launch date goes along with the process identifier because the system can reuse an
    // identifier once its process has ended.
    return engine ? engine->restoreAllWindows(application.liveProcessIdentifier(), application.launchDate, instance)
                  : std::nullopt;
}

} // namespace zelmar::app
