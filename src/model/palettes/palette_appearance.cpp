/*
 * Builds, repairs, stores and merges the look of one palette, and derives colours, a corner radius
 * and a dark-or-light verdict from it. Decoded, merged and setter-supplied reals go through
 * ClampedReal, except the spacing, whose lower bound depends on the padding; wherever both change,
 * the padding has to be settled first. An icon size edit takes two steps:
 * IconSizeProportions::captured records the ratios, then setIconSize applies them to the new size.
 * The Dock's figures sit in one table, dockMetrics, which dockPreset, setIconSize and
 * matchesDockPresetMetrics share, so a preset stays recognisable after it is resized.
 */
#include "model/palettes/palette_appearance.h"

#include <algorithm>
#include <cmath>

#include "model/palettes/edit_merging.h"
#include "model/placement/stored_field_reading.h"

namespace zelmar {

namespace {

// Equals the upper bound of iconPaddingRange, so even the widest padding can be cancelled in full
// by a negative spacing.
constexpr double kSpacingBound = 64;

// Negative spacing may use up the padding but not go past it: with padding 8, a spacing of -20
// becomes max(-64, -8) = -8, and 100 becomes 64. std::clamp needs a lower bound that is not above
// the upper one, which holds for any padding that iconPaddingRange has produced.
double clampedSpacing(double spacing, double padding) {
    // NaN would pass through std::clamp unchanged, because its comparisons with both bounds are
    // false.
    if (!std::isfinite(spacing)) {
        return 0;
    }
    const double clamped = std::clamp(spacing, std::max(-kSpacingBound, -padding), kSpacingBound);
    // With padding 0 the lower bound is -0.0, so a spacing of -5 would come out as -0.0; this
    // turns it into plain zero.
    return clamped == 0 ? 0.0 : clamped;
}

// The fallback serves twice: it stands in for a field that cannot be read, and the range returns
// it again for a stored value that is not finite.
double readReal(const KeyedDecoder& decoder, std::string_view key, const ClampedReal& range) {
    return range(readFieldOr(decoder, key, range.fallback));
}

// The limit itself still counts as dark; see countsAsDark.
constexpr double kDarkLuminanceLimit = 0.55;
// These Dock kinds mix the luminance behind them with a fixed grey: 0.245 × 147/255 and
// 0.345 × 168/255.
constexpr double kDockGreyOffset = 0.14123529411764704;
constexpr double kDockMacOS26GreyOffset = 0.2272941176470588;

// The padding, padding-plus-spacing and end padding the Dock's own look uses for an icon size.
struct DockMetrics {
    double padding;
    // Kept as a sum, so the spacing is found by subtraction and comes out negative in each row of
    // the table.
    double paddingPlusSpacing;
    double endPaddingPercent;

    // For the smallest icons this is 2 - 7 = -5, for the middle row 4 - 10 = -6 and for the
    // largest 6 - 11 = -5.
    double spacing() const { return paddingPlusSpacing - padding; }
};

// Each limit belongs to the row above it: 47.9 takes the first row, 48 the second and 128 the
// third. NaN fails both comparisons and ends in the last row, which dockPreset relies on.
DockMetrics dockMetrics(double iconSize) {
    if (iconSize < 48) {
        return {.padding = 7, .paddingPlusSpacing = 2, .endPaddingPercent = 0};
    }
    if (iconSize < 128) {
        return {.padding = 10, .paddingPlusSpacing = 4, .endPaddingPercent = 10};
    }
    return {.padding = 11, .paddingPlusSpacing = 6, .endPaddingPercent = 10};
}

// Written as a negated comparison so that NaN counts as dark, as does exactly 0.55.
bool countsAsDark(double value) {
    return !(value > kDarkLuminanceLimit);
}

// There is no default label, so a compiler that checks switches over enums can point out a new
// choice without a colour. Graphite leaves the switch and shares the final return.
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
    // The presence test has to come first, since the second operand dereferences the optional.
    if (!color || color->archivedData.empty()) {
        return std::nullopt;
    }
    auto read = unarchiveColor(color->archivedData);
    // Drops the reason for a failed read, so callers treat a damaged archive just like a missing
    // one and use their own fallback.
    return read ? std::optional(*read) : std::nullopt;
}

// Copies a real-valued appearance field that the edit changed, brought into its range.
void copyClampedIfChanged(double PaletteAppearance::*member, const ClampedReal& range,
                          const PaletteAppearance& baseline, const PaletteAppearance& edited,
                          PaletteAppearance& stored) {
    // Clamping depends on the copy having happened. A stored value the edit did not touch keeps
    // its exact value, even one outside the range.
    if (copyIfChanged(member, baseline, edited, stored)) {
        stored.*member = range(stored.*member);
    }
}

} // namespace

