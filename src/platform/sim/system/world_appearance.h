#pragma once

// WorldAppearance: the simulated Mac's appearance settings: light or dark, the accent colour and
// the display options. Each setter changes the state at once and posts the matching event, only
// when the value changed. Control calls are for the main thread; `isDark` may be read from any
// thread (the desktop picture's revision depends on it).

#include "platform/sim/scenario.h"
#include "platform/system/system_appearance.h"

#include "foundation/observation/signal.h"

#include <atomic>
#include <optional>

namespace zelmar::platform::sim {

class World;

class WorldAppearance {
public:
    WorldAppearance(World& world, const ScenarioAppearance& initial)
        : world_(world), state_(initial), dark_(initial.dark) {}

    bool isDark() const { return dark_.load(std::memory_order_acquire); }
    AccentColor accentColor() const { return state_.accentColor; }
    bool reduceTransparency() const { return state_.reduceTransparency; }
    bool reduceMotion() const { return state_.reduceMotion; }

    void setDark(bool dark);
    void setAccentColor(AccentColor accent);
    void setReduceTransparency(bool on);
    void setReduceMotion(bool on);
    // The private icon appearance configuration (none: the system has none), announced on
    // `iconAppearanceConfigurationChanged`; `failSRGB` makes colour conversions fail.
    const std::optional<IconAppearanceConfiguration>& iconAppearanceConfiguration() const { return iconConfiguration_; }
    void setIconAppearanceConfiguration(std::optional<IconAppearanceConfiguration> configuration);
    bool failsSRGB() const { return failSRGB_; }
    void failSRGB(bool fail) { failSRGB_ = fail; }

    Signal<>& appearanceChanged() { return appearanceChanged_; }
    Signal<>& systemColorsChanged() { return systemColorsChanged_; }
    Signal<>& displayOptionsChanged() { return displayOptionsChanged_; }
    Signal<>& iconAppearanceConfigurationChanged() { return iconAppearanceConfigurationChanged_; }

private:
    template <typename T> void change(T& field, T value, const Signal<>& signal);

    World& world_;
    ScenarioAppearance state_;
    std::atomic<bool> dark_;
    Signal<> appearanceChanged_;
    Signal<> systemColorsChanged_;
    Signal<> displayOptionsChanged_;
    Signal<> iconAppearanceConfigurationChanged_;
    std::optional<IconAppearanceConfiguration> iconConfiguration_;
    bool failSRGB_ = false;
};

} // namespace zelmar::platform::sim
