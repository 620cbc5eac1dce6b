/*
 * Handles the fifteen display values one field at a time. A single switch, withField, maps a field
 * to its member, and both comparing and copying go through it; a second switch, attribute, maps a
 * field to the group that decides whether its override counts. Overrides are laid over a copy of
 * the base values by copyField, which also keeps the timings from going negative. A new field
 * needs a case in both switches, a raw value, and a line in decode and encode.
 */
#include "model/placement/palette_display_settings.h"

#include <algorithm>

#include "model/placement/auto_hide_timing.h"
#include "model/placement/palette_display_configuration.h"
#include "model/placement/stored_field_reading.h"

namespace zelmar {

namespace {

// Calls `visit` with the member `field` of `a` and of `b`.
template <typename A, typename B, typename Visit> auto withField(PaletteDisplayField field, A& a, B& b, Visit visit) {
    // The visitor is instantiated for each member type, so it has to be generic, and it must
    // return the same type for all of them because the return type is deduced. A and B are deduced
    // separately, so one side can be writable while the other is const.
    switch (field) {
    case PaletteDisplayField::position:
        return visit(a.position, b.position);
    case PaletteDisplayField::anchor:
        return visit(a.anchor, b.anchor);
    case PaletteDisplayField::iconSize:
        return visit(a.iconSize, b.iconSize);
    case PaletteDisplayField::iconPadding:
        return visit(a.iconPadding, b.iconPadding);
    case PaletteDisplayField::iconSpacing:
        return visit(a.iconSpacing, b.iconSpacing);
    case PaletteDisplayField::endPaddingPercent:
        return visit(a.endPaddingPercent, b.endPaddingPercent);
    case PaletteDisplayField::paddingAndSpacingTrackIconSize:
        return visit(a.paddingAndSpacingTrackIconSize, b.paddingAndSpacingTrackIconSize);
    case PaletteDisplayField::visibility:
        return visit(a.visibility, b.visibility);
    case PaletteDisplayField::autoHideDelayMilliseconds:
        return visit(a.autoHideDelayMilliseconds, b.autoHideDelayMilliseconds);
    case PaletteDisplayField::autoHideAnimationMilliseconds:
        return visit(a.autoHideAnimationMilliseconds, b.autoHideAnimationMilliseconds);
    case PaletteDisplayField::layer:
        return visit(a.layer, b.layer);
    case PaletteDisplayField::material:
        return visit(a.material, b.material);
    case PaletteDisplayField::glassTintColor:
        return visit(a.glassTintColor, b.glassTintColor);
    case PaletteDisplayField::liquidGlassOverrideEnabled:
        return visit(a.liquidGlassOverrideEnabled, b.liquidGlassOverrideEnabled);
    // The last field leaves the switch and is handled by the return below, so every path returns a
    // value even though the switch has no default. A field without its own case would also end up
    // there and be treated as the glass amount.
    case PaletteDisplayField::liquidGlassOverrideAmount:
        break;
    }
    return visit(a.liquidGlassOverrideAmount, b.liquidGlassOverrideAmount);
}

} // namespace

PaletteDisplayAttribute attribute(PaletteDisplayField field) {
    switch (field) {
    case PaletteDisplayField::position:
        return PaletteDisplayAttribute::position;
    case PaletteDisplayField::anchor:
        return PaletteDisplayAttribute::anchor;
    // These five vary together: a palette that varies size by display takes each overridden one of
    // them, and one that does not ignores them all.
    case PaletteDisplayField::iconSize:
    case PaletteDisplayField::iconPadding:
    case PaletteDisplayField::iconSpacing:
    case PaletteDisplayField::endPaddingPercent:
    case PaletteDisplayField::paddingAndSpacingTrackIconSize:
        return PaletteDisplayAttribute::size;
    // The timings follow visibility, so they cannot vary by display on their own.
    case PaletteDisplayField::visibility:
    case PaletteDisplayField::autoHideDelayMilliseconds:
    case PaletteDisplayField::autoHideAnimationMilliseconds:
        return PaletteDisplayAttribute::visibility;
    case PaletteDisplayField::layer:
        return PaletteDisplayAttribute::layer;
    case PaletteDisplayField::material:
    case PaletteDisplayField::glassTintColor:
    case PaletteDisplayField::liquidGlassOverrideEnabled:
    case PaletteDisplayField::liquidGlassOverrideAmount:
        // The material group returns after the switch, which gives the function a result on every
        // path.
        break;
    }
    return PaletteDisplayAttribute::material;
}

// A field must pass two tests: it is listed as overridden, and its attribute is varying. With a
// base iconSize of 64 and a listed override of 48, the result is 48 if varying holds size and 64
// otherwise. Each pass writes a different member, so the order of the fields does not matter.
PaletteDisplaySettings PaletteDisplaySettings::applyingOverrides(const PaletteDisplayConfiguration& configuration,
                                                                 const PaletteDisplayAttributes& varying) const {
    PaletteDisplaySettings result = *this;
    for (const PaletteDisplayField field : configuration.overriddenFields) {
        if (varying.contains(attribute(field))) {
            result.copyField(field, configuration.overrides);
        }
    }
    return result;
}

bool PaletteDisplaySettings::differs(PaletteDisplayField field, const PaletteDisplaySettings& other) const {
    // Negating equality, rather than ordering the values, makes a NaN differ even from itself.
    return withField(field, *this, other, [](const auto& mine, const auto& theirs) { return !(mine == theirs); });
}

void PaletteDisplaySettings::copyField(PaletteDisplayField field, const PaletteDisplaySettings& source) {
    // The copy has to come first, since the clamp below works on the value just stored.
    withField(field, *this, source, [](auto& mine, const auto& theirs) { mine = theirs; });
    // Only the copied timing is clamped; the other values keep what they held.
    if (field == PaletteDisplayField::autoHideDelayMilliseconds) {
        // Decoded timings are never negative, but settings built in memory can be: a source value
        // of -50 is stored as 0. The explicit template argument is needed because the literal 0 is
        // an int and deduction would fail.
        autoHideDelayMilliseconds = std::max<std::int64_t>(autoHideDelayMilliseconds, 0);
    } else if (field == PaletteDisplayField::autoHideAnimationMilliseconds) {
        autoHideAnimationMilliseconds = std::max<std::int64_t>(autoHideAnimationMilliseconds, 0);
    }
}

// Fills a local value, so an exception from a required field leaves the caller with no half-read
// settings.
PaletteDisplaySettings PaletteDisplaySettings::decode(KeyedDecoder& decoder) {
    PaletteDisplaySettings settings;
    settings.position = decoder.decode<PalettePositionSettings>("position");
    settings.anchor = decoder.decode<PaletteGrowthAnchor>("anchor");
    settings.iconSize = decoder.decode<double>("iconSize");
    settings.iconPadding = decoder.decode<double>("iconPadding");
    settings.iconSpacing = decoder.decode<double>("iconSpacing");
    settings.endPaddingPercent = decoder.decode<double>("endPaddingPercent");
    settings.paddingAndSpacingTrackIconSize = decoder.decode<bool>("paddingAndSpacingTrackIconSize");
    settings.visibility = decoder.decode<PaletteVisibility>("visibility");
    // From here strictness depends on the field: the timings repair themselves to 0, while the
    // layer and material that follow are required again.
    settings.autoHideDelayMilliseconds = decodeAutoHideTiming("autoHideDelayMilliseconds", decoder);
    settings.autoHideAnimationMilliseconds = decodeAutoHideTiming("autoHideAnimationMilliseconds", decoder);
    settings.layer = decoder.decode<PaletteLayer>("layer");
    settings.material = decoder.decode<PaletteMaterial>("material");
    settings.glassTintColor = decoder.decodeIfPresent<CodableColor>("glassTintColor");
    // The fallbacks equal the member defaults in the header; change them together, or a record
    // without these keys will read differently from fresh settings.
    settings.liquidGlassOverrideEnabled = readFieldOr(decoder, "liquidGlassOverrideEnabled", false);
    settings.liquidGlassOverrideAmount = readFieldOr(decoder, "liquidGlassOverrideAmount", 0.5);
    return settings;
}

// Values are written as held, without clamping; a timing below 0 would therefore read back as 0.
void PaletteDisplaySettings::encode(KeyedEncoder& encoder) const {
    encoder.encode("position", position);
    encoder.encode("anchor", anchor);
    encoder.encode("iconSize", iconSize);
    encoder.encode("iconPadding", iconPadding);
    encoder.encode("iconSpacing", iconSpacing);
    encoder.encode("endPaddingPercent", endPaddingPercent);
    encoder.encode("paddingAndSpacingTrackIconSize", paddingAndSpacingTrackIconSize);
    encoder.encode("visibility", visibility);
    encoder.encode("autoHideDelayMilliseconds", autoHideDelayMilliseconds);
    encoder.encode("autoHideAnimationMilliseconds", autoHideAnimationMilliseconds);
    encoder.encode("layer", layer);
    encoder.encode("material", material);
    // An absent tint leaves out its key, which decode reads back as no tint.
    encoder.encodeIfPresent("glassTintColor", glassTintColor);
    encoder.encode("liquidGlassOverrideEnabled", liquidGlassOverrideEnabled);
    encoder.encode("liquidGlassOverrideAmount", liquidGlassOverrideAmount);
}

} // namespace zelmar
