/*
 * Answers appearance queries from the World's appearance settings at the time of each call. The
 * signals returned are the World's own, so observers connected through different instances for one
 * World hear the same announcements.
 */
#include "platform/sim/system/sim_system_appearance.h"

#include "platform/sim/system/world_appearance.h"
#include "platform/sim/world.h"

namespace zelmar::platform::sim {

Appearance SimSystemAppearance::effectiveAppearance() const {
    // The dark flag chooses between just two appearances.
    return world_.appearance().isDark() ? Appearance::darkAqua : Appearance::aqua;
}

AccentColor SimSystemAppearance::accentColor() const {
    return world_.appearance().accentColor();
}

bool SimSystemAppearance::reduceTransparency() const {
    return world_.appearance().reduceTransparency();
}

bool SimSystemAppearance::reduceMotion() const {
    return world_.appearance().reduceMotion();
}

Signal<>& SimSystemAppearance::appearanceChanged() {
    return world_.appearance().appearanceChanged();
}

Signal<>& SimSystemAppearance::systemColorsChanged() {
    return world_.appearance().systemColorsChanged();
}

Signal<>& SimSystemAppearance::displayOptionsChanged() {
    return world_.appearance().displayOptionsChanged();
}

std::optional<IconAppearanceConfiguration> SimSystemAppearance::iconAppearanceConfiguration() const {
    return world_.appearance().iconAppearanceConfiguration();
}

Signal<>& SimSystemAppearance::iconAppearanceConfigurationChanged() {
    return world_.appearance().iconAppearanceConfigurationChanged();
}

// Colours pass through unconverted: the input comes back as it is, or nothing while failsSRGB is
// on. The switch is read, not consumed, so conversions keep failing until it is turned off.
std::optional<Color> SimSystemAppearance::toSRGB(const Color& color) const {
    if (world_.appearance().failsSRGB()) {
        return std::nullopt;
    }
    return color;
}

} // namespace zelmar::platform::sim