double ClampedReal::operator()(double value) const {
    // This test has to precede the clamp, which would turn infinity into the upper bound and let
    // NaN through.
    if (!std::isfinite(value)) {
        return fallback;
    }
    const double clamped = std::clamp(value, lower, upper);
    // A -0.0 input is not below a lower bound of 0, so the clamp alone would keep its sign.
    return clamped == 0 ? 0.0 : clamped;
}

// Limits the count to one to five lines: 0 becomes 1 and 9 becomes 5.
std::int64_t PaletteAppearance::clampedNameLineLimit(std::int64_t value) {
    return std::clamp<std::int64_t>(value, 1, 5);
}

// The field is public and may hold anything, so it is ranged again here; converting NaN or a huge
// real to an integer would be undefined. An amount of 0.125 gives 12.5 and so 13.
std::int64_t PaletteAppearance::liquidGlassOverridePercent() const {
    return static_cast<std::int64_t>(std::round(liquidGlassOverrideAmountRange(liquidGlassOverrideAmount) * 100));
}

// Lowering the padding can shrink a negative spacing: with spacing -8, going from padding 8 to 5
// leaves -5. Raising the padding again does not bring -8 back, because the earlier spacing is not
// remembered.
void PaletteAppearance::setIconPadding(double value) {
    iconPadding = iconPaddingRange(value);
    iconSpacing = clampedSpacing(iconSpacing, iconPadding);
}

// Works against the current padding, so a caller changing both has to call setIconPadding first;
// otherwise the old padding limits the new spacing.
void PaletteAppearance::setIconSpacing(double value) {
    iconSpacing = clampedSpacing(value, iconPadding);
}

// The keys must match those in encode letter for letter, because a key that is not found silently
// yields the default. Fallbacks come from the freshly built object, from a range, or from literals
// equal to the member defaults, so a changed default has to be changed in each of these places.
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
    // Needs the padding read just before it: a stored spacing of -10 with a stored padding of 6
    // becomes -6.
    appearance.iconSpacing = clampedSpacing(readFieldOr(decoder, "iconSpacing", 0.0), appearance.iconPadding);
    appearance.paddingAndSpacingTrackIconSize = readFieldOr(decoder, "paddingAndSpacingTrackIconSize", true);
    return appearance;
}

// An absent colour writes no key, and decode turns the missing key back into an empty optional.
// Out-of-range values assigned directly to fields are written as they are and get repaired on the
// next decode.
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

// Call this before the size changes, while padding, spacing and size still belong together.
// Padding 8 at size 64 gives 0.125, which setIconSize turns into 12 at size 96.
PaletteAppearance::IconSizeProportions
PaletteAppearance::IconSizeProportions::captured(const PaletteAppearance& appearance, bool paletteIsHorizontal) {
    // The negated test also catches NaN, which would otherwise spread into both ratios. The empty
    // result holds zero ratios and no Dock mark, so applying it sets padding and spacing to 0.
    if (!(appearance.iconSize > 0)) {
        return {};
    }
    IconSizeProportions proportions{appearance.iconPadding / appearance.iconSize,
                                    appearance.iconSpacing / appearance.iconSize, std::nullopt};
    // The mark makes setIconSize look up the table instead of scaling, so a Dock-like palette
    // moves from row to row as the Dock's figures do.
    if (appearance.matchesDockPresetMetrics()) {
        proportions.dockMetricsAreHorizontal = paletteIsHorizontal;
    }
    return proportions;
}

