/*
 * Checks how palette display settings are stored, compared and combined with overrides. An
 * attribute such as size stands for a group of fields, a configuration records which fields it
 * overrides, and applying it takes over only fields whose attribute is varying. Decoding treats
 * bad input in three ways: a silent repair, a repair with a log message, or a DecodingError. The
 * decoding tests encode a real object and then spoil one key, so a failure points at that key.
 */
#include "model/placement/palette_display_settings.h"

#include <cmath>

#include <gtest/gtest.h>

#include "foundation/logging/log_sink.h"
#include "model/placement/palette_display_configuration.h"

namespace zelmar {
namespace {

// Starts from the encoder's own output, so the decoding tests need not list the required keys by
// hand. The tint key is absent here, because a default object has no tint.
PlistValue storedSettings() {
    return encodePlist(PaletteDisplaySettings{});
}

PlistValue with(PlistValue stored, std::string key, PlistValue value) {
    stored.set(std::move(key), std::move(value));
    return stored;
}

PlistValue without(PlistValue stored, std::string_view key) {
    stored.asDictionary()->erase(key);
    return stored;
}

TEST(PaletteDisplayField, EachFieldBelongsToItsAttribute) {
    const auto configuration = [](PaletteDisplayAttribute attribute) {
        return PaletteDisplayConfiguration::withOverriddenAttributes({}, {attribute}).overriddenFields;
    };
    using F = PaletteDisplayField;
    // The field sets are compared exactly, so moving a field to another attribute or adding one to
    // a group fails here until the list is changed too.
    EXPECT_EQ(configuration(PaletteDisplayAttribute::size),
              (PaletteDisplayFields{F::iconSize, F::iconPadding, F::iconSpacing, F::endPaddingPercent,
                                    F::paddingAndSpacingTrackIconSize}));
    EXPECT_EQ(configuration(PaletteDisplayAttribute::material),
              (PaletteDisplayFields{F::material, F::glassTintColor, F::liquidGlassOverrideEnabled,
                                    F::liquidGlassOverrideAmount}));
    EXPECT_EQ(configuration(PaletteDisplayAttribute::visibility),
              (PaletteDisplayFields{F::visibility, F::autoHideDelayMilliseconds, F::autoHideAnimationMilliseconds}));
    EXPECT_TRUE(PaletteDisplayConfiguration::withOverriddenAttributes({}, {}).overriddenFields.empty());
    EXPECT_FALSE(PaletteDisplayConfiguration::withOverriddenAttributes({}, {PaletteDisplayAttribute::size})
                     .sharedPosition.has_value());
}

TEST(PaletteDisplaySettings, CopyingAFieldChangesOnlyThatField) {
    PaletteDisplaySettings receiver;
    // Direct assignment keeps the -7, as a negative time is raised to 0 only when it is copied or
    // decoded. The value serves as a marker: it would change if copying another field also touched
    // this one.
    receiver.autoHideDelayMilliseconds = -7;
    PaletteDisplaySettings source;
    source.iconSize = 40;
    source.autoHideAnimationMilliseconds = -3;
    receiver.copyField(PaletteDisplayField::iconSize, source);
    EXPECT_EQ(receiver.iconSize, 40);
    EXPECT_EQ(receiver.autoHideDelayMilliseconds, -7);
    receiver.copyField(PaletteDisplayField::autoHideAnimationMilliseconds, source);
    EXPECT_EQ(receiver.autoHideAnimationMilliseconds, 0);

    const PaletteDisplayConfiguration entry{source, {PaletteDisplayField::iconSize}, std::nullopt};
    EXPECT_EQ(receiver.applyingOverrides(entry, {PaletteDisplayAttribute::size}).autoHideDelayMilliseconds, -7);
}

TEST(PaletteDisplaySettings, OverridesApplyOnlyForVaryingAttributes) {
    PaletteDisplaySettings base;
    PaletteDisplaySettings overrides;
    overrides.iconSize = 32;
    overrides.autoHideDelayMilliseconds = -50;
    overrides.position.edge = PaletteEdge::left;
    const PaletteDisplayConfiguration entry{
        overrides,
        {PaletteDisplayField::iconSize, PaletteDisplayField::autoHideDelayMilliseconds, PaletteDisplayField::position},
        std::nullopt};

    // The entry overrides the icon size, but that field belongs to the size attribute, which is
    // not varying here, so the default 64 stays instead of 32.
    EXPECT_EQ(
        base.applyingOverrides(entry, {PaletteDisplayAttribute::position, PaletteDisplayAttribute::anchor}).iconSize,
        64);
    const auto varying =
        base.applyingOverrides(entry, {PaletteDisplayAttribute::size, PaletteDisplayAttribute::visibility});
    EXPECT_EQ(varying.iconSize, 32);
    EXPECT_EQ(varying.autoHideDelayMilliseconds, 0);
    // The left edge is overridden as well, yet position is not among the varying attributes, so
    // the base keeps its bottom edge.
    EXPECT_EQ(varying.position.edge, PaletteEdge::bottom);
    EXPECT_EQ(base.applyingOverrides(entry, {}), base);
}

TEST(PaletteDisplaySettings, DiffersComparesOneField) {
    PaletteDisplaySettings a;
    PaletteDisplaySettings b;
    EXPECT_FALSE(a.differs(PaletteDisplayField::glassTintColor, b));
    b.glassTintColor = CodableColor{{1, 2}};
    EXPECT_TRUE(a.differs(PaletteDisplayField::glassTintColor, b));
    EXPECT_FALSE(a.differs(PaletteDisplayField::iconSize, b));
    // NaN never equals itself in a floating-point comparison, so two NaN sizes count as different
    // even though both sides hold the same thing.
    a.iconSize = std::nan("");
    b.iconSize = std::nan("");
    EXPECT_TRUE(a.differs(PaletteDisplayField::iconSize, b));

    a.copyField(PaletteDisplayField::glassTintColor, b);
    EXPECT_EQ(a.glassTintColor, b.glassTintColor);
    b.autoHideAnimationMilliseconds = -3;
    a.copyField(PaletteDisplayField::autoHideAnimationMilliseconds, b);
    EXPECT_EQ(a.autoHideAnimationMilliseconds, 0);
}

TEST(PaletteDisplaySettings, ReadsLenientValuesAndFailsOnRequiredOnes) {
    LogCapture capture;
    EXPECT_EQ(decodePlist<PaletteDisplaySettings>(without(storedSettings(), "liquidGlassOverrideAmount"))
                  .liquidGlassOverrideAmount,
              0.5);
    EXPECT_EQ(decodePlist<PaletteDisplaySettings>(with(storedSettings(), "liquidGlassOverrideAmount", 3.0))
                  .liquidGlassOverrideAmount,
              3.0);
    EXPECT_FALSE(decodePlist<PaletteDisplaySettings>(with(storedSettings(), "liquidGlassOverrideEnabled", "yes"))
                     .liquidGlassOverrideEnabled);
    // A value of -200 is a readable number and becomes 0 without a message. The text "soon"
    // further down cannot be read as a number, so it gives the same 0 but logs once.
    EXPECT_EQ(decodePlist<PaletteDisplaySettings>(with(storedSettings(), "autoHideDelayMilliseconds", -200))
                  .autoHideDelayMilliseconds,
              0);
    EXPECT_TRUE(capture.messages().empty());

    EXPECT_EQ(decodePlist<PaletteDisplaySettings>(with(storedSettings(), "autoHideDelayMilliseconds", "soon"))
                  .autoHideDelayMilliseconds,
              0);
    // ASSERT ends the test on a wrong count, which keeps the index below from reading past the
    // end.
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_TRUE(capture.messages()[0].starts_with("Could not decode auto-hide timing at autoHideDelayMilliseconds: "));

    // These fields have no fallback: a missing icon size, an unknown material or a tint of the
    // wrong type fails the whole read. A tint may be absent, but not malformed.
    EXPECT_THROW(decodePlist<PaletteDisplaySettings>(without(storedSettings(), "iconSize")), DecodingError);
    EXPECT_THROW(decodePlist<PaletteDisplaySettings>(with(storedSettings(), "material", "plaid")), DecodingError);
    EXPECT_THROW(decodePlist<PaletteDisplaySettings>(with(storedSettings(), "glassTintColor", 7)), DecodingError);
}

TEST(PaletteDisplaySettings, WritesTheTintOnlyWhenPresent) {
    PaletteDisplaySettings settings;
    EXPECT_FALSE(encodePlist(settings).find("glassTintColor"));
    EXPECT_EQ(decodePlist<PaletteDisplaySettings>(encodePlist(settings)), settings);
    settings.glassTintColor = CodableColor{{9, 8, 7}};
    EXPECT_EQ(decodePlist<PaletteDisplaySettings>(encodePlist(settings)), settings);
}

TEST(PaletteDisplayConfiguration, UnreadableSharedPositionCostsOnlyTheCache) {
    LogCapture capture;
    PaletteDisplayConfiguration configuration =
        PaletteDisplayConfiguration::withOverriddenAttributes({}, {PaletteDisplayAttribute::size});
    PlistValue stored = encodePlist(configuration);
    // The reference anchor "free" is what spoils this entry, since a reference has to name a
    // physical point of the palette. The overridden fields beside it must still be read.
    stored.set("sharedPosition",
               PlistValue::dictionary(
                   {{"sourceRelativePlacement",
                     PlistValue::dictionary({{"anchor", "free"}, {"fraction", 0.5}, {"referenceAnchor", "free"}})},
                    {"position", encodePlist(PalettePositionSettings{})}}));
    const auto read = decodePlist<PaletteDisplayConfiguration>(stored);
    EXPECT_EQ(read, configuration);
    ASSERT_EQ(capture.messages().size(), 1u);
    // Nothing stands between "at" and the colon because the configuration is decoded at the root,
    // where the coding path is empty.
    EXPECT_TRUE(capture.messages()[0].starts_with("Could not decode shared position cache at : "));
}

TEST(PaletteDisplayConfiguration, UnknownOverriddenFieldFailsAndDuplicatesCollapse) {
    PlistValue stored = encodePlist(PaletteDisplayConfiguration{});
    stored.set("overriddenFields", PlistValue::array({"iconSize", "iconSize"}));
    EXPECT_EQ(decodePlist<PaletteDisplayConfiguration>(stored).overriddenFields,
              PaletteDisplayFields{PaletteDisplayField::iconSize});
    // An unknown name is not skipped: it fails the whole configuration, including the valid
    // iconSize beside it.
    stored.set("overriddenFields", PlistValue::array({"iconSize", "wallpaper"}));
    EXPECT_THROW(decodePlist<PaletteDisplayConfiguration>(stored), DecodingError);
}

TEST(PaletteDisplayConfiguration, RoundTripsWithASharedPosition) {
    PaletteDisplayConfiguration configuration =
        PaletteDisplayConfiguration::withOverriddenAttributes({}, {PaletteDisplayAttribute::position});
    // A fraction of 0.25 on a free anchor is already in normal form. A value such as 1.5 would be
    // clamped to 1 on reading, and the comparison would fail.
    configuration.sharedPosition = PaletteDisplayConfiguration::SharedPosition{
        PaletteRelativePlacement{PaletteAnchor::free, 0.25, std::nullopt}, PalettePositionSettings{}};
    EXPECT_EQ(decodePlist<PaletteDisplayConfiguration>(encodePlist(configuration)), configuration);
}

} // namespace
} // namespace zelmar
