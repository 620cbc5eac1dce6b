/*
 * Describes icon renderings as an appearance with an optional tint, and turns them into file names
 * and rendering arguments. One table holds the facts about the tints, and the lookups by tint,
 * number and colour all read it. Variants come from the full list or from theme settings; both
 * give a tint to tinted appearances and to no others, which the file names and arguments rely on.
 */
#include "model/customization/icon_composer_variant.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace zelmar {

namespace {

// The words of an appearance in a rendering file name, which differ from its stored name.
std::string_view fileNameWords(IconComposerAppearance appearance) {
    switch (appearance) {
    case IconComposerAppearance::defaultAppearance:
        return "Default";
    case IconComposerAppearance::dark:
        return "Dark";
    case IconComposerAppearance::clearLight:
        return "Clear Light";
    case IconComposerAppearance::clearDark:
        return "Clear Dark";
    // The tinted appearances reuse the plain words because `renderingFileName` puts "Tinted" and
    // the tint in front. Without that prefix, tinted dark and dark would both be "Dark.png".
    case IconComposerAppearance::tintedLight:
        return "Light";
    case IconComposerAppearance::tintedDark:
        return "Dark";
    }
    return {};
}

// The reference colour is red, green and blue from 0 to 255, used only to find the nearest tint;
// `colorValue` is what the rendering arguments carry.
struct TintFacts {
    IconComposerTint tint;
    int rawNumber;
    double colorValue;
    std::array<int, 3> reference;
};

// In the tints' case order.
constexpr TintFacts kTintFacts[] = {
    {IconComposerTint::blue, 6, 0.6183457953350334, {0, 136, 255}},
    {IconComposerTint::purple, 7, 0.8554648204035741, {203, 48, 224}},
    {IconComposerTint::pink, 8, 0.9503520918397538, {255, 45, 85}},
    {IconComposerTint::red, 2, 0.9656488549618322, {255, 56, 60}},
    {IconComposerTint::orange, 3, 0.15011820330969272, {255, 141, 40}},
    {IconComposerTint::yellow, 4, 0.30994152046783624, {255, 204, 0}},
    {IconComposerTint::green, 5, 0.5283816686116033, {52, 199, 89}},
    {IconComposerTint::graphite, 9, 0.6183457953350334, {142, 142, 147}},
};

// The enumerator is the index, so the enumerators must count from 0 without gaps and in the order
// of the rows.
const TintFacts& facts(IconComposerTint tint) {
    return kTintFacts[static_cast<std::size_t>(tint)];
}

// Gives the fewest decimal digits that read back as the same double, without an exponent and
// independent of the locale. `to_chars` writes no terminator, so the length comes from its end
// pointer.
std::string shortestText(double value) {
    std::array<char, 64> text{};
    const auto written = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    return std::string(text.data(), written.ptr);
}

// An untinted appearance occurs once and a tinted one once per tint: with the six appearances and
// eight tints named above, 4 + 2 * 8 = 20 variants.
std::vector<IconComposerVariant> makeAllVariants() {
    std::vector<IconComposerVariant> variants;
    for (const auto& appearance : rawValueCases<IconComposerAppearance>()) {
        if (!IconComposerVariant::isTinted(appearance.value)) {
            variants.push_back({appearance.value, std::nullopt});
            continue;
        }
        for (const auto& tint : rawValueCases<IconComposerTint>()) {
            variants.push_back({appearance.value, tint.value});
        }
    }
    return variants;
}

} // namespace

int rawNumber(IconComposerTint tint) {
    return facts(tint).rawNumber;
}

// The numbers in the table run from 2 to 9, so 0 or 1 gives no tint. The wide parameter lets a
// large stored number be compared without narrowing.
std::optional<IconComposerTint> iconComposerTint(std::int64_t rawNumber) {
    for (const TintFacts& tint : kTintFacts) {
        if (tint.rawNumber == rawNumber) {
            return tint.tint;
        }
    }
    return std::nullopt;
}

// The value does not identify a tint, since blue and graphite share one.
double tintColorValue(IconComposerTint tint) {
    return facts(tint).colorValue;
}

