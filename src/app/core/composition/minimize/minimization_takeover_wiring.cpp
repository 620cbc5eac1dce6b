/*
 * Fills in the coordinator's demand and takeover callbacks, routes Dock readiness changes through
 * the main executor, and last starts an observation that runs the coordinator's update.
 */
#include "app/core/composition/minimize/minimization_takeover_wiring.h"

#include "foundation/observation/observe.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace zelmar::app {

ObservationHandle wireMinimizationTakeover(stand_in::MinimizationCoordinator& coordinator, AppComponents& components,
                                           MainExecutor& main, std::function<void()> updateLater) {
    // The callbacks hold references to the components and the coordinator, so both must outlive
    // them.
    AppComponents& c = components;
    // The stored palettes are read first, so that the observation below follows them.
    coordinator.hasDemand = [&c] {
        const std::vector<PaletteConfiguration>& palettes = c.store->palettes();
        const bool shown = std::any_of(palettes.begin(), palettes.end(), [](const PaletteConfiguration& palette) {
            return palette.showsMinimizedWindows;
        });
        // With no palette showing minimized windows the && stops here, and neither permission is
        // asked about.
        return shown && c.minimizedWindowsEnableCoordinator->hasScreenRecording() &&
               c.minimizedWindowsEnableCoordinator->hasAccessibility();
    };
    coordinator.requestTakeover = [settings = c.dockSettings.get()](bool requested) {
        return settings->setMinimizationRequested(requested);
    };
    // Posted rather than called, so the update does not run inside the Dock settings' own
    // notification.
    c.dockSettings->minimizationReadinessDidChange = [&main, updateLater = std::move(updateLater)] {
        main.post(updateLater);
    };
    return observe(
        main, [&coordinator] { coordinator.update(); }, [] {});
}

} // namespace zelmar::app
