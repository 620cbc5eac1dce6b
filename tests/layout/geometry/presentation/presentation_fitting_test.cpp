/*
 * Checks how large a palette is while its items come and go, and how its metrics shrink to fit a
 * given room. animatedPresentationSize measures a palette from its metrics, cell scales, kinds and
 * empty fraction; fitPresentationMetrics returns metrics whose measured size fits, or runtime
 * scale 0 when nothing does. The fitting tests therefore measure first, pass a share of that
 * natural size as the room, and measure the result again. The last test covers metrics whose
 * fields were made non-finite after construction.
 */
#include "layout/geometry/presentation/presentation_fitting.h"

#include "foundation/logging/log_sink.h"

#include "support/layout/non_finite_numbers.h"
#include "support/sim/sim_name_line_breaker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zelmar {
namespace {

using Kind = PaletteLayoutItemKind;

// The spacing of 4 and the default margin of 8 reappear as plain numbers in the expected sizes, so
// a change here has to be carried over there.
PaletteMetrics metrics(std::int64_t count, double margin = 8, bool horizontal = true) {
    PaletteMetricsInputs inputs;
    inputs.itemCount = count;
    inputs.iconSize = 64;
    inputs.iconPadding = 8;
    inputs.iconSpacing = 4;
    inputs.margin = margin;
    inputs.isHorizontal = horizontal;
    return PaletteMetrics(inputs);
}

std::vector<Kind> items(std::size_t count) {
    return std::vector<Kind>(count, Kind::item());
}

double endInset(double thickness) {
    return PaletteEditMoveTabMetrics::forThickness(thickness).endInset;
}

TEST(AnimatedPresentationSize, FollowsScalesAndTheEmptyFraction) {
    const PaletteMetrics palette = metrics(3);
    const std::vector<Kind> kinds = items(3);
    const double inset = endInset(palette.thickness());
    // The animated length is the content length plus an inset at both ends, and the inset depends
    // on the palette's thickness.
    const double full = palette.contentLength() + 2 * inset;
    // Scales of 0 take the cells' length away and an empty fraction of 1 gives it back, so both
    // ends of the animation have the same length.
    struct Case {
        const char* name;
        std::vector<double> scales;
        double emptyFraction;
        double length;
    } const cases[] = {
        {"all present, not empty: the content length with its rounding", {1, 1, 1}, 0, full},
        {"all gone and empty: the content length again", {0, 0, 0}, 1, full},
        {"an infinite fraction counts as 0", {1, 1, 1}, std::numeric_limits<double>::infinity(), full},
        {"a NaN scale counts as 1", {1, std::nan(""), 1}, 0, full},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(animatedPresentationSize(palette, c.scales, kinds, c.emptyFraction).width, c.length);
    }
    // A cell at scale 0 takes one spacing of 4 with it, so no double spacing stays between its
    // neighbours.
    const double oneGone = animatedPresentationSize(palette, std::vector{1.0, 0.0, 1.0}, kinds, 0).width;
    EXPECT_DOUBLE_EQ(oneGone, full - (palette.cellLength(Kind::item()) + 4));
}

TEST(AnimatedPresentationSize, DepthHoldsTheMarginBandAndTheNames) {
    // The margin's part of the depth stops at 15, and 9 is added on top: a margin of 40 gives 15 +
    // 9 = 24, while 6 stays under the limit and gives 6 + 9 = 15.
    struct Case {
        const char* name;
        double margin;
        double extra;
    } const cases[] = {{"a margin of 40 adds 15 + 9", 40, 24}, {"a margin of 6 adds 6 + 9", 6, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PaletteMetrics palette = metrics(2, c.margin);
        EXPECT_DOUBLE_EQ(animatedPresentationSize(palette, std::vector{1.0, 1.0}, items(2), 0).height,
                         palette.thickness() + c.extra);
    }
    PaletteMetrics named = metrics(2);
    named.showNames = true;
    // The line counts are worked out from the name settings, so they are refreshed after showNames
    // is written directly.
    named.updateNameLineCounts();
    // The icon with its padding is 64 + 16 = 80. The names bring the sum to 97.6, which is rounded
    // up to 98 before the margin's 8 and the 9 are added, 115 in all.
    EXPECT_DOUBLE_EQ(animatedPresentationSize(named, std::vector{1.0, 1.0}, items(2), 0).height,
                     std::ceil(64 + 16 + 12 * 1.3 + 2) + 8 + 9);
    const PaletteMetrics vertical = metrics(2, 8, false);
    const Size turned = animatedPresentationSize(vertical, std::vector{1.0, 1.0}, items(2), 0);
    EXPECT_DOUBLE_EQ(turned.width, vertical.thickness() + 17) << "a vertical palette turns the size";
}

TEST(EmptyFractionLength, ScalesWhatLiesBeyondTheFirstCell) {
    const PaletteMetrics palette = metrics(3);
    // The part that stays at any fraction is one cell with the padding at both ends. Only the rest
    // is scaled, with the fraction clamped to 1 and NaN taken as 0.
    const double beyond = palette.contentLength() - (palette.cellLength(Kind::item()) + 2 * palette.endPadding());
    EXPECT_DOUBLE_EQ(emptyFractionLength(palette, items(3), 1), beyond);
    EXPECT_DOUBLE_EQ(emptyFractionLength(palette, items(3), 0.5), beyond / 2);
    EXPECT_EQ(emptyFractionLength(palette, items(3), std::nan("")), 0);
    EXPECT_DOUBLE_EQ(emptyFractionLength(palette, items(3), 7), beyond);
}

TEST(FitPresentationMetrics, KeepsAFittingScaleAndShrinksOtherwise) {
    const PaletteMetrics palette = metrics(10);
    const std::vector<Kind> kinds = items(10);
    const std::vector<double> scales(10, 1.0);
    const Size natural = animatedPresentationSize(palette, scales, kinds, 0);

    // Equality of the whole metrics, not just a close scale, shows that a fitting palette is
    // handed back without any rounding from a search.
    EXPECT_EQ(fitPresentationMetrics(palette, scales, kinds, 0, natural.width, natural.height), palette)
        << "a palette that fits keeps its scale exactly";

    const PaletteMetrics shrunk = fitPresentationMetrics(palette, scales, kinds, 0, natural.width / 2, natural.height);
    EXPECT_LT(shrunk.runtimeScale(), 1);
    EXPECT_GT(shrunk.runtimeScale(), 0.4);
    const Size fitted = animatedPresentationSize(shrunk, scales, kinds, 0);
    // The fitted scale may overshoot the room by a tiny amount, hence the tolerance of 0.001
    // points.
    EXPECT_LE(fitted.width, natural.width / 2 + 0.001);

    LogCapture log;
    const PaletteMetrics minimum = fitPresentationMetrics(palette, scales, kinds, 0, 10, 10);
    EXPECT_EQ(minimum.runtimeScale(), 0);
    // The messages are read before the NaN call below, so the count of 1 belongs to the 10 by 10
    // room alone.
    const std::vector<std::string> messages = log.messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(),
                         "Palette presentation cannot fit its minimum geometry inside 10.000000 by 10.000000 points"),
              1);
    EXPECT_EQ(fitPresentationMetrics(palette, scales, kinds, 0, std::nan(""), natural.height).runtimeScale(), 0)
        << "a NaN never fits";
}

