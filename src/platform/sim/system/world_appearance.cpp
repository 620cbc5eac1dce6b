/*
 * Holds the simulated appearance settings and announces their changes. Each setter goes through
 * change, which compares, stores and then posts the signal, so the new value is in place before
 * the post.
 */
#include "platform/sim/system/world_appearance.h"

#include "platform/sim/world.h"

namespace zelmar::platform::sim {

template <typename T> void WorldAppearance::change(T& field, T value, const Signal<>& signal) {
    if (field == value) {
        return;
    }
    field = value;
    world_.post(signal);
}

void WorldAppearance::setDark(bool dark) {
    // The atomic copy serves isDark on other threads and is written before the announcement;
    // state_.dark is what change compares, so setting the same value twice posts once.
    dark_.store(dark, std::memory_order_release);
    change(state_.dark, dark, appearanceChanged_);
}

void WorldAppearance::setIconAppearanceConfiguration(std::optional<IconAppearanceConfiguration> configuration) {
    change(iconConfiguration_, std::move(configuration), iconAppearanceConfigurationChanged_);
}

void WorldAppearance::setAccentColor(AccentColor accent) {
    change(state_.accentColor, accent, systemColorsChanged_);
}

void WorldAppearance::setReduceTransparency(bool on) {
    change(state_.reduceTransparency, on, displayOptionsChanged_);
}

void WorldAppearance::setReduceMotion(bool on) {
    change(state_.reduceMotion, on, displayOptionsChanged_);
}

} // namespace zelmar::platform::sim