// The ratios come from the argument and not from the current fields, so reusing one capture
// throughout a drag keeps rounding errors from building up.
void PaletteAppearance::setIconSize(double size, const IconSizeProportions& proportions) {
    iconSize = iconSizeRange(size);
    // With tracking off only the size changes; padding, spacing and end padding stay as the user
    // left them.
    if (!paddingAndSpacingTrackIconSize) {
        return;
    }
    // Tests whether the optional is present, not the bool inside it: a captured false, for a
    // vertical palette, still takes the table path below.
    if (!proportions.dockMetricsAreHorizontal) {
        setIconPadding(std::round(proportions.padding * iconSize));
        // Comes after the padding because its clamp uses the new one. Spacing -4 at size 64 is a
        // ratio of -0.0625, giving -6 at size 96, which the padding there has to be wide enough to
        // allow.
        setIconSpacing(std::round(proportions.spacing * iconSize));
        return;
    }
    const DockMetrics metrics = dockMetrics(iconSize);
    setIconPadding(metrics.padding);
    setIconSpacing(metrics.paddingPlusSpacing - iconPadding);
    // End padding changes on this path only; scaled appearances keep theirs. Going from size 40 to
    // 50 moves it from 0 to 10.
    endPaddingPercent = metrics.endPaddingPercent;
}

// Most values are assigned without clamping, so callers must pass values already in range. The
// padding goes through its setter, which checks the spacing against it.
PaletteAppearance PaletteAppearance::makePreset(const PresetValues& values) {
    PaletteAppearance appearance;
    appearance.material = PaletteMaterial::glassClear;
    appearance.showNames = values.showNames;
    appearance.cornerRadius = values.cornerRadius;
    appearance.cornerRadiusPercent = values.cornerRadiusPercent;
    appearance.margin = values.margin;
    appearance.endPaddingPercent = values.endPaddingPercent;
    appearance.iconSize = values.iconSize;
    appearance.iconSpacing = 0;
    appearance.setIconPadding(values.iconPadding);
    return appearance;
}

// These figures equal the member defaults, so the result differs from a default-constructed
// appearance only in its material.
PaletteAppearance PaletteAppearance::defaultPreset() {
    return makePreset({.showNames = true,
                       .cornerRadius = 12,
                       .cornerRadiusPercent = 15,
                       .margin = 8,
                       .endPaddingPercent = 20,
                       .iconSize = 64,
                       .iconPadding = 8});
}

PaletteAppearance PaletteAppearance::appSwitcherPreset() {
    return makePreset({.showNames = false,
                       .cornerRadius = 10,
                       .cornerRadiusPercent = 15,
                       .margin = 0,
                       .endPaddingPercent = 20,
                       .iconSize = 32,
                       .iconPadding = 5});
}

PaletteAppearance PaletteAppearance::dockPreset(double dockIconSize) {
    PaletteAppearance appearance;
    appearance.material = PaletteMaterial::dock;
    appearance.showToolTips = true;
    appearance.showNames = false;
    appearance.cornerRadiusMode = PaletteCornerRadiusMode::percent;
    appearance.cornerRadiusPercent = 29;
    appearance.margin = 5;
    appearance.iconSize = iconSizeRange(dockIconSize);
    // The row follows the Dock's own size, so a size that is not a number takes the largest row.
    const DockMetrics metrics = dockMetrics(dockIconSize);
    appearance.endPaddingPercent = metrics.endPaddingPercent;
    appearance.setIconPadding(metrics.padding);
    appearance.setIconSpacing(metrics.paddingPlusSpacing - appearance.iconPadding);
    return appearance;
}

