#pragma once

// Colours as the system names them: light or dark appearance, sRGB colours, the accent colours
// and the named system colours per appearance, and colour archives. All of it is pure values and
// functions of their arguments, callable from any thread.
//
// - `SystemColors` is what colour choices resolve against: the effective appearance and the
//   chosen accent colour, read once from the system appearance.
// - Colour archives (`archiveColor`, `unarchiveColor`): see color_archive.cpp for the format.

#include "foundation/bytes.h"
#include "foundation/error.h"
#include "foundation/expected.h"

#include <optional>
#include <span>
#include <string_view>

namespace zelmar {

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

struct SystemColors {
    Appearance appearance = Appearance::aqua;
    AccentColor accent = AccentColor::multicolor;

    Color controlAccentColor() const { return accentColorValue(accent, appearance); }
    Color systemColor(SystemColor color) const { return systemColorValue(color, appearance); }
    bool operator==(const SystemColors&) const = default;
};

} // namespace zelmar
