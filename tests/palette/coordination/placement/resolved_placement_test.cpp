/*
 * Checks how a palette gets its placement on a display resolution, and what is stored on the way.
 * A placement stored for the exact resolution wins; otherwise one is derived from a shared
 * relative placement, the palette's own relative placement, the nearest stored resolution or, with
 * nothing to go on, the minimum corner. The fixture hands the resolver a callback that collects
 * what would be stored, so a test can check both the returned placement and the record. The last
 * tests cover the choice of the nearest resolution and the writing back of a placement already
 * shown.
 */
#include "palette/coordination/placement/resolved_placement.h"

#include "support/foundation/log_contains.h"
#include "support/palette/palette_metrics_fixtures.h"
#include "support/uuids.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zelmar {
namespace {

using test_support::uuidNumber;

const Uuid kDisplay = uuidNumber(0xD1);

// Dereferences without a check, so it is meant for text that make() accepts. That includes "wide"
// and "odd", which are valid keys although no width or height can be read from them.
ResolutionKey key(const std::string& raw) {
    return *ResolutionKey::make(raw);
}

// The members follow the order of the store callback's arguments, because the callbacks below fill
// this struct by position with Stored{arguments...}.
struct Stored {
    PalettePlacement placement;
    PaletteRelativePlacement relative;
    PaletteInstanceID instance;
    ResolutionKey key;
};

// A bottom palette 200 points long on a 1920 × 1080 display at scale 2 (edge length 1920).
class ResolvedPlacementTest : public ::testing::Test {
protected:
    ResolvedPlacementTest() {
        palette.id = uuidNumber(1);
        palette.edge = PaletteEdge::bottom;
        // Growth from the start is why free placements that get a reference below refer to the
        // minimum corner.
        palette.anchor = PaletteGrowthAnchor::start;
        // Positions shared by the palette's displays unless a test says otherwise.
        palette.varyByDisplay.clear();
        screen = test_support::displayOfSize(1920, 1080);
        // Nothing is taken off for system bars, so the edge has its full 1920 points and offsets
        // for the palette run from 0 to 1920 − 200 = 1720.
        screen.visibleFrame = screen.frame;
    }

    PalettePlacement resolve() {
        // The length is passed as a function and fixed at 200 points, so no palette has to be laid
        // out.
        const PlacementResolutionInputs inputs{palette, kDisplay, [] { return 200.0; }};
        return resolvedPlacement(inputs, resolutionKey(screen), screen,
                                 [this](const auto&... arguments) { stored.push_back(Stored{arguments...}); });
    }

