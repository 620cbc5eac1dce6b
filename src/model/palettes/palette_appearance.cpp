#include "model/palettes/palette_appearance.h"

#include <algorithm>
#include <cmath>

#include "model/placement/stored_field_reading.h"

namespace zelmar {

namespace {

constexpr double kSpacingBound = 64;

double clampedSpacing(double spacing, double padding) {
    if (!std::isfinite(spacing)) {
        return 0;
    }
    const double clamped = std::clamp(spacing, std::max(-kSpacingBound, -padding), kSpacingBound);
    return clamped == 0 ? 0.0 : clamped;
}

double readReal(const KeyedDecoder& decoder, std::string_view key, const ClampedReal& range) {
    return range(readFieldOr(decoder, key, range.fallback));
}

} // namespace

double ClampedReal::operator()(double value) const {
    if (!std::isfinite(value)) {
        return fallback;
    }
    const double clamped = std::clamp(value, lower, upper);
    return clamped == 0 ? 0.0 : clamped;
}

std::int64_t PaletteAppearance::clampedNameLineLimit(std::int64_t value) {
    return std::clamp<std::int64_t>(value, 1, 5);
}

std::int64_t PaletteAppearance::liquidGlassOverridePercent() const {
    return static_cast<std::int64_t>(std::round(liquidGlassOverrideAmountRange(liquidGlassOverrideAmount) * 100));
}

void PaletteAppearance::setIconPadding(double value) {
    iconPadding = iconPaddingRange(value);
    iconSpacing = clampedSpacing(iconSpacing, iconPadding);
}

void PaletteAppearance::setIconSpacing(double value) {
    iconSpacing = clampedSpacing(value, iconPadding);
}

PaletteAppearance PaletteAppearance::decode(KeyedDecoder& decoder) {
    PaletteAppearance appearance;
    appearance.material = readFieldOr(decoder, "material", appearance.material);
    appearance.glassTintColor = readFieldOr<std::optional<CodableColor>>(decoder, "glassTintColor", std::nullopt);
    appearance.liquidGlassOverrideEnabled = readFieldOr(decoder, "liquidGlassOverrideEnabled", false);
    appearance.liquidGlassOverrideAmount =
        readReal(decoder, "liquidGlassOverrideAmount", liquidGlassOverrideAmountRange);
    appearance.accentColorMatchSystem = readFieldOr(decoder, "accentColorMatchSystem", true);
    appearance.accentColor = readFieldOr(decoder, "accentColor", appearance.accentColor);
    appearance.showToolTips = readFieldOr(decoder, "showToolTips", false);
    appearance.magnificationEnabled = readFieldOr(decoder, "magnificationEnabled", false);
    appearance.magnificationAmount = readReal(decoder, "magnificationAmount", magnificationAmountRange);
    appearance.showNames = readFieldOr(decoder, "showNames", true);
    appearance.nameLineLimit = clampedNameLineLimit(readFieldOr<std::int64_t>(decoder, "nameLineLimit", 1));
    appearance.animateTransitions = readFieldOr(decoder, "animateTransitions", true);
    appearance.animateOpeningApplications = readFieldOr(decoder, "animateOpeningApplications", true);
    appearance.allowNamesToOverlap = readFieldOr(decoder, "allowNamesToOverlap", false);
    appearance.nameTextSize = readReal(decoder, "nameTextSize", nameTextSizeRange);
    appearance.nameTextColorMode = readFieldOr(decoder, "nameTextColorMode", appearance.nameTextColorMode);
    appearance.nameTextCustomColor =
        readFieldOr<std::optional<CodableColor>>(decoder, "nameTextCustomColor", std::nullopt);
    appearance.nameTextWeight = readFieldOr(decoder, "nameTextWeight", appearance.nameTextWeight);
    appearance.cornerStyle = readFieldOr(decoder, "cornerStyle", appearance.cornerStyle);
    appearance.cornerRadiusMode = readFieldOr(decoder, "cornerRadiusMode", appearance.cornerRadiusMode);
    appearance.cornerRadius = readReal(decoder, "cornerRadius", cornerRadiusRange);
    appearance.cornerRadiusPercent = readReal(decoder, "cornerRadiusPercent", cornerRadiusPercentRange);
    appearance.roundCornersOnScreenEdges = readFieldOr(decoder, "roundCornersOnScreenEdges", true);
    appearance.margin = readReal(decoder, "margin", marginRange);
    appearance.endPaddingPercent = readReal(decoder, "endPaddingPercent", endPaddingPercentRange);
    appearance.iconSize = readReal(decoder, "iconSize", iconSizeRange);
    appearance.iconPadding = readReal(decoder, "iconPadding", iconPaddingRange);
    appearance.iconSpacing = clampedSpacing(readFieldOr(decoder, "iconSpacing", 0.0), appearance.iconPadding);
    appearance.paddingAndSpacingTrackIconSize = readFieldOr(decoder, "paddingAndSpacingTrackIconSize", true);
    return appearance;
}

void PaletteAppearance::encode(KeyedEncoder& encoder) const {
    encoder.encode("material", material);
    encoder.encodeIfPresent("glassTintColor", glassTintColor);
    encoder.encode("liquidGlassOverrideEnabled", liquidGlassOverrideEnabled);
    encoder.encode("liquidGlassOverrideAmount", liquidGlassOverrideAmount);
    encoder.encode("accentColorMatchSystem", accentColorMatchSystem);
    encoder.encode("accentColor", accentColor);
    encoder.encode("showToolTips", showToolTips);
    encoder.encode("magnificationEnabled", magnificationEnabled);
    encoder.encode("magnificationAmount", magnificationAmount);
    encoder.encode("showNames", showNames);
    encoder.encode("nameLineLimit", nameLineLimit);
    encoder.encode("animateTransitions", animateTransitions);
    encoder.encode("animateOpeningApplications", animateOpeningApplications);
    encoder.encode("allowNamesToOverlap", allowNamesToOverlap);
    encoder.encode("nameTextSize", nameTextSize);
    encoder.encode("nameTextColorMode", nameTextColorMode);
    encoder.encodeIfPresent("nameTextCustomColor", nameTextCustomColor);
    encoder.encode("nameTextWeight", nameTextWeight);
    encoder.encode("cornerStyle", cornerStyle);
    encoder.encode("cornerRadiusMode", cornerRadiusMode);
    encoder.encode("cornerRadius", cornerRadius);
    encoder.encode("cornerRadiusPercent", cornerRadiusPercent);
    encoder.encode("roundCornersOnScreenEdges", roundCornersOnScreenEdges);
    encoder.encode("margin", margin);
    encoder.encode("endPaddingPercent", endPaddingPercent);
    encoder.encode("iconSize", iconSize);
    encoder.encode("iconPadding", iconPadding);
    encoder.encode("iconSpacing", iconSpacing);
    encoder.encode("paddingAndSpacingTrackIconSize", paddingAndSpacingTrackIconSize);
}

} // namespace zelmar
