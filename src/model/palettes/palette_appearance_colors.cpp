/*
 * Turns the colour choices of a palette into concrete colours. Archived colours are read back
 * first, and a missing or unreadable one falls through to the accent colour or to white, so
 * callers get a colour in either case. The accent itself comes from the system or from the named
 * choice.
 */
#include "model/palettes/palette_appearance.h"

namespace zelmar {

namespace {

// Graphite is the one choice without a system colour of the same name; it breaks out to the gray
// at the end.
SystemColor systemColorFor(AccentColorChoice choice) {
    switch (choice) {
    case AccentColorChoice::blue:
        return SystemColor::blue;
    case AccentColorChoice::purple:
        return SystemColor::purple;
    case AccentColorChoice::pink:
        return SystemColor::pink;
    case AccentColorChoice::red:
        return SystemColor::red;
    case AccentColorChoice::orange:
        return SystemColor::orange;
    case AccentColorChoice::yellow:
        return SystemColor::yellow;
    case AccentColorChoice::green:
        return SystemColor::green;
    case AccentColorChoice::graphite:
        break;
    }
    return SystemColor::gray;
}

// The colour an archive holds; nothing for no archive, empty data or data that does not read back.
std::optional<Color> unarchived(const std::optional<CodableColor>& color) {
    // An empty archive is answered here without calling the unarchiver.
    if (!color || color->archivedData.empty()) {
        return std::nullopt;
    }
    auto read = unarchiveColor(color->archivedData);
    return read ? std::optional(*read) : std::nullopt;
}

} // namespace

Color systemColor(AccentColorChoice choice, const SystemColors& system) {
    return system.systemColor(systemColorFor(choice));
}

// While the system accent is followed, the stored choice is ignored but kept, so it applies again
// once the flag is cleared.
Color PaletteAppearance::resolvedAccentColor(const SystemColors& system) const {
    return accentColorMatchSystem ? system.controlAccentColor() : systemColor(accentColor, system);
}

Color PaletteAppearance::resolvedGlassTintColor(const SystemColors& system) const {
    if (auto tint = unarchived(glassTintColor)) {
        return *tint;
    }
    Color accent = resolvedAccentColor(system);
    // Replaces the accent's alpha instead of multiplying it, so the fallback tint is half opaque
    // whatever the system supplied.
    accent.alpha = 0.5;
    return accent;
}

Color PaletteAppearance::resolvedNameTextCustomColor() const {
    return unarchived(nameTextCustomColor).value_or(Color{1, 1, 1, 1});
}

} // namespace zelmar
