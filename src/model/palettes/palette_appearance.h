#pragma once

// PaletteAppearance: how one palette looks: material and Liquid Glass, accent colour, tooltips and
// magnification, item names, corners, and the metrics of its icon strip.
//
// Reading repairs every field silently: a missing or unreadable value takes the field's default,
// a read value is clamped into its range, and a non-finite real takes the default rather than a
// bound; the icon spacing is clamped last, against the clamped padding. Only a stored value that
// is not a dictionary fails. Writing stores every field in declaration order (colours only when
// present) and does not clamp. Equality compares all fields, reals numerically (0 equals -0, a NaN
// equals nothing) and colours by their archived bytes.
//
// The built-in appearances and the rules that derive values from an appearance (icon metrics that
// follow the icon size, the Dock's metric table, corner radius, automatic name contrast) are
// members too; they are pure and never fail.

#include <cstdint>
#include <optional>
#include <span>

#include "foundation/coding/keyed_decoder.h"
#include "foundation/coding/keyed_encoder.h"
#include "foundation/color/codable_color.h"
#include "foundation/color/color.h"
#include "model/placement/palette_material.h"

namespace zelmar {

enum class AccentColorChoice { blue, purple, pink, red, orange, yellow, green, graphite };
enum class NameTextColorMode { automatic, dark, light, stencilLight, stencilDark, custom };
enum class NameTextWeight { regular, bold };
enum class PaletteCornerStyle { square, squircle, circle };
enum class PaletteCornerRadiusMode { size, percent };

// The shade item names take over the palette's background.
enum class NameTextShade { dark, light };
// Where the automatic name contrast comes from: nowhere (fixed colours), the live backdrop behind
// the palette, or a sample of the wallpaper.
enum class AutomaticNameShadeSource { none = 0, backdrop = 1, wallpaper = 2 };
enum class SpacingSign { negative, positive };

// The white tint the automatic name contrast overlay lays over the backdrop.
inline constexpr double automaticNameContrastFilterAmount = 0.17912878474779204;

struct ClosedRange {
    double lower = 0;
    double upper = 0;
    bool operator==(const ClosedRange&) const = default;
};

// The range of a real-valued appearance field: a value is clamped into it, and a value that is not
// finite takes the fallback rather than a bound. A zero result is always positive zero.
struct ClampedReal {
    double lower = 0;
    double upper = 0;
    double fallback = 0;

    double operator()(double value) const;
};

struct PaletteAppearance {
    // How padding and spacing relate to the icon size while the icon size is edited.
    struct IconSizeProportions {
        double padding = 0;
        double spacing = 0;
        // Present when the appearance followed the Dock's metric table; then whether the palette
        // lies along a horizontal edge.
        std::optional<bool> dockMetricsAreHorizontal;

        static IconSizeProportions captured(const PaletteAppearance& appearance, bool paletteIsHorizontal);
        bool operator==(const IconSizeProportions&) const = default;
    };

    PaletteMaterial material = PaletteMaterial::matchSystem;
    std::optional<CodableColor> glassTintColor;
    bool liquidGlassOverrideEnabled = false;
    double liquidGlassOverrideAmount = 0.5;
    bool accentColorMatchSystem = true;
    AccentColorChoice accentColor = AccentColorChoice::blue;
    bool showToolTips = false;
    bool magnificationEnabled = false;
    double magnificationAmount = 0.5;
    bool showNames = true;
    std::int64_t nameLineLimit = 1;
    bool animateTransitions = true;
    bool animateOpeningApplications = true;
    bool allowNamesToOverlap = false;
    double nameTextSize = 12;
    NameTextColorMode nameTextColorMode = NameTextColorMode::automatic;
    std::optional<CodableColor> nameTextCustomColor;
    NameTextWeight nameTextWeight = NameTextWeight::bold;
    PaletteCornerStyle cornerStyle = PaletteCornerStyle::squircle;
    PaletteCornerRadiusMode cornerRadiusMode = PaletteCornerRadiusMode::size;
    double cornerRadius = 12;
    double cornerRadiusPercent = 15;
    bool roundCornersOnScreenEdges = true;
    double margin = 8;
    double endPaddingPercent = 20;
    double iconSize = 64;
    double iconPadding = 8;
    double iconSpacing = 0;
    bool paddingAndSpacingTrackIconSize = true;

    static constexpr ClampedReal liquidGlassOverrideAmountRange{0, 1, 0.5};
    static constexpr ClampedReal magnificationAmountRange{0.01, 1, 0.5};
    static constexpr ClampedReal nameTextSizeRange{6, 24, 12};
    static constexpr ClampedReal cornerRadiusRange{0, 64, 12};
    static constexpr ClampedReal cornerRadiusPercentRange{0, 50, 15};
    static constexpr ClampedReal marginRange{0, 64, 8};
    static constexpr ClampedReal endPaddingPercentRange{0, 100, 20};
    static constexpr ClampedReal iconSizeRange{16, 256, 64};
    static constexpr ClampedReal iconPaddingRange{0, 64, 8};
    static std::int64_t clampedNameLineLimit(std::int64_t value);

    // The Liquid Glass override amount (brought into its range) in percent, rounded half away from
    // zero.
    std::int64_t liquidGlassOverridePercent() const;

