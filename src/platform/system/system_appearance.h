#pragma once

// SystemAppearance: the system's light or dark appearance, its accent colour and the display
// options (reduce transparency, reduce motion), with change events. Reads and events are
// main-thread only; the events are emitted on the main thread after the new state can be read.
//
// - `appearanceChanged`: light/dark switched (the "AppleInterfaceThemeChangedNotification").
// - `systemColorsChanged`: the accent colour changed.
// - `displayOptionsChanged`: reduce transparency or reduce motion changed.

#include "foundation/color/color.h"
#include "foundation/observation/signal.h"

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
};

} // namespace zelmar::platform
