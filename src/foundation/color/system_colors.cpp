/*
 * Gives each system colour its name and its light and dark values. Two parallel tables hold the
 * data: the first pairs enum cases with names and serves both directions of the name lookup, the
 * second is indexed by the enum's numeric value. A new case therefore needs a row in both, at the
 * position that matches its number.
 */
#include "foundation/color/color.h"

#include "foundation/coding/raw_value.h"

#include <array>
#include <cstddef>

namespace zelmar {

namespace {

constexpr RawValueCase<SystemColor> kSystemColorNames[] = {
    {SystemColor::blue, "blue"},
    {SystemColor::purple, "purple"},
    {SystemColor::pink, "pink"},
    {SystemColor::red, "red"},
    {SystemColor::orange, "orange"},
    {SystemColor::yellow, "yellow"},
    {SystemColor::green, "green"},
    {SystemColor::gray, "gray"},
    {SystemColor::separator, "separator"},
    {SystemColor::windowBackground, "windowBackground"},
    {SystemColor::label, "label"},
    {SystemColor::secondaryLabel, "secondaryLabel"},
    {SystemColor::tertiaryLabel, "tertiaryLabel"},
    {SystemColor::disabledControlText, "disabledControlText"},
    {SystemColor::findHighlight, "findHighlight"},
};
// A name shared by two cases would make the lookup from a name ambiguous, so it stops the build.
static_assert(hasUniqueRawValues<SystemColor>(kSystemColorNames));

// One row of the value table. Its length is taken from the name table: a surplus row fails to
// compile, but a forgotten one compiles and leaves a default value at the end.
struct LightAndDark {
    Color light;
    Color dark;
};

// Indexed by SystemColor, sRGB. The hues match the accent table, so an accent and the system
// colour of the same name agree.
constexpr std::array<LightAndDark, std::size(kSystemColorNames)> kSystemColorValues = {{
    {{0.000, 0.478, 1.000, 1}, {0.039, 0.518, 1.000, 1}},
    {{0.686, 0.322, 0.871, 1}, {0.749, 0.353, 0.949, 1}},
    {{1.000, 0.176, 0.333, 1}, {1.000, 0.216, 0.373, 1}},
    {{1.000, 0.231, 0.188, 1}, {1.000, 0.271, 0.227, 1}},
    {{1.000, 0.584, 0.000, 1}, {1.000, 0.624, 0.039, 1}},
    {{1.000, 0.800, 0.000, 1}, {1.000, 0.839, 0.039, 1}},
    {{0.204, 0.780, 0.349, 1}, {0.188, 0.820, 0.345, 1}},
    {{0.557, 0.557, 0.576, 1}, {0.596, 0.596, 0.616, 1}},
    {{0, 0, 0, 0.1}, {1, 1, 1, 0.1}},
    {{0.925, 0.925, 0.925, 1}, {0.196, 0.196, 0.196, 1}},
    {{0, 0, 0, 0.85}, {1, 1, 1, 0.85}},
    {{0, 0, 0, 0.5}, {1, 1, 1, 0.55}},
    {{0, 0, 0, 0.26}, {1, 1, 1, 0.25}},
    {{0, 0, 0, 0.25}, {1, 1, 1, 0.25}},
    {{1, 1, 0, 1}, {1, 1, 0, 1}},
}};

} // namespace

// The argument is unnamed because only its type matters: it selects the table for this enum by
// overload. The span views a static array, so it stays valid after the return.
constexpr std::span<const RawValueCase<SystemColor>> rawValueTable(SystemColor) {
    return kSystemColorNames;
}

std::string_view systemColorName(SystemColor color) {
    return rawValue(color);
}

std::optional<SystemColor> systemColorFromName(std::string_view name) {
    return fromRawValue<SystemColor>(name);
}

Color systemColorValue(SystemColor color, Appearance appearance) {
    const auto index = static_cast<std::size_t>(color);
    // A number beyond the table, including a negative one that the cast makes huge, falls back to
    // the first row instead of reading past the end.
    const LightAndDark& values = index < kSystemColorValues.size() ? kSystemColorValues[index] : kSystemColorValues[0];
    // Only darkAqua selects the dark value; any other appearance gets the light one. For
    // separator, row 8, that means white at 0.1 alpha in the dark and black at 0.1 otherwise.
    return appearance == Appearance::darkAqua ? values.dark : values.light;
}

} // namespace zelmar
