/*
 * Checks how placements, relative placements and position settings are read from stored
 * dictionaries and written back. An absolute placement is forgiving: a bad field falls back to a
 * default, and a bad reference is dropped with a log message that names its place. A relative
 * placement is stricter, as it corrects a fraction out of range but throws when the fraction is
 * missing or the reference is not a physical point. The tables of cases feed parameterized tests,
 * and the tests after them cover failures and round trips.
 */
#include "model/placement/palette_placement.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "foundation/logging/log_sink.h"
#include "model/placement/palette_position_settings.h"

namespace zelmar {
namespace {

using Reference = PalettePlacement::Reference;

PalettePlacement readPlacement(const PlistValue& stored) {
    return decodePlist<PalettePlacement>(stored);
}

struct PlacementCase {
    // Also becomes part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    PlistValue stored;
    PalettePlacement expected;
    // The exact messages in the storage category, in order. An empty list asserts that the repair
    // was silent.
    std::vector<std::string> logs;
};

class PalettePlacementReading : public testing::TestWithParam<PlacementCase> {};

TEST_P(PalettePlacementReading, RepairsEachFieldAndLogsOnlyBadReferences) {
    // Must be in place before the read below, or messages logged during decoding would be missed.
    LogCapture capture;
    EXPECT_EQ(readPlacement(GetParam().stored), GetParam().expected);
    EXPECT_EQ(capture.messages("storage"), GetParam().logs);
}

// A missing or unreadable anchor becomes free, and a missing, unreadable or infinite offset
// becomes 0, both without a message. A reference is kept only when the placement is free, the
// reference has both of its keys and its own anchor is not free. Otherwise it is dropped with a
// message, while the placement keeps its offset, such as 30. The gap after "at" in the expected
// texts is the empty coding path of a value decoded at the root.
INSTANTIATE_TEST_SUITE_P(
    Cases, PalettePlacementReading,
    testing::Values(
        PlacementCase{"empty", PlistValue::dictionary(), {PaletteAnchor::free, 0, std::nullopt}, {}},
        PlacementCase{"badValues",
                      PlistValue::dictionary({{"anchor", "middle"}, {"offset", "abc"}}),
                      {PaletteAnchor::free, 0, std::nullopt},
                      {}},
        PlacementCase{
            "nonFiniteOffset",
            PlistValue::dictionary({{"anchor", "center"}, {"offset", std::numeric_limits<double>::infinity()}}),
            {PaletteAnchor::center, 0, std::nullopt},
            {}},
        PlacementCase{
            "snappedWithReference",
            PlistValue::dictionary({{"anchor", "center"},
                                    {"offset", 12},
                                    {"reference", PlistValue::dictionary({{"anchor", "center"}, {"offset", 40}})}}),
            {PaletteAnchor::center, 12, std::nullopt},
            {"Ignoring reference for snapped palette placement at  with anchor center"}},
        PlacementCase{
            "freeReference",
            PlistValue::dictionary({{"anchor", "free"},
                                    {"offset", 30},
                                    {"reference", PlistValue::dictionary({{"anchor", "free"}, {"offset", 40}})}}),
            {PaletteAnchor::free, 30, std::nullopt},
            {"Ignoring invalid palette placement reference at  with anchor free and offset 40.000000, keeping "
             "minimum-end offset 30.000000"}},
        PlacementCase{
            "incompleteReference",
            PlistValue::dictionary(
                {{"anchor", "free"}, {"offset", 30}, {"reference", PlistValue::dictionary({{"anchor", "cornerMin"}})}}),
            {PaletteAnchor::free, 30, std::nullopt},
            {"Could not decode palette placement reference at , keeping minimum-end offset 30.000000: Key not "
             "found at reference.offset: no value for this key."}},
        PlacementCase{
            "validReference",
            PlistValue::dictionary({{"anchor", "free"},
                                    {"offset", 30},
                                    {"reference", PlistValue::dictionary({{"anchor", "center"}, {"offset", 90}})}}),
            {PaletteAnchor::free, 30, Reference{PaletteAnchor::center, 90}},
            {}}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

TEST(PalettePlacement, OnlyADictionaryCanBeRead) {
    // Repair works on single fields only. A value that is no dictionary has no fields to fall back
    // on, so it throws.
    EXPECT_THROW(readPlacement(PlistValue("free")), DecodingError);
}

TEST(PalettePlacement, WritesTheReferenceOnlyWhenPresentAndReadsBackEqual) {
    const PalettePlacement plain{PaletteAnchor::cornerMax, 4.5, std::nullopt};
    const PlistValue stored = encodePlist(plain);
    // Comparing the whole dictionary also proves that no reference key was written, which a check
    // of the two values alone would miss.
    EXPECT_EQ(stored, PlistValue::dictionary({{"anchor", "cornerMax"}, {"offset", 4.5}}));
    EXPECT_EQ(readPlacement(stored), plain);

    const PalettePlacement pinned{PaletteAnchor::free, 7, Reference{PaletteAnchor::cornerMin, 7}};
    EXPECT_EQ(readPlacement(encodePlist(pinned)), pinned);
}

TEST(PalettePlacement, LogPathNamesWhereThePlacementSits) {
    LogCapture capture;
    // The placement sits under a resolution key this time, so the key must show up as the path in
    // the message. The missing offset adds no message of its own.
    const PlistValue stored = PlistValue::dictionary(
        {{"1440x900@2x",
          PlistValue::dictionary(
              {{"anchor", "center"}, {"reference", PlistValue::dictionary({{"anchor", "center"}, {"offset", 1}})}})}});
    const auto placements = decodePlist<PalettePlacements>(stored);
    // Guards the use of begin below, which must not be dereferenced on an empty map.
    ASSERT_EQ(placements.size(), 1u);
    EXPECT_EQ(placements.begin()->first.rawValue(), "1440x900@2x");
    EXPECT_EQ(capture.messages(),
              (std::vector<std::string>{
                  "Ignoring reference for snapped palette placement at 1440x900@2x with anchor center"}));
}

TEST(ResolutionKey, FormatsEachNumberLikePrintfG) {
    // Whole numbers are written without a decimal point, while 1512.5 and 1.5 keep their fraction.
    // Keys are compared as text, so another format would no longer match stored ones.
    EXPECT_EQ(ResolutionKey(1440, 900, 2).rawValue(), "1440x900@2x");
    EXPECT_EQ(ResolutionKey(1512.5, 982, 1.5).rawValue(), "1512.5x982@1.5x");
    // Only empty text is refused. Other text is kept as it stands, without checking that it looks
    // like a resolution.
    EXPECT_FALSE(ResolutionKey::make("").has_value());
    EXPECT_EQ(ResolutionKey::make("anything")->rawValue(), "anything");
}

struct RelativeCase {
    const char* name;
    PlistValue stored;
    PaletteRelativePlacement expected;
};

class RelativePlacementReading : public testing::TestWithParam<RelativeCase> {};

TEST_P(RelativePlacementReading, NormalisesTheFraction) {
    EXPECT_EQ(decodePlist<PaletteRelativePlacement>(GetParam().stored), GetParam().expected);
}

// A snapped anchor dictates its fraction: center turns 0.9 into 0.5, and cornerMax turns 0.3 into
// 1 and drops the reference. A free anchor keeps its fraction within 0 to 1, so 1.7 becomes 1 and
// -0.2 becomes 0. NaN cannot be clamped by comparison and is replaced by 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, RelativePlacementReading,
    testing::Values(
        RelativeCase{"centerTakesHalf",
                     PlistValue::dictionary({{"anchor", "center"}, {"fraction", 0.9}}),
                     {PaletteAnchor::center, 0.5, std::nullopt}},
        RelativeCase{"freeClampsHigh",
                     PlistValue::dictionary({{"anchor", "free"}, {"fraction", 1.7}}),
                     {PaletteAnchor::free, 1, std::nullopt}},
        RelativeCase{"freeClampsLow",
                     PlistValue::dictionary({{"anchor", "free"}, {"fraction", -0.2}}),
                     {PaletteAnchor::free, 0, std::nullopt}},
        RelativeCase{"freeNaN",
                     PlistValue::dictionary({{"anchor", "free"}, {"fraction", std::nan("")}}),
                     {PaletteAnchor::free, 0, std::nullopt}},
        RelativeCase{
            "snappedDropsReference",
            PlistValue::dictionary({{"anchor", "cornerMax"}, {"fraction", 0.3}, {"referenceAnchor", "cornerMin"}}),
            {PaletteAnchor::cornerMax, 1, std::nullopt}},
        RelativeCase{"freeKeepsReference",
                     PlistValue::dictionary({{"anchor", "free"}, {"fraction", 0.25}, {"referenceAnchor", "cornerMax"}}),
                     {PaletteAnchor::free, 0.25, PaletteAnchor::cornerMax}}),
    [](const testing::TestParamInfo<RelativeCase>& info) { return std::string(info.param.name); });

TEST(RelativePlacement, FreeReferenceAnchorAndMissingFractionFail) {
    // Caught by hand because EXPECT_THROW would check only the type, and the kind, text and path
    // matter here. FAIL returns from the test if nothing is thrown.
    try {
        decodePlist<PaletteRelativePlacement>(
            PlistValue::dictionary({{"anchor", "free"}, {"fraction", 0.5}, {"referenceAnchor", "free"}}));
        FAIL() << "a free reference anchor must not read";
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
        EXPECT_EQ(error.detail(), "A relative placement reference must identify a physical palette point");
        EXPECT_EQ(describeCodingPath(error.codingPath()), "referenceAnchor");
    }
    // Unlike the offset of an absolute placement, a missing fraction has no default.
    EXPECT_THROW(decodePlist<PaletteRelativePlacement>(PlistValue::dictionary({{"anchor", "free"}})), DecodingError);
}

TEST(RelativePlacement, NaNFractionEqualsNothing) {
    const PaletteRelativePlacement a{PaletteAnchor::free, std::nan(""), std::nullopt};
    // Equality follows floating-point rules, so a placement with a NaN fraction does not even
    // equal itself. Reading replaces NaN with 0, which keeps decoded values comparable.
    EXPECT_NE(a, a);
}

TEST(PositionSettings, RelativePlacementIsOptionalButPlacementsAreRequired) {
    const auto settings = decodePlist<PalettePositionSettings>(
        PlistValue::dictionary({{"edge", "left"}, {"placements", PlistValue::dictionary()}}));
    EXPECT_EQ(settings.edge, PaletteEdge::left);
    EXPECT_FALSE(settings.relativePlacement.has_value());
    EXPECT_THROW(decodePlist<PalettePositionSettings>(PlistValue::dictionary({{"edge", "left"}})), DecodingError);
    // An absent relative placement is fine, but one that is present and lacks its fraction fails
    // the whole settings instead of being dropped.
    EXPECT_THROW(decodePlist<PalettePositionSettings>(
                     PlistValue::dictionary({{"edge", "left"},
                                             {"placements", PlistValue::dictionary()},
                                             {"relativePlacement", PlistValue::dictionary({{"anchor", "free"}})}})),
                 DecodingError);
}

TEST(PositionSettings, RoundTrips) {
    PalettePositionSettings settings;
    settings.edge = PaletteEdge::top;
    // The resolution key becomes a dictionary key in storage, so this round trip also covers
    // turning it into text and back.
    settings.placements.emplace(ResolutionKey(1920, 1080, 1), PalettePlacement{PaletteAnchor::free, 12, std::nullopt});
    settings.relativePlacement = PaletteRelativePlacement{PaletteAnchor::free, 0.25, PaletteAnchor::center};
    EXPECT_EQ(decodePlist<PalettePositionSettings>(encodePlist(settings)), settings);
}

} // namespace
} // namespace zelmar
