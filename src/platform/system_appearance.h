#pragma once

// SystemAppearance: the system's light or dark appearance, its accent colour and the display
// options (reduce transparency, reduce motion), with change events. Reads and events are
// main-thread only; the events are emitted on the main thread after the new state can be read.
//
// - `appearanceChanged`: light/dark switched (the "AppleInterfaceThemeChangedNotification").
// - `systemColorsChanged`: the accent colour changed.
// - `displayOptionsChanged`: reduce transparency or reduce motion changed.
//
// Colour archives (`archiveColor`, `unarchiveColor`) are pure functions of their arguments and may
// be called from any thread; see color_archive.cpp for the format.

#include "foundation/bytes.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/observation/signal.h"

#include <optional>
#include <span>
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

// The named system colours, resolved per appearance by `systemColorValue`.
enum class SystemColor {
    blue,
    purple,
    pink,
    red,
    orange,
    yellow,
    green,
    gray,
    separator,
    windowBackground,
    label,
    secondaryLabel,
    tertiaryLabel,
    disabledControlText,
    findHighlight,
};

std::string_view systemColorName(SystemColor color);
// "blue" … "findHighlight" (the enumeration's names); nothing for other texts.
std::optional<SystemColor> systemColorFromName(std::string_view name);
Color systemColorValue(SystemColor color, Appearance appearance);

// A colour as a keyed archive: a binary property list shaped as the system's keyed archives, with
// one colour object in sRGB. The components survive exactly. Fails (Cocoa coderInvalidValue) for
// components that are not finite.
Expected<Bytes, Error> archiveColor(const Color& color);
// The colour of an archive made by `archiveColor`. Only the colour class is accepted: empty,
// malformed or foreign archives, and archives of any other class, fail with Cocoa coderReadCorrupt.
Expected<Color, Error> unarchiveColor(std::span<const std::uint8_t> archive);

class SystemAppearance {
public:
    virtual ~SystemAppearance() = default;

    virtual Appearance effectiveAppearance() const = 0;
    virtual AccentColor accentColor() const = 0;
    Color controlAccentColor() const { return accentColorValue(accentColor(), effectiveAppearance()); }
    Color systemColor(SystemColor color) const { return systemColorValue(color, effectiveAppearance()); }
    virtual bool reduceTransparency() const = 0;
    virtual bool reduceMotion() const = 0;

    virtual Signal<>& appearanceChanged() = 0;
    virtual Signal<>& systemColorsChanged() = 0;
    virtual Signal<>& displayOptionsChanged() = 0;
};

} // namespace zelmar::platform