    // Not finite → 8, else clamped to 0...64; then the spacing is clamped again against it.
    void setIconPadding(double value);
    // Not finite → 0, else clamped to max(-64, -padding)...64; a negative zero becomes zero.
    void setIconSpacing(double value);
    // Sets the icon size (clamped to 16...256, 64 when not finite) and, while padding and spacing
    // track the icon size, re-derives them from `proportions`.
    void setIconSize(double size, const IconSizeProportions& proportions);

    // What a built-in appearance sets on a glass appearance; every other field keeps its default.
    struct PresetValues {
        bool showNames = true;
        double cornerRadius = 0;
        double cornerRadiusPercent = 0;
        double margin = 0;
        double endPaddingPercent = 0;
        double iconSize = 0;
        double iconPadding = 0;
    };

    static PaletteAppearance makePreset(const PresetValues& values);
    static PaletteAppearance defaultPreset();
    static PaletteAppearance appSwitcherPreset();
    // The Dock-like appearance for the Dock's icon size.
    static PaletteAppearance dockPreset(double dockIconSize);
    bool matchesDockPresetMetrics() const;
    // The Dock's icon size inferred from the room it takes from the side of a screen.
    static std::optional<double> iconSizeForDockThickness(double thickness);

    static ClosedRange spacingRange(SpacingSign sign, double padding);
    static ClosedRange spacingMagnitudeRange(SpacingSign sign, double padding);
    static double spacingWithSign(SpacingSign sign, double spacing, double padding);

    double effectiveCornerRadius(double thickness) const;
    AutomaticNameShadeSource automaticNameTextShade(bool showsNoItems, bool samplingAvailable) const;
    // Whether item names take the light shade. `luminance` is the sampled luminance behind the
    // palette (0...1); `glassTintInSRGB` is the resolved glass tint, nothing when it could not be
    // converted to sRGB.
    bool backgroundIsDark(bool systemIsDark, std::optional<double> luminance,
                          const std::optional<Color>& glassTintInSRGB) const;

    // The accent colour: the system's control accent colour, or the system colour `accentColor` names.
    Color resolvedAccentColor(const SystemColors& system) const;
    // The glass tint read back from its archive, else the accent colour at half opacity.
    Color resolvedGlassTintColor(const SystemColors& system) const;
    // The custom name colour read back from its archive, else white.
    Color resolvedNameTextCustomColor() const;

    // Takes in what an edit changed between `baseline` and `edited` of the fields every display
    // shares (not the material, glass, icon metrics and end padding, which are resolved per
    // display), brought into their ranges.
    void mergeSharedEdits(const PaletteAppearance& baseline, const PaletteAppearance& edited);

    static PaletteAppearance decode(KeyedDecoder& decoder);
    void encode(KeyedEncoder& encoder) const;
    bool operator==(const PaletteAppearance&) const = default;
};

// The system colour an accent choice stands for (graphite is the system gray); the accent picker and
// the item label colours show choices in it.
Color systemColor(AccentColorChoice choice, const SystemColors& system);

inline constexpr RawValueCase<AccentColorChoice> kAccentColorChoiceRawValues[] = {
    {AccentColorChoice::blue, "blue"},     {AccentColorChoice::purple, "purple"},
    {AccentColorChoice::pink, "pink"},     {AccentColorChoice::red, "red"},
    {AccentColorChoice::orange, "orange"}, {AccentColorChoice::yellow, "yellow"},
    {AccentColorChoice::green, "green"},   {AccentColorChoice::graphite, "graphite"}};
inline constexpr RawValueCase<NameTextColorMode> kNameTextColorModeRawValues[] = {
    {NameTextColorMode::automatic, "automatic"},
    {NameTextColorMode::dark, "dark"},
    {NameTextColorMode::light, "light"},
    {NameTextColorMode::stencilLight, "stencilLight"},
    {NameTextColorMode::stencilDark, "stencilDark"},
    {NameTextColorMode::custom, "custom"}};
inline constexpr RawValueCase<NameTextWeight> kNameTextWeightRawValues[] = {{NameTextWeight::regular, "regular"},
                                                                            {NameTextWeight::bold, "bold"}};
inline constexpr RawValueCase<PaletteCornerStyle> kPaletteCornerStyleRawValues[] = {
    {PaletteCornerStyle::square, "square"},
    {PaletteCornerStyle::squircle, "squircle"},
    {PaletteCornerStyle::circle, "circle"}};
inline constexpr RawValueCase<PaletteCornerRadiusMode> kPaletteCornerRadiusModeRawValues[] = {
    {PaletteCornerRadiusMode::size, "size"}, {PaletteCornerRadiusMode::percent, "percent"}};

constexpr std::span<const RawValueCase<AccentColorChoice>> rawValueTable(AccentColorChoice) {
    return kAccentColorChoiceRawValues;
}
constexpr std::span<const RawValueCase<NameTextColorMode>> rawValueTable(NameTextColorMode) {
    return kNameTextColorModeRawValues;
}
constexpr std::span<const RawValueCase<NameTextWeight>> rawValueTable(NameTextWeight) {
    return kNameTextWeightRawValues;
}
constexpr std::span<const RawValueCase<PaletteCornerStyle>> rawValueTable(PaletteCornerStyle) {
    return kPaletteCornerStyleRawValues;
}
constexpr std::span<const RawValueCase<PaletteCornerRadiusMode>> rawValueTable(PaletteCornerRadiusMode) {
    return kPaletteCornerRadiusModeRawValues;
}

} // namespace zelmar