// A smaller scale can wrap a name onto a second line and make its cell longer, so length need not
// fall steadily with the scale. A fit may then exist only well below the first scale that fails,
// and the search has to go on down to it.
TEST(FitPresentationMetrics, SearchesTheLowerPlateauWhenNamesWrapBelowSomeScale) {
    PaletteMetricsInputs inputs;
    inputs.itemCount = 3;
    inputs.iconSize = 64;
    inputs.iconPadding = 8;
    inputs.isHorizontal = false;
    inputs.showNames = true;
    inputs.nameLineLimit = 2;
    inputs.nameTextSize = 12;
    inputs.itemNames = {"A rather long application name", "Mail", "Notes"};
    const PaletteMetrics palette(inputs, 1, test_support::simNameLineBreaker());
    std::vector<Kind> kinds;
    for (const std::string& name : inputs.itemNames) {
        // Named kinds let each cell's length depend on its own name; plain item kinds would carry
        // no text to wrap.
        kinds.push_back(Kind::namedItem(name));
    }
    const std::vector<double> scales(3, 1.0);
    const Size natural = animatedPresentationSize(palette, scales, kinds, 0);
    for (const double share : {0.9, 0.7, 0.5}) {
        SCOPED_TRACE(share);
        const PaletteMetrics fitted =
            fitPresentationMetrics(palette, scales, kinds, 0, natural.width, natural.height * share);
        EXPECT_GT(fitted.runtimeScale(), 0) << "it only gives up when nothing fits";
        EXPECT_LE(animatedPresentationSize(fitted, scales, kinds, 0).height, natural.height * share + 0.001);
    }
}

// Without names the signature is empty. A horizontal palette has one line count for the whole
// strip, a vertical one has an entry per cell, and a divider, having no name, counts as 1.
TEST(NameLineSignature, ShapesByOrientation) {
    PaletteMetrics palette = metrics(2);
    EXPECT_TRUE(nameLineSignature(palette, items(2)).empty());
    palette.showNames = true;
    palette.nameLineLimit = 2;
    palette.updateNameLineCounts();
    EXPECT_EQ(nameLineSignature(palette, items(2)), std::vector<int>{palette.nameLineCount()});
    palette.isHorizontal = false;
    EXPECT_EQ(nameLineSignature(palette, std::vector<Kind>{Kind::divider(), Kind::namedItem("A")}),
              (std::vector<int>{1, palette.lineCountForName("A")}));
}

TEST(FitPresentationMetrics, MetricsWithNonFiniteFieldsAreRepairedAsTheirConstructorWould) {
    const std::vector<Kind> kinds = items(3);
    const std::vector<double> scales(3, 1.0);
    PaletteMetrics repaired = metrics(3);
    repaired.margin = 0;
    // The room comes from the repaired metrics, before any capture starts, so it is finite and
    // adds no log lines.
    const Size room = animatedPresentationSize(repaired, scales, kinds, 0);
    for (const double bad : test_support::kNonFiniteNumbers) {
        PaletteMetrics mutated = metrics(3);
        mutated.margin = bad;
        const LogCapture capture;
        EXPECT_EQ(animatedPresentationSize(mutated, scales, kinds, 0.5),
                  animatedPresentationSize(repaired, scales, kinds, 0.5))
            << bad;
        EXPECT_EQ(emptyFractionLength(mutated, kinds, 0.5), emptyFractionLength(repaired, kinds, 0.5)) << bad;
        EXPECT_EQ(fitPresentationMetrics(mutated, scales, kinds, 0, room.width / 2, room.height),
                  fitPresentationMetrics(repaired, scales, kinds, 0, room.width / 2, room.height))
            << bad;
        // One line per call, in call order. Fitting to half the width has to measure the palette
        // too, yet it logs only under its own name, so the repair happens once on entry.
        std::vector<std::string> expected;
        for (const char* operation : {"animatedPresentationSize", "emptyFractionLength", "fitPresentationMetrics"}) {
            expected.push_back(test_support::repairLine(operation, "margin").front());
        }
        EXPECT_EQ(test_support::repairLines(capture), expected) << bad;
    }
}

} // namespace
} // namespace zelmar
