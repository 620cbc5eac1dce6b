#pragma once

// SystemAppearance: the system's light or dark appearance, its accent colour and the display
// options (reduce transparency, reduce motion), with change events. Reads and events are
// main-thread only; the events are emitted on the main thread after the new state can be read.
//
// - `appearanceChanged`: light/dark switched (the "AppleInterfaceThemeChangedNotification").
// - `systemColorsChanged`: the accent colour changed.
// - `displayOptionsChanged`: reduce transparency or reduce motion changed.
// - `iconAppearanceConfiguration`: the system's private object describing how it draws application
//   icons (theme and tint), when it has one. Its class and getters are reported as the object
//   runtime reports them, so callers check a getter's type encoding before they trust its value;
//   `iconAppearanceConfigurationChanged` announces a change of it.
// - `toSRGB` converts a colour to sRGB, which may fail.

#include "foundation/color/color.h"
#include "foundation/observation/signal.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace zelmar::platform {

using zelmar::AccentColor;
using zelmar::accentColorFromName;
using zelmar::accentColorName;
using zelmar::accentColorValue;
using zelmar::Appearance;
using zelmar::archiveColor;
using zelmar::Color;
using zelmar::SystemColor;
using zelmar::systemColorFromName;
using zelmar::systemColorName;
using zelmar::SystemColors;
using zelmar::systemColorValue;
using zelmar::unarchiveColor;

// One getter of the icon appearance configuration: its type encoding ("I16@0:8" for an unsigned
// 32-bit number, "@16@0:8" for an object) and what it answers (nothing for a nil object).
struct IconAppearanceGetter {
    std::string encoding;
    std::variant<std::monostate, std::uint32_t, Color> value;

    bool operator==(const IconAppearanceGetter&) const = default;
};

struct IconAppearanceConfiguration {
    std::string className;
    std::map<std::string, IconAppearanceGetter, std::less<>> getters;

    bool operator==(const IconAppearanceConfiguration&) const = default;
};

class SystemAppearance {
public:
    virtual ~SystemAppearance() = default;

    virtual Appearance effectiveAppearance() const = 0;
    virtual AccentColor accentColor() const = 0;
    SystemColors colors() const { return {effectiveAppearance(), accentColor()}; }
    Color controlAccentColor() const { return colors().controlAccentColor(); }
    Color systemColor(SystemColor color) const { return colors().systemColor(color); }
    virtual bool reduceTransparency() const = 0;
    virtual bool reduceMotion() const = 0;

    virtual Signal<>& appearanceChanged() = 0;
    virtual Signal<>& systemColorsChanged() = 0;
    virtual Signal<>& displayOptionsChanged() = 0;

    // None on a system without the private configuration.
    virtual std::optional<IconAppearanceConfiguration> iconAppearanceConfiguration() const { return std::nullopt; }
    virtual Signal<>& iconAppearanceConfigurationChanged() { return iconAppearanceConfigurationChanged_; }
    virtual std::optional<Color> toSRGB(const Color& color) const { return color; }

private:
    Signal<> iconAppearanceConfigurationChanged_;
};

} // namespace zelmar::platform
