/*
 * Works out icon strip metrics, presets, corner radius and name contrast from the fields of an
 * appearance. Size edits run from captured to setIconSize, which either scales the recorded ratios
 * or looks up the Dock table. That table also feeds dockPreset and matchesDockPresetMetrics, so a
 * change to a row affects building, recognising and resizing alike. Padding is set before spacing
 * throughout, since the spacing's lower limit follows from it.
 */
#include <algorithm>
#include <cmath>

#include "model/palettes/palette_appearance.h"

namespace zelmar {

namespace {

// Caps positive spacing in the range helpers; negative spacing is limited by the padding instead.
constexpr double kSpacingBound = 64;
constexpr double kDarkLuminanceLimit = 0.55;
// These Dock kinds mix the luminance behind them with a fixed grey: 0.245 × 147/255 and
// 0.345 × 168/255.
constexpr double kDockGreyOffset = 0.14123529411764704;
constexpr double kDockMacOS26GreyOffset = 0.2272941176470588;

// The padding, padding-plus-spacing and end padding the Dock's own look uses for an icon size.
struct DockMetrics {
    double padding;
    // Already includes the negative spacing, so it is smaller than the padding in each row.
    double paddingPlusSpacing;
    double endPaddingPercent;

    double spacing() const { return paddingPlusSpacing - padding; }
};

// Sizes 48 and 128 start new rows, and a NaN size reaches the last one because both comparisons
// are false.
DockMetrics dockMetrics(double iconSize) {
    if (iconSize < 48) {
        return {7, 2, 0};
    }
    if (iconSize < 128) {
        return {10, 4, 10};
    }
    return {11, 6, 10};
}

// The negation sends NaN and exactly 0.55 to the dark side.
bool countsAsDark(double value) {
    return !(value > kDarkLuminanceLimit);
}

} // namespace

PaletteAppearance::IconSizeProportions
PaletteAppearance::IconSizeProportions::captured(const PaletteAppearance& appearance, bool paletteIsHorizontal) {
    // Guards the divisions below against zero, and rejects negative and NaN sizes as well.
    if (!(appearance.iconSize > 0)) {
        return {};
    }
    IconSizeProportions proportions{appearance.iconPadding / appearance.iconSize,
                                    appearance.iconSpacing / appearance.iconSize, std::nullopt};
    // Must be asked of the unchanged appearance: after a resize the old padding may no longer
    // match the row for the new size.
    if (appearance.matchesDockPresetMetrics()) {
        proportions.dockMetricsAreHorizontal = paletteIsHorizontal;
    }
    return proportions;
}

void PaletteAppearance::setIconSize(double size, const IconSizeProportions& proportions) {
    iconSize = iconSizeRange(size);
    if (!paddingAndSpacingTrackIconSize) {
        return;
    }
    // An optional holding false is still present, so a vertical Dock-like palette does not enter
    // this branch.
    if (!proportions.dockMetricsAreHorizontal) {
        // Rounding keeps the metrics whole: padding 5 at size 32 is a ratio of 0.15625, and at
        // size 50 the product 7.8125 becomes 8.
        setIconPadding(std::round(proportions.padding * iconSize));
        setIconSpacing(std::round(proportions.spacing * iconSize));
        return;
    }
    const DockMetrics metrics = dockMetrics(iconSize);
    setIconPadding(metrics.padding);
    // Subtracts the padding just stored, so the total matches the table: at size 130 the padding
    // is 11 and the spacing 6 - 11 = -5.
    setIconSpacing(metrics.paddingPlusSpacing - iconPadding);
    endPaddingPercent = metrics.endPaddingPercent;
}

PaletteAppearance PaletteAppearance::makePreset(bool showNames, double cornerRadius, double cornerRadiusPercent,
                                                double margin, double endPaddingPercent, double iconSize,
                                                double iconPadding) {
    PaletteAppearance appearance;
    appearance.material = PaletteMaterial::glassClear;
    appearance.showNames = showNames;
    appearance.cornerRadius = cornerRadius;
    appearance.cornerRadiusPercent = cornerRadiusPercent;
    appearance.margin = margin;
    appearance.endPaddingPercent = endPaddingPercent;
    appearance.iconSize = iconSize;
    // Zero lies within the spacing limits for any padding, so the setter below leaves it as it is.
    appearance.iconSpacing = 0;
    appearance.setIconPadding(iconPadding);
    return appearance;
}

PaletteAppearance PaletteAppearance::defaultPreset() {
    return makePreset(true, 12, 15, 8, 20, 64, 8);
}

PaletteAppearance PaletteAppearance::appSwitcherPreset() {
    return makePreset(false, 10, 15, 0, 20, 32, 5);
}

PaletteAppearance PaletteAppearance::dockPreset(double dockIconSize) {
    PaletteAppearance appearance;
    appearance.material = PaletteMaterial::dock;
    appearance.showToolTips = true;
    appearance.showNames = false;
    appearance.cornerRadiusMode = PaletteCornerRadiusMode::percent;
    appearance.cornerRadiusPercent = 29;
    appearance.margin = 5;
    // A size of 300 is stored as 256 and one that is not finite as 64, while the row lookup below
    // uses the size as passed in.
    appearance.iconSize = iconSizeRange(dockIconSize);
    // The row follows the Dock's own size, so a size that is not a number takes the largest row.
    const DockMetrics metrics = dockMetrics(dockIconSize);
    appearance.endPaddingPercent = metrics.endPaddingPercent;
    appearance.setIconPadding(metrics.padding);
    appearance.setIconSpacing(metrics.paddingPlusSpacing - appearance.iconPadding);
    return appearance;
}

// Holds for the dock material only, not for the other Dock kinds, whatever their metrics are.
bool PaletteAppearance::matchesDockPresetMetrics() const {
    const DockMetrics metrics = dockMetrics(iconSize);
    return material == PaletteMaterial::dock && !showNames && paddingAndSpacingTrackIconSize &&
           iconPadding == metrics.padding && iconSpacing == metrics.spacing() &&
           endPaddingPercent == metrics.endPaddingPercent;
}

// Tries the bands from small to large and returns the first fit. A thickness of 160 gives 140,
// then 134, both too large for their bands, and then 132.
std::optional<double> PaletteAppearance::iconSizeForDockThickness(double thickness) {
    const double small = std::round(thickness - 20);
    if (small >= 16 && small < 48) {
        return small;
    }
    const double medium = std::round(thickness - 26);
    if (medium >= 48 && medium < 128) {
        return medium;
    }
    const double large = std::round(thickness - 28);
    if (large >= 16 && large <= 256) {
        return large;
    }
    return std::nullopt;
}

ClosedRange PaletteAppearance::spacingRange(SpacingSign sign, double padding) {
    const double normalizedPadding = iconPaddingRange(padding);
    return sign == SpacingSign::negative ? ClosedRange{-normalizedPadding, 0} : ClosedRange{0, kSpacingBound};
}

ClosedRange PaletteAppearance::spacingMagnitudeRange(SpacingSign sign, double padding) {
    const double normalizedPadding = iconPaddingRange(padding);
    return sign == SpacingSign::negative ? ClosedRange{0, normalizedPadding} : ClosedRange{0, kSpacingBound};
}

double PaletteAppearance::spacingWithSign(SpacingSign sign, double spacing, double padding) {
    const double magnitude = std::isfinite(spacing) ? std::abs(spacing) : 0;
    // Also covers spacing that is not finite, and keeps the negation below from producing -0.0 out
    // of a zero amount.
    if (magnitude == 0) {
        return 0;
    }
    return sign == SpacingSign::negative ? -std::min(iconPaddingRange(padding), magnitude)
                                         : std::min(kSpacingBound, magnitude);
}

double PaletteAppearance::effectiveCornerRadius(double thickness) const {
    if (cornerRadiusMode == PaletteCornerRadiusMode::size) {
        return cornerRadius;
    }
    if (!std::isfinite(thickness)) {
        return 0;
    }
    // Negative thickness is raised to zero first, so the radius cannot turn negative.
    return std::max(thickness, 0.0) * cornerRadiusPercent / 100;
}

AutomaticNameShadeSource PaletteAppearance::automaticNameTextShade(bool showsNoItems, bool samplingAvailable) const {
    // Any fixed colour mode ends here, as does a palette with items whose names are hidden.
    if (nameTextColorMode != NameTextColorMode::automatic || !(showNames || showsNoItems)) {
        return AutomaticNameShadeSource::none;
    }
    if (material != PaletteMaterial::clear && !isDockKind(material) && !isGlass(material)) {
        return AutomaticNameShadeSource::none;
    }
    return samplingAvailable ? AutomaticNameShadeSource::backdrop : AutomaticNameShadeSource::wallpaper;
}

bool PaletteAppearance::backgroundIsDark(bool systemIsDark, std::optional<double> luminance,
                                         const std::optional<Color>& glassTintInSRGB) const {
    const auto byLuminance = [&](double scale, double offset) {
        // The sample is dereferenced only when present; otherwise scale and offset have no
        // influence.
        return luminance ? countsAsDark(scale * *luminance + offset) : systemIsDark;
    };
    switch (material) {
    case PaletteMaterial::matchSystem:
        return systemIsDark;
    case PaletteMaterial::light:
    case PaletteMaterial::mediumLight:
        return false;
    case PaletteMaterial::dark:
    case PaletteMaterial::ultraDark:
        return true;
    case PaletteMaterial::dock:
    case PaletteMaterial::dockMacOS27:
        return byLuminance(0.755, kDockGreyOffset);
    case PaletteMaterial::dockMacOS26:
        return byLuminance(0.655, kDockMacOS26GreyOffset);
    case PaletteMaterial::glassTinted:
        if (glassTintInSRGB) {
            const Color& tint = *glassTintInSRGB;
            const double tintLuminance = 0.2126 * tint.red + 0.7152 * tint.green + 0.0722 * tint.blue;
            if (!luminance) {
                return countsAsDark(tintLuminance);
            }
            // Opacity outside 0...1 would give one side of the blend a negative weight.
            const double alpha = std::clamp(tint.alpha, 0.0, 1.0);
            return countsAsDark(tintLuminance * alpha + (1 - alpha) * *luminance);
        }
        // With no usable tint the glass is treated as plain and only the backdrop counts.
        return byLuminance(1, 0);
    case PaletteMaterial::clear:
    case PaletteMaterial::dockMacOS15:
    case PaletteMaterial::glass:
    case PaletteMaterial::glassClear:
        break;
    }
    return byLuminance(1, 0);
}

} // namespace zelmar