// Exact comparison of reals works because the table holds small whole numbers. One changed metric,
// visible names or tracking turned off ends the match, and later size edits then scale by ratio;
// corners and margin play no part.
bool PaletteAppearance::matchesDockPresetMetrics() const {
    const DockMetrics metrics = dockMetrics(iconSize);
    return material == PaletteMaterial::dock && !showNames && paddingAndSpacingTrackIconSize &&
           iconPadding == metrics.padding && iconSpacing == metrics.spacing() &&
           endPaddingPercent == metrics.endPaddingPercent;
}

// Each step takes off the extra thickness assumed for one size band and accepts the result only if
// it falls in that band. A thickness of 60 gives 40 at once; 90 gives 70, which is too large for
// the first band, and then 64.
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
    // The lower bound is 16 and not 128, so thicknesses between the earlier bands are caught here:
    // 70 gives 50, then 44, and finally 42. NaN fails each test and yields nothing.
    if (large >= 16 && large <= 256) {
        return large;
    }
    return std::nullopt;
}

// The padding is normalised first, so the bounds agree with what the setters accept: a padding of
// 100 gives -64...0, and NaN counts as 8.
ClosedRange PaletteAppearance::spacingRange(SpacingSign sign, double padding) {
    const double normalizedPadding = iconPaddingRange(padding);
    return sign == SpacingSign::negative ? ClosedRange{-normalizedPadding, 0} : ClosedRange{0, kSpacingBound};
}

// The same limits as spacingRange without the sign, for a control that edits sign and amount
// separately.
ClosedRange PaletteAppearance::spacingMagnitudeRange(SpacingSign sign, double padding) {
    const double normalizedPadding = iconPaddingRange(padding);
    return sign == SpacingSign::negative ? ClosedRange{0, normalizedPadding} : ClosedRange{0, kSpacingBound};
}

// The sign of the input is ignored and only `sign` decides: with padding 8, a negative 12 becomes
// -8, and a positive -12 becomes 12.
double PaletteAppearance::spacingWithSign(SpacingSign sign, double spacing, double padding) {
    const double magnitude = std::isfinite(spacing) ? std::abs(spacing) : 0;
    if (magnitude == 0) {
        return 0;
    }
    return sign == SpacingSign::negative ? -std::min(iconPaddingRange(padding), magnitude)
                                         : std::min(kSpacingBound, magnitude);
}

// In size mode the thickness is not looked at. In percent mode a thickness of 80 at 15 percent
// gives 12, and a negative thickness gives 0.
double PaletteAppearance::effectiveCornerRadius(double thickness) const {
    if (cornerRadiusMode == PaletteCornerRadiusMode::size) {
        return cornerRadius;
    }
    if (!std::isfinite(thickness)) {
        return 0;
    }
    return std::max(thickness, 0.0) * cornerRadiusPercent / 100;
}

