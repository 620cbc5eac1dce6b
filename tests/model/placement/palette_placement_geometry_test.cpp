/*
 * Checks the arithmetic that places a palette along a screen edge. An absolute placement holds an
 * offset and, when free, may hold a reference point that stays put while the palette changes
 * length; a relative placement holds a fraction that can be resolved against other lengths. The
 * tests convert in both directions and cover lengths that leave no room and offsets that are not
 * finite. Equality and hashing are checked too, for placements and for the identifier that joins a
 * palette to a display record.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "model/placement/palette_instance_id.h"
#include "model/placement/palette_placement.h"
#include "model/placement/palette_position_settings.h"

namespace zelmar {
namespace {

using Reference = PalettePlacement::Reference;
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(PalettePlacementGeometry, SamePositionComparesReferencesWhenBothHaveOne) {
    const PalettePlacement a{PaletteAnchor::free, 10, Reference{PaletteAnchor::center, 50}};
    const PalettePlacement b{PaletteAnchor::free, 20, Reference{PaletteAnchor::center, 50}};
    // When both sides have a reference, it decides and the offsets 10 and 20 are ignored. Plain
    // equality still compares the offsets, so the two checks disagree on purpose.
    EXPECT_TRUE(a.isSamePosition(b));
    EXPECT_NE(a, b);
    // A reference on one side only is never the same position, even with equal offsets.
    EXPECT_FALSE((PalettePlacement{PaletteAnchor::free, 10, std::nullopt}.isSamePosition(
        PalettePlacement{PaletteAnchor::free, 10, Reference{PaletteAnchor::center, 50}})));
    EXPECT_TRUE((PalettePlacement{PaletteAnchor::free, 10, std::nullopt}.isSamePosition(
        PalettePlacement{PaletteAnchor::free, 10, std::nullopt})));
    EXPECT_FALSE((PalettePlacement{PaletteAnchor::center, 10, std::nullopt}.isSamePosition(
        PalettePlacement{PaletteAnchor::free, 10, std::nullopt})));
    EXPECT_FALSE((PalettePlacement{PaletteAnchor::free, kNaN, std::nullopt}.isSamePosition(
        PalettePlacement{PaletteAnchor::free, kNaN, std::nullopt})));
}

TEST(PalettePlacementGeometry, ReanchoringPinsTheGrowthPoint) {
    struct Case {
        const char* name;
        PalettePlacement input;
        PaletteGrowthAnchor growth;
        PaletteEdge edge;
        double length;
        PalettePlacement expected;
    };
    // An existing reference overrules the stored offset. With the far corner at 500 and a length
    // of 200, the near end is 500 - 200 = 300, whatever the offset of 7 says. With the center at
    // 300 and a length of 100, the near end is 300 - 50 = 250 and the far corner 350. Without a
    // reference the offset counts: 100 + 200 / 2 puts the center at 200. Offsets that are not
    // finite become 0, and a snapped anchor loses its reference.
    const Case cases[] = {
        {"free without reference",
         {PaletteAnchor::free, 100, std::nullopt},
         PaletteGrowthAnchor::center,
         PaletteEdge::top,
         200,
         {PaletteAnchor::free, 100, Reference{PaletteAnchor::center, 200}}},
        {"start on top",
         {PaletteAnchor::free, 7, Reference{PaletteAnchor::cornerMax, 500}},
         PaletteGrowthAnchor::start,
         PaletteEdge::top,
         200,
         {PaletteAnchor::free, 300, Reference{PaletteAnchor::cornerMin, 300}}},
        {"start on left",
         {PaletteAnchor::free, 7, Reference{PaletteAnchor::cornerMax, 500}},
         PaletteGrowthAnchor::start,
         PaletteEdge::left,
         200,
         {PaletteAnchor::free, 300, Reference{PaletteAnchor::cornerMax, 500}}},
        {"end on bottom",
         {PaletteAnchor::free, 0, Reference{PaletteAnchor::center, 300}},
         PaletteGrowthAnchor::end,
         PaletteEdge::bottom,
         100,
         {PaletteAnchor::free, 250, Reference{PaletteAnchor::cornerMax, 350}}},
        {"snapped drops reference",
         {PaletteAnchor::cornerMax, kNaN, Reference{PaletteAnchor::center, 5}},
         PaletteGrowthAnchor::center,
         PaletteEdge::top,
         100,
         {PaletteAnchor::cornerMax, 0, std::nullopt}},
        {"infinite offset",
         {PaletteAnchor::free, kInfinity, std::nullopt},
         PaletteGrowthAnchor::start,
         PaletteEdge::top,
         50,
         {PaletteAnchor::free, 0, Reference{PaletteAnchor::cornerMin, 0}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(test.input.reanchored(test.growth, test.edge, test.length), test.expected);
    }
}

TEST(PalettePlacementGeometry, GrowthAnchorsResolvePerEdge) {
    // Start means the minimum corner on a horizontal edge but the maximum corner on a vertical
    // one, and end is the reverse. An anchor that is already snapped wins over the growth setting,
    // as the last check shows.
    EXPECT_EQ(resolvedForGrowth(PaletteGrowthAnchor::start, PaletteAnchor::free, PaletteEdge::bottom),
              PaletteAnchor::cornerMin);
    EXPECT_EQ(resolvedForGrowth(PaletteGrowthAnchor::start, PaletteAnchor::free, PaletteEdge::right),
              PaletteAnchor::cornerMax);
    EXPECT_EQ(resolvedForGrowth(PaletteGrowthAnchor::end, PaletteAnchor::free, PaletteEdge::left),
              PaletteAnchor::cornerMin);
    EXPECT_EQ(resolvedForGrowth(PaletteGrowthAnchor::center, PaletteAnchor::free, PaletteEdge::top),
              PaletteAnchor::center);
    EXPECT_EQ(resolvedForGrowth(PaletteGrowthAnchor::end, PaletteAnchor::cornerMin, PaletteEdge::top),
              PaletteAnchor::cornerMin);
}

TEST(RelativePlacement, ResolvesAgainstTheLengths) {
    // Without a reference the fraction applies to the free length: 0.25 * (1000 - 200) = 200.
    const PalettePlacement plain =
        PaletteRelativePlacement{PaletteAnchor::free, 0.25, std::nullopt}.resolvedPlacement(200, 1000);
    EXPECT_EQ(plain, (PalettePlacement{PaletteAnchor::free, 200, std::nullopt}));

    // With a reference the fraction applies to the whole edge: 0.5 * 1000 puts the center at 500,
    // and taking off half of 200 gives the offset 400. The way back divides 500 by 1000.
    const PaletteRelativePlacement pinned{PaletteAnchor::free, 0.5, PaletteAnchor::center};
    const PalettePlacement placement = pinned.resolvedPlacement(200, 1000);
    EXPECT_EQ(placement, (PalettePlacement{PaletteAnchor::free, 400, Reference{PaletteAnchor::center, 500}}));
    EXPECT_EQ(PaletteRelativePlacement::fromPlacement(placement, 200, 1000), pinned);

    const PaletteRelativePlacement centered{PaletteAnchor::center, 0.5, std::nullopt};
    // The palette is longer than the edge, so the free length counts as 0. Half of 1000 - 1200
    // would otherwise give an offset of -100.
    EXPECT_EQ(centered.resolvedPlacement(1200, 1000).offset, 0);
    const PaletteRelativePlacement broken{PaletteAnchor::free, kNaN, PaletteAnchor::cornerMin};
    EXPECT_EQ(broken.resolvedPlacement(10, 100).offset, 0);
}

TEST(RelativePlacement, ComesBackFromAPlacementWithASafeFraction) {
    struct Case {
        const char* name;
        PalettePlacement placement;
        double content;
        double edge;
        PaletteRelativePlacement expected;
    };
    // Each case would break a plain division. Equal lengths leave a free length of 0, and an edge
    // of length 0 is no divisor for the reference at 9; both give the fraction 0. An offset of 900
    // over a free length of 800 would be 1.125 and is cut to 1, but an infinite offset goes to 0
    // and not to 1. The snapped far corner takes 1 without looking at its offset.
    const Case cases[] = {
        {"no free length", {PaletteAnchor::free, 30, std::nullopt}, 500, 500, {PaletteAnchor::free, 0, std::nullopt}},
        {"beyond the free length",
         {PaletteAnchor::free, 900, std::nullopt},
         200,
         1000,
         {PaletteAnchor::free, 1, std::nullopt}},
        {"snapped with reference",
         {PaletteAnchor::cornerMax, 3, Reference{PaletteAnchor::center, 9}},
         200,
         1000,
         {PaletteAnchor::cornerMax, 1, std::nullopt}},
        {"reference on an empty edge",
         {PaletteAnchor::free, 3, Reference{PaletteAnchor::cornerMin, 9}},
         200,
         0,
         {PaletteAnchor::free, 0, PaletteAnchor::cornerMin}},
        {"infinite offset",
         {PaletteAnchor::free, kInfinity, std::nullopt},
         10,
         100,
         {PaletteAnchor::free, 0, std::nullopt}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(PaletteRelativePlacement::fromPlacement(test.placement, test.content, test.edge), test.expected);
    }
}

TEST(RelativePlacement, RoundTripsForEveryFractionWithRoom) {
    for (const double fraction : {0.0, 0.1, 0.5, 0.9, 1.0}) {
        for (const auto reference : {std::optional<PaletteAnchor>(), std::optional(PaletteAnchor::cornerMax)}) {
            const PaletteRelativePlacement relative{PaletteAnchor::free, fraction, reference};
            // The comparison is exact, without a tolerance, so other lengths than 128 and 1024
            // could fail through rounding alone.
            EXPECT_EQ(PaletteRelativePlacement::fromPlacement(relative.resolvedPlacement(128, 1024), 128, 1024),
                      relative);
        }
    }
}

TEST(PalettePlacementGeometry, EqualPlacementsHashAlike) {
    const std::hash<PalettePlacement> hash;
    const PalettePlacement placement{PaletteAnchor::free, 0.0, Reference{PaletteAnchor::center, 12}};
    // 0.0 and -0.0 compare equal but differ in their bits, so a hash over the raw bits would break
    // the rule that equal keys hash alike.
    EXPECT_EQ(hash(placement), hash(PalettePlacement{PaletteAnchor::free, -0.0, Reference{PaletteAnchor::center, 12}}));
    EXPECT_NE(hash(placement), hash(PalettePlacement{PaletteAnchor::free, 0.0, std::nullopt}));
}

TEST(PaletteInstanceID, OnePalettePerDisplayRecord) {
    const Uuid palette = Uuid::random();
    const PaletteInstanceID first{palette, Uuid::random()};
    const PaletteInstanceID second{palette, Uuid::random()};
    EXPECT_NE(first, second);
    const PaletteInstanceID again{first.paletteID, first.displayRecordID};
    EXPECT_EQ(first, again);
    EXPECT_EQ(std::hash<PaletteInstanceID>()(first), std::hash<PaletteInstanceID>()(again));
    // The palette is the same in both, so the hashes can differ only if the display record is
    // mixed in as well.
    EXPECT_NE(std::hash<PaletteInstanceID>()(first), std::hash<PaletteInstanceID>()(second));
}

} // namespace
} // namespace zelmar