    PaletteConfiguration palette;
    DisplaySnapshot screen;
    std::vector<Stored> stored;
};

TEST_F(ResolvedPlacementTest, APlacementStoredForTheResolutionIsUsedAsItIsAndNothingIsStored) {
    palette.placements.insert_or_assign(resolutionKey(screen), PalettePlacement{PaletteAnchor::free, 77, {}});
    // A competing source that would put the palette in the opposite corner. It must not be
    // consulted while the exact resolution has an entry.
    palette.relativePlacement = PaletteRelativePlacement{PaletteAnchor::cornerMax, 1, std::nullopt};
    EXPECT_EQ(resolve(), (PalettePlacement{PaletteAnchor::free, 77, {}}));
    EXPECT_TRUE(stored.empty());
}

struct DerivationCase {
    std::string name;
    // Changes the fixture's palette before it is resolved, so a case states just what differs from
    // an empty one.
    std::function<void(PaletteConfiguration&)> setUp;
    PalettePlacement expected;
};

class ResolvedPlacementDerivation : public ResolvedPlacementTest,
                                    public ::testing::WithParamInterface<DerivationCase> {};

TEST_P(ResolvedPlacementDerivation, DerivesAndStoresThePlacementForTheNewResolution) {
    GetParam().setUp(palette);
    const PalettePlacement placement = resolve();
    EXPECT_EQ(placement, GetParam().expected);
    // Exactly one record: the derived placement is stored once, under the current resolution,
    // where the next lookup finds it as it is.
    ASSERT_EQ(stored.size(), 1U);
    EXPECT_EQ(stored[0].placement, placement);
    EXPECT_EQ(stored[0].key, resolutionKey(screen));
    EXPECT_EQ(stored[0].instance, (PaletteInstanceID{palette.id, kDisplay}));
    // The relative form is computed from the final placement with the palette's length and the
    // edge's, so both stored forms describe the same position.
    EXPECT_EQ(stored[0].relative, PaletteRelativePlacement::fromPlacement(placement, 200, 1920));
}

// A free placement without reference keeps the palette's centre at the same share of the edge:
// stored at 1000 on 2560 (centre 1100) → centre 825 on 1920 → offset 725.
INSTANTIATE_TEST_SUITE_P(
    Rules, ResolvedPlacementDerivation,
    ::testing::Values(
        DerivationCase{"NothingStoredGivesTheMinimumCorner",
                       [](PaletteConfiguration&) {},
                       {PaletteAnchor::cornerMin, 0, std::nullopt}},
        DerivationCase{"TheRelativePlacementOfTheDisplaysSharedPositionComesFirst",
                       [](PaletteConfiguration& p) {
                           // Would give the maximum corner. The shared position set below has to
                           // win over it.
                           p.relativePlacement = PaletteRelativePlacement{PaletteAnchor::cornerMax, 1, std::nullopt};
                           PalettePositionSettings shared;
                           shared.edge = PaletteEdge::bottom;
                           // A quarter of the free travel, not of the edge: 0.25 × (1920 − 200) =
                           // 430.
                           shared.relativePlacement = PaletteRelativePlacement{PaletteAnchor::free, 0.25, std::nullopt};
                           p.displayConfigurations[PaletteConfiguration::displayKey(kDisplay)].sharedPosition =
                               PaletteDisplayConfiguration::SharedPosition{p.relativePlacement, shared};
                       },
                       {PaletteAnchor::free, 430, std::nullopt}},
        DerivationCase{"ASharedPositionWithoutRelativePlacementFallsThroughToTheConfigurations",
                       [](PaletteConfiguration& p) {
                           p.relativePlacement = PaletteRelativePlacement{PaletteAnchor::center, 0.5, std::nullopt};
                           // Its relative placement is left unset, so the centre one above
                           // decides: 0.5 × 1720 = 860.
                           PalettePositionSettings shared;
                           shared.edge = PaletteEdge::bottom;
                           p.displayConfigurations[PaletteConfiguration::displayKey(kDisplay)].sharedPosition =
                               PaletteDisplayConfiguration::SharedPosition{p.relativePlacement, shared};
                       },
                       {PaletteAnchor::center, 860, std::nullopt}},
        DerivationCase{"AFreeRelativePlacementIsReanchoredForTheGrowthAnchor",
                       [](PaletteConfiguration& p) {
                           // The offset is again 0.5 × 1720 = 860, but this time the result also
                           // carries a reference to the minimum corner at the same distance.
                           p.relativePlacement = PaletteRelativePlacement{PaletteAnchor::free, 0.5, std::nullopt};
                       },
                       {PaletteAnchor::free, 860, PalettePlacement::Reference{PaletteAnchor::cornerMin, 860}}},
        DerivationCase{
            "TheNearestStoredResolutionIsRescaledNotTheLastInTextOrder",
            [](PaletteConfiguration& p) {
                p.placements.insert_or_assign(key("2560x1440@1x"), PalettePlacement{PaletteAnchor::free, 1000, {}});
                // Sorts after "2560x1440@1x" as text but is further from 1920 × 1080 in numbers.
                // Taking it would move the centre from 200 on 800 to 480 on 1920, an offset of 380
                // instead of 725.
                p.placements.insert_or_assign(key("800x600@1x"), PalettePlacement{PaletteAnchor::free, 100, {}});
            },
            {PaletteAnchor::free, 725, std::nullopt}},
        DerivationCase{
            "ASnappedStoredPlacementIsTakenUnchanged",
            [](PaletteConfiguration& p) {
                // A corner means the same on an edge of any length, so there is nothing to
                // rescale.
                p.placements.insert_or_assign(key("1440x900@2x"), PalettePlacement{PaletteAnchor::cornerMax, 0, {}});
            },
            {PaletteAnchor::cornerMax, 0, std::nullopt}},
        DerivationCase{"AnUnparsableKeyIsRescaledAgainstTheCurrentEdge",
                       [](PaletteConfiguration& p) {
                           // With no width to read, the offset is taken as if it belonged to the
                           // current edge. 1900 would leave the palette hanging over the end, so
                           // it is held at 1720.
                           p.placements.insert_or_assign(key("wide"), PalettePlacement{PaletteAnchor::free, 1900, {}});
                       },
                       {PaletteAnchor::free, 1720, std::nullopt}}),
    [](const ::testing::TestParamInfo<DerivationCase>& info) { return info.param.name; });

TEST_F(ResolvedPlacementTest, TheChoiceOfAStoredResolutionIsLogged) {
    // Has to exist before resolve() runs, to catch the message.
    LogCapture log;
    palette.placements.insert_or_assign(key("2560x1440@1x"), PalettePlacement{PaletteAnchor::free, 1000, {}});
    resolve();
    // Compares the whole list, so a second message in this category would fail the test as well.
    EXPECT_EQ(log.messages("windows"),
              std::vector<std::string>{"Deriving the placement of palette " + palette.id.uuidString() +
                                       " at 1920x1080@2x from its placement at 2560x1440@1x"});
}

TEST(NearestStoredPlacement, ComparesWidthAndHeightAsNumbersAndPutsUnparsableKeysLast) {
    PalettePlacements placements;
    placements.insert_or_assign(key("odd"), PalettePlacement{PaletteAnchor::free, 1, {}});
    placements.insert_or_assign(key("800x600@1x"), PalettePlacement{PaletteAnchor::free, 2, {}});
    placements.insert_or_assign(key("2560x1440@2x"), PalettePlacement{PaletteAnchor::free, 3, {}});
    // 2560 is 640 away from 1920 and 800 is 1120 away. The differing scale, @2x against @1x, does
    // not keep the larger one from being chosen.
    EXPECT_EQ(nearestStoredPlacement(placements, key("1920x1200@1x"))->first, key("2560x1440@2x"));
    EXPECT_EQ(nearestStoredPlacement(placements, key("1024x768@1x"))->first, key("800x600@1x"));
    // A key without numbers comes last but is still used when there is no other, which the
    // rescaling against the current edge relies on.
    EXPECT_EQ(nearestStoredPlacement({{key("odd"), {}}}, key("1024x768@1x"))->first, key("odd"));
    EXPECT_FALSE(nearestStoredPlacement({}, key("1024x768@1x")).has_value());
}

TEST_F(ResolvedPlacementTest, PersistingWritesTheShownPlacementBackOnlyForAPositionThatVariesByDisplay) {
    palette.placements.insert_or_assign(resolutionKey(screen), PalettePlacement{PaletteAnchor::free, 300, {}});
    const PlacementResolutionInputs inputs{palette, kDisplay, [] { return 200.0; }};
    // Collects into the same list as resolve(), so the two calls below can be told apart by its
    // size.
    const auto record = [this](const auto&... arguments) { stored.push_back(Stored{arguments...}); };
    // With a position shared by the displays nothing is written, even though a placement exists
    // for this resolution.
    persistResolvedPlacement(inputs, 200, screen, record);
    EXPECT_TRUE(stored.empty());

    palette.varyByDisplay.insert(PaletteDisplayAttribute::position);
    persistResolvedPlacement(inputs, 200, screen, record);
    ASSERT_EQ(stored.size(), 1U);
    // The offset of 300 is unchanged, and the record gains the reference to the minimum corner
    // that the stored placement lacked.
    EXPECT_EQ(stored[0].placement,
              (PalettePlacement{PaletteAnchor::free, 300, PalettePlacement::Reference{PaletteAnchor::cornerMin, 300}}));
}

} // namespace
} // namespace zelmar