IconComposerTint nearestIconComposerTint(double red, double green, double blue) {
    // Tested before clamping, because clamping would turn an infinity into an ordinary component
    // and let a NaN through, and comparisons with a NaN distance are false.
    if (!std::isfinite(red) || !std::isfinite(green) || !std::isfinite(blue)) {
        return IconComposerTint::blue;
    }
    const std::array<double, 3> color{std::clamp(red, 0.0, 1.0), std::clamp(green, 0.0, 1.0),
                                      std::clamp(blue, 0.0, 1.0)};
    const auto [smallest, largest] = std::minmax_element(color.begin(), color.end());
    // Nearly equal components count as grey whatever the distances say: (0.50, 0.55, 0.52) has a
    // spread of 0.05 and gives graphite.
    if (*largest - *smallest <= 0.08) {
        return IconComposerTint::graphite;
    }
    IconComposerTint best = IconComposerTint::blue;
    double bestDistance = INFINITY;
    // Squared distances suffice, as only their order matters. For (1, 0.5, 0), orange at about
    // 0.027 beats yellow at about 0.09. Graphite competes here too, and a tie keeps the earlier
    // row.
    for (const TintFacts& tint : kTintFacts) {
        double distance = 0;
        for (std::size_t component = 0; component < 3; ++component) {
            const double difference = color[component] - tint.reference[component] / 255.0;
            distance += difference * difference;
        }
        if (distance < bestDistance) {
            best = tint.tint;
            bestDistance = distance;
        }
    }
    return best;
}

bool IconComposerVariant::isTinted(IconComposerAppearance appearance) {
    return appearance == IconComposerAppearance::tintedLight || appearance == IconComposerAppearance::tintedDark;
}

const std::vector<IconComposerVariant>& IconComposerVariant::allVariants() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const std::vector<IconComposerVariant> variants = makeAllVariants();
    return variants;
}

std::string IconComposerVariant::renderingFileName() const {
    std::string name;
    if (tint) {
        name = "Tinted ";
        name += rawValue(*tint);
        name += ' ';
    }
    name += fileNameWords(appearance);
    name += ".png";
    return name;
}

std::vector<std::string> IconComposerVariant::renditionArguments() const {
    std::vector<std::string> arguments{"--rendition", std::string(rawValue(appearance))};
    if (tint) {
        // The colour and its strength are added together or not at all; orange gives
        // "0.15011820330969272" with strength "1".
        arguments.insert(arguments.end(),
                         {"--tint-color", shortestText(tintColorValue(*tint)), "--tint-strength", "1"});
    }
    return arguments;
}

IconComposerVariant IconComposerVariant::fromSystemTheme(std::optional<std::int64_t> theme, bool isDark,
                                                         std::optional<IconComposerTint> tint) {
    using enum IconComposerAppearance;
    // This choice stands when the theme is absent or outside 1 to 8. Themes 3 and 6 also follow
    // `isDark`, while the others fix the appearance: theme 1 stays default even when `isDark` is
    // true.
    IconComposerAppearance appearance = isDark ? dark : defaultAppearance;
    switch (theme.value_or(0)) {
    case 1:
        appearance = defaultAppearance;
        break;
    case 2:
        appearance = dark;
        break;
    case 3:
        appearance = isDark ? clearDark : clearLight;
        break;
    case 4:
        appearance = clearLight;
        break;
    case 5:
        appearance = clearDark;
        break;
    case 6:
        appearance = isDark ? tintedDark : tintedLight;
        break;
    case 7:
        appearance = tintedLight;
        break;
    case 8:
        appearance = tintedDark;
        break;
    default:
        break;
    }
    // A tint passed with an untinted appearance is dropped, and a tinted appearance without one
    // gets blue, so theme 6 with `isDark` and no tint gives tinted dark in blue.
    if (!isTinted(appearance)) {
        return {appearance, std::nullopt};
    }
    return {appearance, tint.value_or(IconComposerTint::blue)};
}

} // namespace zelmar
