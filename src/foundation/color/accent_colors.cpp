#include "foundation/color/color.h"

#include <array>
#include <utility>

namespace zelmar {

namespace {

struct AccentEntry {
    AccentColor accent;
    std::string_view name;
    Color light;
    Color dark;
};

// The system accent colours in light and dark appearance (sRGB).
constexpr std::array kAccents = {
    AccentEntry{AccentColor::multicolor, "multicolor", {0.000, 0.478, 1.000, 1}, {0.039, 0.518, 1.000, 1}},
    AccentEntry{AccentColor::graphite, "graphite", {0.557, 0.557, 0.576, 1}, {0.596, 0.596, 0.616, 1}},
    AccentEntry{AccentColor::red, "red", {1.000, 0.231, 0.188, 1}, {1.000, 0.271, 0.227, 1}},
    AccentEntry{AccentColor::orange, "orange", {1.000, 0.584, 0.000, 1}, {1.000, 0.624, 0.039, 1}},
    AccentEntry{AccentColor::yellow, "yellow", {1.000, 0.800, 0.000, 1}, {1.000, 0.839, 0.039, 1}},
    AccentEntry{AccentColor::green, "green", {0.204, 0.780, 0.349, 1}, {0.188, 0.820, 0.345, 1}},
    AccentEntry{AccentColor::blue, "blue", {0.000, 0.478, 1.000, 1}, {0.039, 0.518, 1.000, 1}},
    AccentEntry{AccentColor::purple, "purple", {0.686, 0.322, 0.871, 1}, {0.749, 0.353, 0.949, 1}},
    AccentEntry{AccentColor::pink, "pink", {1.000, 0.176, 0.333, 1}, {1.000, 0.216, 0.373, 1}},
};

const AccentEntry& entry(AccentColor accent) {
    for (const AccentEntry& candidate : kAccents) {
        if (candidate.accent == accent) {
            return candidate;
        }
    }
    return kAccents.front();
}

} // namespace

std::string_view accentColorName(AccentColor accent) {
    return entry(accent).name;
}

std::optional<AccentColor> accentColorFromName(std::string_view name) {
    for (const AccentEntry& candidate : kAccents) {
        if (candidate.name == name) {
            return candidate.accent;
        }
    }
    return std::nullopt;
}

Color accentColorValue(AccentColor accent, Appearance appearance) {
    const AccentEntry& found = entry(accent);
    return appearance == Appearance::darkAqua ? found.dark : found.light;
}

} // namespace zelmar
