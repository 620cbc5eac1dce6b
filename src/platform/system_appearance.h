#pragma once

// SystemAppearance: the system's light or dark appearance, its accent colour and the display
// options (reduce transparency, reduce motion), with change events. Reads and events are
// main-thread only; the events are emitted on the main thread after the new state can be read.
//
// - `appearanceChanged`: light/dark switched (the "AppleInterfaceThemeChangedNotification").
// - `systemColorsChanged`: the accent colour changed.
// - `displayOptionsChanged`: reduce transparency or reduce motion changed.

#include "foundation/observation/signal.h"

#include <optional>
#include <string_view>

namespace zelmar::platform {

enum class Appearance { aqua, darkAqua };

// A colour in sRGB, components 0…1.
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    bool operator==(const Color&) const = default;
};

// The accent colours the user can choose, numbered as the system stores them ("AppleAccentColor");
// `multicolor` is the absence of a choice and shows as blue.
enum class AccentColor { multicolor = -2, graphite = -1, red = 0, orange, yellow, green, blue, purple, pink };

std::string_view accentColorName(AccentColor accent);
std::optional<AccentColor> accentColorFromName(std::string_view name);
// The control accent colour of `accent` in `appearance`.
Color accentColorValue(AccentColor accent, Appearance appearance);

class SystemAppearance {
public:
    virtual ~SystemAppearance() = default;

    virtual Appearance effectiveAppearance() const = 0;
    virtual AccentColor accentColor() const = 0;
    Color controlAccentColor() const { return accentColorValue(accentColor(), effectiveAppearance()); }
    virtual bool reduceTransparency() const = 0;
    virtual bool reduceMotion() const = 0;

    virtual Signal<>& appearanceChanged() = 0;
    virtual Signal<>& systemColorsChanged() = 0;
    virtual Signal<>& displayOptionsChanged() = 0;
};

} // namespace zelmar::platform
