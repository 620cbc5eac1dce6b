/*
 * Checks the dashed outline and the frame of the placeholder for an empty palette, and when it is
 * shown. The style scales with the icon size and is rounded to device pixels, while the frame
 * comes from the palette's length and band depth. Bad numbers are replaced and logged, and the
 * last test compares that log as well as the results.
 */
#include "layout/geometry/presentation/empty_placeholder_geometry.h"

#include <gtest/gtest.h>

#include "support/layout/non_finite_numbers.h"

namespace zelmar {
namespace {

PaletteMetrics metrics(bool horizontal = true, double runtimeScale = 1) {
    PaletteMetricsInputs inputs;
    inputs.itemCount = 3;
    inputs.iconSize = 64;
    inputs.iconPadding = 8;
    inputs.isHorizontal = horizontal;
    return PaletteMetrics(inputs, runtimeScale);
}

// At 48 points one sixty-fourth is 0.75, so 6 becomes 4.5 and 2 becomes 1.5. Two pixels per point
// can hold those halves; one pixel per point turns them into 5 and 2. Display scales below 1 are
// treated as 1.
TEST(DashedOutlineStyle, MultiplesOfASixtyFourthRoundedToPixels) {
    struct Case {
        const char* name;
        double iconSize;
        double displayScale;
        DashedOutlineStyle style;
    } const cases[] = {
        {"64 points on 2x", 64, 2, {{6, 4}, 8, 2}},
        {"48 points on 2x", 48, 2, {{4.5, 3}, 6, 1.5}},
        {"48 points on 1x: halves away from zero", 48, 1, {{5, 3}, 6, 2}},
        {"scale 0 rounds as 1x", 48, 0, {{5, 3}, 6, 2}},
        {"scale 0.5 rounds as 1x", 48, 0.5, {{5, 3}, 6, 2}},
        {"no icon: all zero", 0, 2, {{0, 0}, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dashedOutlineStyle(c.iconSize, c.displayScale), c.style);
    }
}

TEST(PlaceholderFrame, CentresThreeBySideAlongTheItemArea) {
    const PaletteMetrics horizontal = metrics();
    const double length = horizontal.contentLength();
    // Inset 8; band 80 less 16 is 64 deep; long enough that the depth decides.
    const Rect frame = placeholderFrame(horizontal, 2);
    const double d = std::min((length - 16) / 3, 64.0);
    EXPECT_EQ(frame, Rect((length - 3 * d) / 2, 8, 3 * d, d));

    // The length still comes from the horizontal metrics, so this also needs both directions to
    // have the same content length. The frame is then the same with its axes swapped.
    const Rect vertical = placeholderFrame(metrics(false), 2);
    EXPECT_EQ(vertical, Rect(8, (length - 3 * d) / 2, d, 3 * d));

    const Rect none = placeholderFrame(metrics(true, 0), 2);
    EXPECT_EQ(none.height(), 0) << "runtime scale 0 leaves no depth";
}

TEST(ShowsEmptyPlaceholder, NotWhileAnItemIsHidden) {
    EXPECT_TRUE(showsEmptyPlaceholder(true, std::nullopt));
    EXPECT_FALSE(showsEmptyPlaceholder(true, PalettePresentationItemID::handoff()));
    EXPECT_FALSE(showsEmptyPlaceholder(false, std::nullopt));
}

TEST(EmptyPlaceholder, ANonFiniteDisplayScaleRoundsAsOneAndOtherNumbersCountAsZero) {
    const PaletteMetrics usable = metrics();
    PaletteMetrics mutated = usable;
    mutated.iconPadding = test_support::kNotANumber;
    for (const double bad : test_support::kNonFiniteNumbers) {
        const LogCapture capture;
        EXPECT_EQ(roundToDevicePixels(2.5, bad), 3) << bad;
        EXPECT_EQ(roundToDevicePixels(bad, 2), 0) << bad;
        EXPECT_EQ(dashedOutlineStyle(48, bad), dashedOutlineStyle(48, 1)) << bad;
        EXPECT_EQ(dashedOutlineStyle(bad, 2), dashedOutlineStyle(0, 2)) << bad;
        EXPECT_EQ(placeholderFrame(usable, bad), placeholderFrame(usable, 1)) << bad;
        // The expected lines follow the order of the calls above, so reordering those means
        // reordering this list. A bad display scale is logged once under the function that was
        // called, not again for the rounding done on its behalf; the comparison calls with finite
        // numbers add no lines.
        std::vector<std::string> expected;
        for (const auto& [operation, names] :
             std::initializer_list<std::pair<const char*, const char*>>{{"roundToDevicePixels", "display scale"},
                                                                        {"roundToDevicePixels", "value"},
                                                                        {"dashedOutlineStyle", "display scale"},
                                                                        {"dashedOutlineStyle", "scaled icon size"},
                                                                        {"placeholderFrame", "display scale"}}) {
            expected.push_back(test_support::repairLine(operation, names).front());
        }
        EXPECT_EQ(test_support::repairLines(capture), expected) << bad;
    }
    // Metrics whose fields were set in place are repaired as their constructor would.
    PaletteMetrics repaired = usable;
    repaired.iconPadding = 0;
    EXPECT_EQ(placeholderFrame(mutated, 2), placeholderFrame(repaired, 2));
}

} // namespace
} // namespace zelmar
