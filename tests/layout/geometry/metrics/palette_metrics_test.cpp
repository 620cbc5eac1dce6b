/*
 * Checks the lengths, frames and name line counts that PaletteMetrics derives from its inputs, and
 * the placement of icon, name and running indicator inside one cell. Most tests build inputs with
 * a helper, let the constructor repair them and measure the names, then compare results with sums
 * worked out by hand. The metrics stay mutable afterwards: setRuntimeScale measures the names
 * again by itself, while a test that assigns the orientation directly calls updateNameLineCounts
 * before reading counts. Tests with non-finite numbers also compare the log, so they start
 * capturing before the call that is to report.
 */
#include "layout/geometry/metrics/palette_metrics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/logging/log_sink.h"
#include "layout/geometry/metrics/palette_cell_geometry.h"
#include "support/layout/non_finite_numbers.h"
#include "support/sim/sim_name_line_breaker.h"

namespace zelmar {
namespace {

using Kind = PaletteLayoutItemKind;
using test_support::kNonFiniteNumbers;
using test_support::repairLine;
using test_support::repairLines;

// Sets the end padding percentage to 0 so that expected lengths can be added up by hand from icon,
// padding and spacing. Orientation and names keep their defaults, a horizontal palette without
// names, and tests change those fields afterwards.
PaletteMetricsInputs plain(double icon, double padding, double spacing, std::int64_t count = 0) {
    PaletteMetricsInputs inputs;
    inputs.itemCount = count;
    inputs.iconSize = icon;
    inputs.iconPadding = padding;
    inputs.iconSpacing = spacing;
    inputs.endPaddingPercent = 0;
    return inputs;
}

// A vertical palette with names at 10 points, measured by the simulated typesetter: a regular
// letter is 5 points wide, and a 64-point icon with padding 8 leaves 72 points for a name.
PaletteMetrics verticalWithNames(std::vector<std::string> names, std::int64_t lineLimit = 3) {
    // The count is taken from the names before they are moved into the inputs below.
    PaletteMetricsInputs inputs = plain(64, 8, 0, static_cast<std::int64_t>(names.size()));
    inputs.isHorizontal = false;
    inputs.showNames = true;
    inputs.nameTextSize = 10;
    inputs.nameTextWeight = NameTextWeight::regular;
    inputs.nameLineLimit = lineLimit;
    inputs.itemNames = std::move(names);
    return PaletteMetrics(std::move(inputs), 1, test_support::simNameLineBreaker());
}

struct ContentCase {
    const char* name;
    PaletteMetricsInputs inputs;
    double scale;
    double expected;
};

TEST(PaletteMetrics, ContentLengthFollowsCellsSpacingAndEndPadding) {
    // Two items of 72 with one gap of 10 and 8 at each end make 170. With negative spacing it is 2
    // × 68 + 2 × 6 = 148. The last row is (16 + 3 + 2 × 3) × 0.28, which is 7 in exact arithmetic.
    const ContentCase cases[] = {
        // Empty: the placeholder term 3 × (80 − 16) + 16 beats the one-cell term 88.
        {"empty 64", plain(64, 8, 8), 1, 208},
        // Empty: summed in the documented order this is exactly 92, not 92.00000000000001.
        {"empty 16 at 0.8", plain(16, 12.5, 3), 0.8, 92},
        {"two items", plain(64, 8, 10, 2), 1, 170},
        // A negative spacing comes out of the padding: cells of 68 and an end padding of 6.
        {"negative spacing", plain(64, 8, -4, 2), 1, 148},
        // 7.000000000000001 is rounding noise on 7, not a reason for 8.
        {"noise above a whole number", plain(16, 3, 0, 1), 0.28, 7},
    };
    for (const ContentCase& test : cases) {
        const PaletteMetrics metrics(test.inputs, test.scale);
        // Compares exactly, without a tolerance, because the rows on summing order and rounding
        // noise differ from a wrong result only in the last digits.
        EXPECT_EQ(metrics.contentLength(), test.expected) << test.name;
    }
    const PaletteMetrics empty(plain(64, 8, 8));
    // A cell holds the icon and one padding, 64 + 8; the spacing of 8 lies between cells and is
    // not part of it.
    EXPECT_EQ(empty.itemCellLength(), 72);
    EXPECT_EQ(empty.endPadding(), 8);
    // Negative spacing is taken off the padding: 8 − 4.
    EXPECT_EQ(PaletteMetrics(plain(64, 8, -4)).effectivePadding(), 4);
}

TEST(PaletteMetrics, CellLengthsByKind) {
    PaletteMetricsInputs inputs = plain(64, 8, 0);
    inputs.flexibleSpacerExtraLength = 100;
    const PaletteMetrics metrics(inputs);
    EXPECT_DOUBLE_EQ(metrics.cellLength(Kind::divider()), 30.4);
    EXPECT_EQ(metrics.cellLength(Kind::spacer(PaletteSpacerKind::regular)), 72);
    // A small spacer is half of an item cell, 72 / 2.
    EXPECT_EQ(metrics.cellLength(Kind::spacer(PaletteSpacerKind::small)), 36);
    EXPECT_EQ(metrics.cellLength(Kind::item()), 72);
    const PaletteMetrics half(inputs, 0.5);
    // A flexible spacer is a small one plus the extra length, and the extra length scales too: 100
    // × 0.5 = 50.
    EXPECT_EQ(half.cellLength(Kind::spacer(PaletteSpacerKind::flexible)) -
                  half.cellLength(Kind::spacer(PaletteSpacerKind::small)),
              50);
}

TEST(PaletteMetrics, KindsDeriveFromCountAndNamesWhenAbsent) {
    PaletteMetricsInputs inputs = plain(64, 8, 0, 3);
    inputs.itemNames = {"Mail"};
    const PaletteMetrics metrics(inputs);
    // Names are matched to items by position; the two items past the end of the list become plain
    // items without a name.
    EXPECT_EQ(metrics.effectiveLayoutItemKinds(), (std::vector{Kind::namedItem("Mail"), Kind::item(), Kind::item()}));
    EXPECT_EQ(metrics.flexibleSpacerCount(), 0);
    // A negative count gives no kinds, the same as an empty palette.
    inputs.itemCount = -2;
    EXPECT_TRUE(PaletteMetrics(inputs).effectiveLayoutItemKinds().empty());
    // Explicit kinds take precedence over the count, which is still −2 here.
    inputs.layoutItemKinds = {Kind::spacer(PaletteSpacerKind::flexible), Kind::divider(),
                              Kind::spacer(PaletteSpacerKind::flexible)};
    EXPECT_EQ(PaletteMetrics(inputs).flexibleSpacerCount(), 2);
    EXPECT_EQ(PaletteMetrics(inputs).effectiveLayoutItemKinds().size(), 3u);
}

TEST(PaletteMetrics, CellFramesAndLeadingLengths) {
    PaletteMetricsInputs inputs = plain(64, 8, 10);
    const std::vector kinds{Kind::item(), Kind::divider(), Kind::item()};
    inputs.layoutItemKinds = kinds;
    const PaletteMetrics metrics(inputs);
    const std::vector<Rect> frames = metrics.cellFrames(kinds);
    ASSERT_EQ(frames.size(), 3u);
    // The first cell starts after the end padding of 8. Its length is 64 + 8 and its other side is
    // the palette's thickness, 64 + 2 × 8.
    EXPECT_EQ(frames[0], Rect(8, 0, 72, 80));
    // Leading edges add up cell by cell: 8 + 72 + 10 = 90, and then 90 + 30.4 + 10 = 130.4 after
    // the divider.
    EXPECT_DOUBLE_EQ(frames[1].minX(), 90);
    EXPECT_DOUBLE_EQ(frames[2].minX(), 130.4);
    // Asking for one cell must agree exactly with the list of all cells, or a cell would shift
    // depending on which call placed it.
    for (std::int64_t index = 0; index < 3; ++index) {
        EXPECT_EQ(metrics.cellFrame(index, kinds), frames[static_cast<std::size_t>(index)]);
    }
    // Outside the kinds: an item cell at the clamped leading length.
    EXPECT_EQ(metrics.cellFrame(7, kinds), Rect(metrics.leadingLength(3, kinds), 0, 72, 80));
    // An index below zero is clamped to 0, which leaves just the end padding.
    EXPECT_EQ(metrics.leadingLength(-1, kinds), 8);
    inputs.isHorizontal = false;
    // A vertical palette swaps the axes: the leading length goes into y and the thickness into the
    // width.
    EXPECT_EQ(PaletteMetrics(inputs).cellFrame(0, kinds), Rect(0, 8, 80, 72));
}

TEST(PaletteMetrics, ThicknessCountsNameLinesOnHorizontalPalettesOnly) {
    PaletteMetricsInputs inputs = plain(48, 4, 0, 1);
    // Icon plus padding on both sides: 48 + 2 × 4.
    EXPECT_EQ(PaletteMetrics(inputs).thickness(), 56);
    inputs.showNames = true;
    inputs.nameTextSize = 10;
    // One line of 13 points plus 2 points of gap.
    EXPECT_EQ(PaletteMetrics(inputs).thickness(), 71);
    // On a vertical palette names lengthen the cells instead, so the thickness falls back to 56.
    inputs.isHorizontal = false;
    EXPECT_EQ(PaletteMetrics(inputs).thickness(), 56);
}

TEST(PaletteMetrics, NamesWrapOnlyWhenTheLimitAllows) {
    // The label is as wide as a cell, 64 + 8 = 72. "Applications" has 12 letters, 60 points, and
    // fits; the 15 letters of "Activity Monitor" already take 75 points without the space, so it
    // wraps.
    const PaletteMetrics metrics = verticalWithNames({"Applications", "Activity Monitor", "Mail"});
    EXPECT_EQ(metrics.nameLabelWidth(), 72);
    EXPECT_EQ(metrics.nameLineCount(), 2);
    EXPECT_EQ(metrics.itemNameLineCounts(),
              (std::map<std::string, int>{{"Activity Monitor", 2}, {"Applications", 1}, {"Mail", 1}}));
    // A two-line name makes its cell one line (1.3 × 10 points) longer.
    EXPECT_DOUBLE_EQ(
        metrics.cellLength(Kind::namedItem("Activity Monitor")) - metrics.cellLength(Kind::namedItem("Mail")), 13);
    // Names outside the cache are measured on demand.
    EXPECT_EQ(metrics.lineCountForName("System Information Utility"), 3);

    // A limit of 0 acts like 1: the palette reports one line and keeps no counts per name.
    for (const std::int64_t limit : {1, 0}) {
        const PaletteMetrics oneLine = verticalWithNames({"Activity Monitor"}, limit);
        EXPECT_EQ(oneLine.nameLineCount(), 1);
        EXPECT_TRUE(oneLine.itemNameLineCounts().empty());
    }
    // At 5 points a letter, 14 fit on a line, so 200 letters would need 15 lines. The result of 5
    // rather than 9 shows that a higher limit is itself held to 5.
    const std::string longName(200, 'x');
    EXPECT_EQ(verticalWithNames({longName}, 9).nameLineCount(), 5);
}

TEST(PaletteMetrics, HorizontalCellsShareTheTallestName) {
    PaletteMetrics metrics = verticalWithNames({"Activity Monitor", "Mail"});
    // Assigning the field does not measure again, so the counts have to be updated before the
    // lengths are read.
    metrics.isHorizontal = true;
    metrics.updateNameLineCounts();
    EXPECT_EQ(metrics.cellLength(Kind::namedItem("Activity Monitor")), metrics.cellLength(Kind::namedItem("Mail")));
    // "Mail" alone needs one line, but on a horizontal palette it reports the count of the tallest
    // name, so the cells stay equally long.
    EXPECT_EQ(metrics.lineCountForName("Mail"), 2);
}

struct MeasureCase {
    const char* name;
    std::vector<std::string> names;
    std::int64_t limit;
    double width;
    int expected;
};

TEST(PaletteMetrics, MeasuringNames) {
    const auto breaker = test_support::simNameLineBreaker();
    // A width that is zero or not a number cannot hold text, so the result is the limit, the
    // largest count allowed. Empty names still give one line. The ill-formed name has 15 bytes and
    // gives 2 lines, which shows that it is neither dropped nor treated as empty.
    const MeasureCase cases[] = {
        {"fits", {"Mail"}, 3, 72, 1},
        {"trailing newline adds a line", {"Mail\n"}, 3, 72, 2},
        {"trailing newline stays within the limit", {"Activity Monitor Helper\n"}, 2, 72, 2},
        {"the largest of several", {"Mail", "Activity Monitor"}, 3, 72, 2},
        {"no width takes the limit", {"Mail"}, 3, 0, 3},
        {"a NaN width takes the limit", {"Mail"}, 3, std::numeric_limits<double>::quiet_NaN(), 3},
        {"only empty names", {"", ""}, 3, 72, 1},
        {"a limit below two", {"Activity Monitor"}, 1, 72, 1},
        {"ill-formed text is measured", {"\xff\xfe\xfd\xfc\xfb\xfa\xf9\xf8\xf7\xf6\xf5\xf4\xf3\xf2\xf1"}, 3, 72, 2},
    };
    for (const MeasureCase& test : cases) {
        // The breaker is passed as a plain pointer and has to outlive the call; the shared pointer
        // above keeps it alive for the whole loop.
        EXPECT_EQ(PaletteMetrics::measureNameLineCount(breaker.get(), test.names, NameTextWeight::regular, test.limit,
                                                       test.width, 10),
                  test.expected)
            << test.name;
    }
    // Without a breaker every name fits on one line.
    EXPECT_EQ(PaletteMetrics::measureNameLineCount(nullptr, std::vector<std::string>{"Activity Monitor"},
                                                   NameTextWeight::regular, 3, 72, 10),
              1);
}

TEST(PaletteMetrics, ABreakerThatMakesNoProgressTakesTheLimit) {
    struct Stuck final : NameLineBreaker {
        std::size_t suggestLineBreak(std::u16string_view, std::size_t, double, const NameFont&) const override {
            // Zero units means the position does not advance. A measuring loop that trusted this
            // would not end, so the limit of 4 is the expected answer although "Mail" would fit on
            // one line.
            return 0;
        }
    };
    const Stuck stuck;
    EXPECT_EQ(
        PaletteMetrics::measureNameLineCount(&stuck, std::vector<std::string>{"Mail"}, NameTextWeight::bold, 4, 72, 10),
        4);
}

TEST(PaletteMetrics, ANewRuntimeScaleRemeasuresNames) {
    PaletteMetrics metrics = verticalWithNames({"Applications"});
    EXPECT_EQ(metrics.nameLineCount(), 1);
    // At 0.75 the label is 54 points wide: "Applications" (60 points) breaks inside the word.
    metrics.setRuntimeScale(0.75);
    EXPECT_EQ(metrics.nameLineCount(), 2);
    // Going back up must shrink the count as well; a count that only grew would stay at 2.
    metrics.setRuntimeScale(1);
    EXPECT_EQ(metrics.nameLineCount(), 1);
}

// Both orientations are tried because names affect the length differently in each: a vertical cell
// grows with its own name, while horizontal cells share the tallest one.
TEST(PaletteMetrics, ALengthProbeMeasuresTheSameLengthsAtEveryScale) {
    for (const bool horizontal : {true, false}) {
        PaletteMetrics metrics = verticalWithNames({"Activity Monitor", "Applications", "Mail"});
        metrics.isHorizontal = horizontal;
        metrics.updateNameLineCounts();
        // The probe is taken once, before the scale changes, so it has to follow each new scale by
        // itself. The lengths are compared exactly, since a probe that is off by a rounding step
        // could lead to another scale than the real metrics.
        PaletteMetrics probe = metrics.lengthProbe();
        for (const double scale : {1.0, 0.8, 0.61, 0.25}) {
            metrics.setRuntimeScale(scale);
            probe.setRuntimeScale(scale);
            EXPECT_EQ(probe.contentLength(), metrics.contentLength()) << horizontal << " at " << scale;
        }
    }
}

TEST(PaletteMetrics, EqualityAndHashingCoverEveryField) {
    const PaletteMetrics a = verticalWithNames({"Mail"});
    PaletteMetrics b = verticalWithNames({"Mail"});
    EXPECT_EQ(a, b);
    // Equal metrics need equal hashes, or a hashed container could fail to find a key it holds.
    EXPECT_EQ(std::hash<PaletteMetrics>()(a), std::hash<PaletteMetrics>()(b));
    b.setRuntimeScale(0.5);
    EXPECT_NE(a, b);
    PaletteMetrics c = a;
    c.runningApplicationIndicatorEdge = PaletteEdge::left;
    EXPECT_NE(a, c);
    PaletteMetrics negativeZero = a;
    // 0.0 and −0.0 compare equal but differ in their bits, so a hash taken from the raw bits would
    // break that rule.
    negativeZero.iconSpacing = -0.0;
    EXPECT_EQ(std::hash<PaletteMetrics>()(a), std::hash<PaletteMetrics>()(negativeZero));
}

// A refresh copies every palette's metrics several times: the copies share one list of names,
// and names compare by content, however they were made.
TEST(PaletteMetrics, CopiesShareTheirNamesAndNamesCompareByContent) {
    const PaletteMetrics original = verticalWithNames({"Mail", "Notes"});
    const PaletteMetrics copy = original;
    // Equal addresses show that the list is shared; equal content alone would also hold for a deep
    // copy.
    EXPECT_EQ(&copy.itemNames[1], &original.itemNames[1]);
    EXPECT_EQ(copy.itemNames, (PaletteItemNames{"Mail", "Notes"}));
    EXPECT_NE(copy.itemNames, (PaletteItemNames{"Mail"}));
    EXPECT_NE(copy.itemNames, PaletteItemNames());
    // An empty vector and a default-made list must be equal, or metrics without names would differ
    // by how they were built.
    EXPECT_EQ(PaletteItemNames(std::vector<std::string>()), PaletteItemNames());
    EXPECT_TRUE(PaletteItemNames().empty());
}

TEST(PaletteMetrics, UnusableInputsAreRepairedWithOneLogLine) {
    // Created before the metrics, because the constructor is what writes the line.
    LogCapture capture;
    PaletteMetricsInputs inputs = plain(std::numeric_limits<double>::quiet_NaN(), 8, 0, 2);
    inputs.margin = std::numeric_limits<double>::infinity();
    const PaletteMetrics metrics(inputs, std::numeric_limits<double>::quiet_NaN());
    // Each bad value gets its own replacement: 64 for the icon size, 0 for the margin and 1 for
    // the scale. One line then names all three fields.
    EXPECT_EQ(metrics.iconSize, 64);
    EXPECT_EQ(metrics.margin, 0);
    EXPECT_EQ(metrics.runtimeScale(), 1);
    EXPECT_EQ(capture.messages("coordination"),
              std::vector<std::string>{
                  "Palette geometry (PaletteMetrics) replaced unusable inputs: iconSize, margin, runtimeScale"});
}

TEST(PaletteMetrics, ANonFiniteRuntimeScaleIsSetAsOneWithOneLogLine) {
    const PaletteMetrics atOne = verticalWithNames({"Activity Monitor", "Mail"});
    for (const double bad : kNonFiniteNumbers) {
        PaletteMetrics metrics = atOne;
        // Moves away from 1 first, so that ending at 1 proves a reset and not just an ignored
        // call.
        metrics.setRuntimeScale(0.5);
        // Starts after the valid change to 0.5, so that only the bad scale can account for the
        // captured line.
        const LogCapture capture;
        metrics.setRuntimeScale(bad);
        EXPECT_EQ(metrics.runtimeScale(), 1) << bad;
        // Equality covers the line counts as well, so counts left over from scale 0.5 would show
        // up here.
        EXPECT_EQ(metrics, atOne) << bad << ": the names are measured again at scale 1";
        EXPECT_EQ(repairLines(capture), repairLine("PaletteMetrics.setRuntimeScale", "runtimeScale")) << bad;
    }
}

TEST(PaletteMetrics, ANonFiniteNameFontSizeMeasuresAsSizeZero) {
    const auto breaker = test_support::simNameLineBreaker();
    const std::vector<std::string> names{"Activity Monitor"};
    const int atZero = PaletteMetrics::measureNameLineCount(breaker.get(), names, NameTextWeight::regular, 3, 72, 0);
    for (const double bad : kNonFiniteNumbers) {
        const LogCapture capture;
        EXPECT_EQ(PaletteMetrics::measureNameLineCount(breaker.get(), names, NameTextWeight::regular, 3, 72, bad),
                  atZero)
            << bad;
        EXPECT_EQ(repairLines(capture), repairLine("PaletteMetrics.measureNameLineCount", "fontSize")) << bad;
    }
}

TEST(PaletteMetrics, IconSizesAreClampedSoTheMinimumScaleStaysInRange) {
    struct Case {
        double icon;
        double expectedSize;
        double expectedMinimum;
    };
    // Sizes are held between 16 and 256, and the minimum scale is 16 divided by the size: 16 / 64
    // = 0.25 and 16 / 256 = 0.0625. The lower bound keeps that quotient from exceeding 1.
    const Case cases[] = {{-0.0, 16, 1}, {-64, 16, 1}, {0, 16, 1}, {12, 16, 1}, {64, 64, 0.25}, {10000, 256, 0.0625}};
    for (const Case& test : cases) {
        const PaletteMetrics metrics(plain(test.icon, 8, 0, 1));
        EXPECT_EQ(metrics.iconSize, test.expectedSize) << test.icon;
        EXPECT_EQ(metrics.minimumRuntimeScale(), test.expectedMinimum) << test.icon;
    }
    // A size set in place afterwards still gives a minimum scale in (0, 1].
    PaletteMetrics mutated(plain(64, 8, 0, 1));
    // Assigning the field skips the clamping done in the constructor, so minimumRuntimeScale has
    // to cope with a zero size itself, and hasUsableInputs reports the state.
    mutated.iconSize = -0.0;
    EXPECT_EQ(mutated.minimumRuntimeScale(), 1);
    EXPECT_FALSE(mutated.hasUsableInputs());
}

TEST(PaletteMetrics, UnitInLastPlace) {
    EXPECT_EQ(unitInLastPlace(1), std::ldexp(1.0, -52));
    // The sign does not matter. 1024 is 2 to the power 10, so its last bit is worth 2 to the power
    // 10 − 52 = −42.
    EXPECT_EQ(unitInLastPlace(-1024), std::ldexp(1.0, -42));
    // Zero gives the smallest positive double, so the step is above zero for finite numbers, while
    // infinity has no step and gives NaN.
    EXPECT_EQ(unitInLastPlace(0), std::numeric_limits<double>::denorm_min());
    EXPECT_TRUE(std::isnan(unitInLastPlace(std::numeric_limits<double>::infinity())));
}

TEST(PaletteEditMoveTabMetrics, FollowsTheThickness) {
    // The values follow the order in which the struct declares its members, so reordering them
    // changes what is compared.
    const PaletteEditMoveTabMetrics thin{13, 15, 0, 0, 0, 1, 2};
    EXPECT_EQ(PaletteEditMoveTabMetrics::forThickness(0), thin);
    // Negative and NaN thicknesses give the same tab as a thickness of 0.
    EXPECT_EQ(PaletteEditMoveTabMetrics::forThickness(-20), thin);
    EXPECT_EQ(PaletteEditMoveTabMetrics::forThickness(std::numeric_limits<double>::quiet_NaN()), thin);
    const PaletteEditMoveTabMetrics thick = PaletteEditMoveTabMetrics::forThickness(100);
    EXPECT_EQ(thick.outset, 22);
    EXPECT_EQ(thick.endInset, 24);
    EXPECT_EQ(thick.baseSpan, 87);
    EXPECT_EQ(thick.faceSpan, 25);
    EXPECT_EQ(thick.gripLength, 15);
    EXPECT_DOUBLE_EQ(thick.gripThickness, 1.4);
    EXPECT_EQ(thick.gripSpacing, 4);
    // This palette is 48 + 2 × 4 = 56 thick, and its end inset is still the smallest one, as at
    // thickness 0.
    EXPECT_EQ(PaletteMetrics(plain(48, 4, 0, 1)).editMoveTabMetrics().endInset, 15);
}

TEST(PaletteCellGeometry, IconAndNameFramesInACell) {
    PaletteMetricsInputs inputs = plain(64, 8, 0, 1);
    const PaletteMetrics metrics(inputs);
    EXPECT_EQ(iconCellSize(metrics), (Size{72, 72}));
    // Centred both ways: (72 − 64) / 2 = 4 and (80 − 64) / 2 = 8.
    EXPECT_EQ(iconFrame(metrics, 72, 80), Rect(4, 8, 64, 64));
    // Without names there is no label frame at all, rather than an empty one, so callers have to
    // check for it.
    EXPECT_EQ(nameLabelFrame(metrics, 72, 80), std::nullopt);
    EXPECT_EQ(nameLabelSpacing(metrics), -2);

    inputs.showNames = true;
    inputs.nameTextSize = 10;
    const PaletteMetrics named(inputs);
    // The icon is centred in the height above the name band; its top lies the padding below the
    // cell's top when the cell is as tall as the palette.
    const double height = 64 + 16 + 13 + 2;
    EXPECT_EQ(iconFrame(named, 72, height), Rect(4, height - 8 - 64, 64, 64));
    // Here y counts down from the cell's top: 8 of padding, 64 of icon and a gap of 2 give 74. The
    // icon frame above counts y from the bottom instead, so the two values cannot be compared
    // directly.
    EXPECT_EQ(nameLabelFrame(named, 72, height), Rect(0, 74, 72, 13));

    inputs.isHorizontal = false;
    const PaletteMetrics vertical(inputs);
    EXPECT_EQ(iconCellSize(vertical), (Size{72, 72}));
    // In a vertical cell the icon keeps half the padding, 4 points, to the top and does not move
    // to the middle of the longer cell.
    EXPECT_EQ(iconFrame(vertical, 80, 100), Rect(8, 100 - 4 - 64, 64, 64));
    // The label takes what the cell has left after the 72 points of the icon cell and the gap of
    // 2, here 26 points.
    EXPECT_EQ(nameLabelFrame(vertical, 80, 100), Rect(4, 70, 72, 100 - 72 - 2));
}

TEST(PaletteCellGeometry, RunningIndicatorSitsInsideTheCellSide) {
    const PaletteMetrics metrics(plain(64, 8, 0, 1));
    // The icon's centre is 40 points from the bottom: the default dot, 34 points below the centre.
    EXPECT_EQ(runningApplicationIndicatorGeometry(metrics, PaletteEdge::bottom, 72, 80),
              (RunningApplicationIndicatorGeometry{4, {0, 34}}));
    // Offsets start at the icon's centre with y growing downwards, so the top edge mirrors the
    // bottom one with the sign changed.
    EXPECT_EQ(runningApplicationIndicatorGeometry(metrics, PaletteEdge::top, 72, 80),
              (RunningApplicationIndicatorGeometry{4, {0, -34}}));
    // 36 points to the left side: the default dot would lie within 2 points of the icon, so it
    // moves midway between the icon's edge and the side.
    EXPECT_EQ(runningApplicationIndicatorGeometry(metrics, PaletteEdge::left, 72, 80),
              (RunningApplicationIndicatorGeometry{4, {-34, 0}}));
    // The icon's edge 2.5 points from the right side: a 2.5-point dot midway between them.
    EXPECT_EQ(runningApplicationIndicatorGeometry(metrics, PaletteEdge::right, 69, 80),
              (RunningApplicationIndicatorGeometry{2.5, {33.25, 0}}));
}

// A bad cell side must give the same frames as a side of 0, plus one log line per call.
TEST(PaletteCellGeometry, ANonFiniteCellSideCountsAsZero) {
    PaletteMetricsInputs inputs = plain(64, 8, 0, 1);
    inputs.showNames = true;
    const PaletteMetrics metrics(inputs);
    for (const double bad : kNonFiniteNumbers) {
        const LogCapture capture;
        EXPECT_EQ(iconFrame(metrics, bad, 80), iconFrame(metrics, 0, 80)) << bad;
        EXPECT_EQ(nameLabelFrame(metrics, 72, bad), nameLabelFrame(metrics, 72, 0)) << bad;
        // Both sides are bad here, yet the call is expected to log a single line.
        EXPECT_EQ(runningApplicationIndicatorGeometry(metrics, PaletteEdge::right, bad, bad),
                  runningApplicationIndicatorGeometry(metrics, PaletteEdge::right, 0, 0))
            << bad;
        std::vector<std::string> expected;
        // The names stand in the order of the calls above, because the captured lines are compared
        // as an ordered list.
        for (const char* operation : {"iconFrame", "nameLabelFrame", "runningApplicationIndicatorGeometry"}) {
            expected.push_back(repairLine(operation, "cell size").front());
        }
        EXPECT_EQ(repairLines(capture), expected) << bad;
    }
}

} // namespace
} // namespace zelmar
