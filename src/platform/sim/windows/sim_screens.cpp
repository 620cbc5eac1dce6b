/*
 * Assembles a new list of screens on every call from the displays and the Dock's reservations, and
 * caches nothing. The change signal and the revision both come from the display list that
 * screens() walks.
 */
#include "platform/sim/windows/sim_screens.h"

#include "platform/sim/dock/world_dock.h"
#include "platform/sim/windows/world_displays.h"
#include "platform/sim/world.h"

namespace zelmar::platform::sim {

std::vector<ScreenInfo> SimScreens::screens() const {
    std::vector<ScreenInfo> screens;
    for (const SimDisplay& display : world_.displays().list()) {
        ScreenInfo screen;
        // The two pending flags are independent, and frame, scale and physical width are filled in
        // even when both are set.
        if (!display.numberPending) {
            screen.displayID = display.id;
        }
        if (!display.identityPending) {
            screen.uuidText = display.uuid;
            screen.vendor = display.vendor;
            screen.model = display.model;
            screen.serial = display.serial;
            // A known display without a name gets this text, so a blank name is left to displays
            // whose identity is pending.
            screen.localizedName = display.name.empty() ? "Unknown Display" : display.name;
        }
        screen.isBuiltIn = display.builtIn;
        screen.frame = display.frame;
        const auto reservation = world_.dock().reservation(display.id);
        screen.visibleFrame =
            visibleFrame(display.frame, reservation ? std::optional(reservation->first) : std::nullopt,
                         reservation ? reservation->second : 0);
        screen.backingScale = display.scale;
        screen.physicalWidthMM = display.physicalWidthMM;
        screens.push_back(std::move(screen));
    }
    return screens;
}

Signal<>& SimScreens::screenParametersChanged() {
    return world_.displays().changed();
}

std::optional<std::uint64_t> SimScreens::revision() const {
    return world_.displays().revision();
}

} // namespace zelmar::platform::sim