// An empty palette counts as showing text even when names are off. Materials outside the three
// groups tested below get no automatic contrast, whether or not sampling is available.
AutomaticNameShadeSource PaletteAppearance::automaticNameTextShade(bool showsNoItems, bool samplingAvailable) const {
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
    // Models a material that lets through `scale` of the backdrop and adds a fixed grey. Without a
    // sample the system appearance decides.
    const auto byLuminance = [&](double scale, double offset) {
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
        // 0.755 is what the 0.245 share of grey leaves over. A backdrop of 0.5 gives about 0.519
        // and is dark here, while dockMacOS26 turns it into about 0.555, which is not.
        return byLuminance(0.755, kDockGreyOffset);
    case PaletteMaterial::dockMacOS26:
        return byLuminance(0.655, kDockMacOS26GreyOffset);
    case PaletteMaterial::glassTinted:
        if (glassTintInSRGB) {
            const Color& tint = *glassTintInSRGB;
            const double tintLuminance = 0.2126 * tint.red + 0.7152 * tint.green + 0.0722 * tint.blue;
            if (!luminance) {
                // Without a sample there is nothing to blend with, so the tint is judged as if
                // opaque and the system appearance is not consulted.
                return countsAsDark(tintLuminance);
            }
            const double alpha = std::clamp(tint.alpha, 0.0, 1.0);
            // Blends tint over backdrop by opacity. Pure red at alpha 0.5 over 0.9 gives 0.1063 +
            // 0.45 = 0.5563, not dark; over 0.8 it gives 0.5063, dark.
            return countsAsDark(tintLuminance * alpha + (1 - alpha) * *luminance);
        }
        return byLuminance(1, 0);
    case PaletteMaterial::clear:
    case PaletteMaterial::dockMacOS15:
    case PaletteMaterial::glass:
    case PaletteMaterial::glassClear:
        break;
    }
    return byLuminance(1, 0);
}

Color systemColor(AccentColorChoice choice, const SystemColors& system) {
    return system.systemColor(systemColorFor(choice));
}

Color PaletteAppearance::resolvedAccentColor(const SystemColors& system) const {
    return accentColorMatchSystem ? system.controlAccentColor() : systemColor(accentColor, system);
}

// A stored tint keeps its own opacity; only the fallback has its alpha replaced by one half.
Color PaletteAppearance::resolvedGlassTintColor(const SystemColors& system) const {
    if (auto tint = unarchived(glassTintColor)) {
        return *tint;
    }
    Color accent = resolvedAccentColor(system);
    accent.alpha = 0.5;
    return accent;
}

// Does not check nameTextColorMode, so the caller decides whether the custom colour applies.
Color PaletteAppearance::resolvedNameTextCustomColor() const {
    return unarchived(nameTextCustomColor).value_or(Color{1, 1, 1, 1});
}

// Runs on the stored appearance and leaves fields the edit did not change alone, so differences
// between it and `baseline` survive.
void PaletteAppearance::mergeSharedEdits(const PaletteAppearance& baseline, const PaletteAppearance& edited) {
    using A = PaletteAppearance;
    // A generic lambda, because the member pointers have different types.
    const auto copy = [&](auto member) { copyIfChanged(member, baseline, edited, *this); };
    copy(&A::accentColorMatchSystem);
    copy(&A::accentColor);
    copy(&A::showToolTips);
    copy(&A::magnificationEnabled);
    copyClampedIfChanged(&A::magnificationAmount, A::magnificationAmountRange, baseline, edited, *this);
    copy(&A::showNames);
    // The limit is an integer, so the helper for reals does not fit and the same copy-then-clamp
    // is written out.
    if (copyIfChanged(&A::nameLineLimit, baseline, edited, *this)) {
        nameLineLimit = clampedNameLineLimit(nameLineLimit);
    }
    copy(&A::animateTransitions);
    copy(&A::animateOpeningApplications);
    copy(&A::allowNamesToOverlap);
    copyClampedIfChanged(&A::nameTextSize, A::nameTextSizeRange, baseline, edited, *this);
    copy(&A::nameTextColorMode);
    copy(&A::nameTextCustomColor);
    copy(&A::nameTextWeight);
    copy(&A::cornerStyle);
    copy(&A::cornerRadiusMode);
    copyClampedIfChanged(&A::cornerRadius, A::cornerRadiusRange, baseline, edited, *this);
    copyClampedIfChanged(&A::cornerRadiusPercent, A::cornerRadiusPercentRange, baseline, edited, *this);
    copy(&A::roundCornersOnScreenEdges);
    copyClampedIfChanged(&A::margin, A::marginRange, baseline, edited, *this);
}

} // namespace zelmar
