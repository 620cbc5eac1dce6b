/*
 * Checks where a strip's cells lie when an item is hidden, a gap is open or items are arriving and
 * leaving. computeStripItemFrames chooses between two layouts: with neither a hidden item nor a
 * gap, the scales shape the cells as transitionCellFrames does; a hidden item makes it use
 * full-size cells instead. computeStripItemFrame gives a single frame and has to agree with the
 * list for every combination. Smaller tests cover the kind chosen for each cell and the matching
 * of identifiers that finds the hidden one.
 */
#include "layout/geometry/presentation/strip_cell_frames.h"

#include "layout/geometry/metrics/transition_cell_layout.h"

#include "support/layout/non_finite_numbers.h"
#include "support/palette/palette_content_fixtures.h"

#include <gtest/gtest.h>

#include <limits>

namespace zelmar {
namespace {

using test_support::itemCell;
using test_support::pinnedItem;
using Kind = PaletteLayoutItemKind;

// The spacing of 4 is repeated as a plain number in the expected gap shifts below.
PaletteMetrics metrics(double spacing = 4, bool horizontal = true) {
    PaletteMetricsInputs inputs;
    inputs.iconSize = 64;
    inputs.iconPadding = 8;
    inputs.iconSpacing = spacing;
    inputs.isHorizontal = horizontal;
    return PaletteMetrics(inputs);
}

std::vector<PalettePresentationItem> cells(int count) {
    return test_support::applicationCells(count);
}

TEST(StripCellFrames, HiddenItemsAndGapsMoveTheCells) {
    const PaletteMetrics palette = metrics();
    const std::vector<PalettePresentationItem> five = cells(5);
    // The slots are the frames of five plain cells with no gap and nothing hidden, and the
    // expected positions are built from them.
    const std::vector<Rect> slots = palette.cellFrames(std::vector<Kind>(5, Kind::item()));
    const double itemLength = palette.cellLength(Kind::item());
    const std::vector<double> full(5, 1.0);

    // A hidden item at index 2 of 5, no gap: 0 and 1 keep their frames, 3 and 4 move up a slot,
    // and the hidden item shares slot 2 with item 3.
    const std::vector<Rect> hidden = computeStripItemFrames(five, full, std::nullopt, five[2].id, palette, 0);
    EXPECT_EQ(hidden, (std::vector<Rect>{slots[0], slots[1], slots[2], slots[2], slots[3]}));

    // A hidden last item lies just past the last visible cell, an item long.
    const std::vector<Rect> last = computeStripItemFrames(five, full, std::nullopt, five[4].id, palette, 0);
    // Four cells stay visible, so the hidden one starts at the leading length of index 4 among
    // four kinds, one past their end.
    EXPECT_DOUBLE_EQ(last[4].minX(), palette.leadingLength(4, std::vector<Kind>(4, Kind::item())));
    EXPECT_DOUBLE_EQ(last[4].width(), itemLength);

    // A gap at 1 of two item cells at scale 0.5 moves everything from slot 1 on by
    // 0.5 × (item length + 4) × 2.
    const GapState gap{1, 2, Kind::item()};
    // Two cells at half scale move the items by exactly one item length plus one spacing.
    const double shift = 0.5 * (itemLength + 4) * 2;
    const std::vector<Rect> gapped = computeStripItemFrames(five, full, gap, std::nullopt, palette, 0.5);
    EXPECT_EQ(gapped[0], slots[0]);
    for (int i = 1; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(gapped[static_cast<std::size_t>(i)].minX(), slots[static_cast<std::size_t>(i)].minX() + shift);
    }

    // The factor is the gap scale after clamping to 0 to 1. A non-finite scale counts as 1, so the
    // gap opens fully and does not vanish.
    struct GapScaleCase {
        const char* name;
        double gapScale;
        double factor;
    } const gapScales[] = {
        {"NaN opens fully", std::numeric_limits<double>::quiet_NaN(), 1},
        {"infinity opens fully", std::numeric_limits<double>::infinity(), 1},
        {"negative keeps it closed", -0.5, 0},
        {"above 1 is 1", 4, 1},
    };
    for (const GapScaleCase& c : gapScales) {
        SCOPED_TRACE(c.name);
        const std::vector<Rect> frames = computeStripItemFrames(five, full, gap, std::nullopt, palette, c.gapScale);
        EXPECT_DOUBLE_EQ(frames[1].minX(), slots[1].minX() + c.factor * (itemLength + 4) * 2);
    }

    // Negative spacing adds none to the gap.
    const PaletteMetrics tight = metrics(-6);
    const std::vector<Rect> tightSlots = tight.cellFrames(std::vector<Kind>(5, Kind::item()));
    // The first item moves by exactly one cell length. Adding the spacing of -6 as well would open
    // the gap 6 points too narrow.
    EXPECT_DOUBLE_EQ(computeStripItemFrames(five, full, GapState{0, 1, Kind::item()}, std::nullopt, tight, 1)[0].minX(),
                     tightSlots[0].minX() + tight.cellLength(Kind::item()));
}

TEST(StripCellFrames, ScalesShapeOnlyTheTransitionLayout) {
    const PaletteMetrics palette = metrics();
    const std::vector<PalettePresentationItem> three = cells(3);
    // The middle item has fully departed while its neighbours are at full size.
    const std::vector<double> departing{1, 0, 1};
    const std::vector<Rect> transition =
        computeStripItemFrames(three, departing, std::nullopt, std::nullopt, palette, 0);
    EXPECT_EQ(transition, transitionCellFrames(palette, departing, std::vector<Kind>(3, Kind::item())));
    EXPECT_EQ(transition[1].width(), 0) << "a departing item has no length";

    const std::vector<Rect> hidden = computeStripItemFrames(three, departing, std::nullopt, three[0].id, palette, 0);
    EXPECT_EQ(hidden[2].width(), palette.cellLength(Kind::item())) << "with a hidden item the scales are ignored";

    // Without items the list is empty, even when a gap and a hidden identifier are given.
    EXPECT_TRUE(computeStripItemFrames({}, {}, GapState{}, three[0].id, palette, 1).empty());
    EXPECT_TRUE(computeStripItemFrames({}, {}, std::nullopt, std::nullopt, palette, 1).empty());
}

TEST(StripCellFrames, OneFrameAloneMatchesTheList) {
    const PaletteMetrics palette = metrics();
    const std::vector<PalettePresentationItem> five = cells(5);
    // The fractions matter in the round with neither a gap nor a hidden item, where the transition
    // layout uses them. Equal scales of 1 could not show a single frame that ignored them.
    const std::vector<double> scales{1, 0.5, 1, 0.25, 1};
    // Two hidden states times two gap states give four layouts, and each is compared at all five
    // indices.
    for (const std::optional<PalettePresentationItemID>& hidden :
         {std::optional<PalettePresentationItemID>(), std::optional(five[1].id)}) {
        for (const std::optional<GapState>& gap :
             {std::optional<GapState>(), std::optional(GapState{2, 1, Kind::item()})}) {
            const std::vector<Rect> frames = computeStripItemFrames(five, scales, gap, hidden, palette, 0.5);
            for (std::int64_t i = 0; i < 5; ++i) {
                EXPECT_EQ(computeStripItemFrame(i, five, scales, gap, hidden, palette, 0.5),
                          frames[static_cast<std::size_t>(i)]);
            }
        }
    }
    // Index 7 and gap index 9 both lie beyond the five items. Hiding the last item leaves four
    // visible cells, and a gap scale of 0 adds no length, so the frame starts right after those
    // four.
    const Rect past = computeStripItemFrame(7, five, scales, GapState{9, 1, Kind::item()}, five[4].id, palette, 0);
    EXPECT_DOUBLE_EQ(past.minX(), palette.leadingLength(4, std::vector<Kind>(4, Kind::item())))
        << "past the end: just after the last visible cell";
}

TEST(StripLayoutItemKind, KindsFollowThePinnedItemAndTheNames) {
    // Each copy below changes a single field of these vertical metrics, so a different kind can
    // only come from that field.
    PaletteMetrics verticalNames = metrics(4, false);
    verticalNames.showNames = true;
    verticalNames.nameLineLimit = 2;
    PaletteMetrics oneLine = verticalNames;
    oneLine.nameLineLimit = 1;
    PaletteMetrics horizontal = verticalNames;
    horizontal.isHorizontal = true;

    const auto app = itemCell(pinnedItem(1, PaletteItemKind::app, "Mail"));
    const auto trash = itemCell(pinnedItem(2, PaletteItemKind::trash));
    const auto divider = itemCell(pinnedItem(3, PaletteItemKind::divider));
    PaletteItem flexible = PaletteItem::makeSpacer(PaletteSpacerKind::flexible, test_support::uuidNumber(4));
    const PalettePresentationItem spacer{PalettePresentationItem::Spacer{flexible},
                                         PalettePresentationItemID::paletteItem(flexible.id)};

    // A cell gets a named kind here only in a vertical strip whose names may take two lines. With
    // a limit of one line, or in a horizontal strip, the same app is a plain item.
    EXPECT_EQ(stripLayoutItemKind(app, verticalNames), Kind::namedItem(app.displayTitle()));
    EXPECT_EQ(stripLayoutItemKind(trash, verticalNames), Kind::namedItem(trash.displayTitle()));
    EXPECT_EQ(stripLayoutItemKind(app, oneLine), Kind::item());
    EXPECT_EQ(stripLayoutItemKind(app, horizontal), Kind::item());
    // Dividers and spacers keep their kinds under all three settings, as the name settings do not
    // touch them.
    for (const PaletteMetrics* m : {&verticalNames, &oneLine, &horizontal}) {
        EXPECT_EQ(stripLayoutItemKind(divider, *m), Kind::divider());
        EXPECT_EQ(stripLayoutItemKind(spacer, *m), Kind::spacer(PaletteSpacerKind::flexible));
    }
    // The kind carries the title as displayed, with the device added, and not the bare name given
    // to the fixture.
    EXPECT_EQ(stripLayoutItemKind(test_support::handoffCell("Notes"), verticalNames),
              Kind::namedItem("Notes from iPhone"));
}

TEST(PresentationItemIDMatches, NeedsAnIdentifier) {
    const auto id = PalettePresentationItemID::handoff();
    // An absent identifier matches nothing, so a strip without a hidden item treats no cell as
    // hidden.
    EXPECT_FALSE(presentationItemIDMatches(id, std::nullopt));
    EXPECT_TRUE(presentationItemIDMatches(id, id));
    EXPECT_FALSE(presentationItemIDMatches(id, PalettePresentationItemID::applicationBundle("a")));
}

TEST(StripCellFrames, MetricsWithNonFiniteFieldsAreRepairedAsTheirConstructorWould) {
    const std::vector<PalettePresentationItem> three = cells(3);
    const std::vector<double> full(3, 1.0);
    const GapState gap{1, 1, Kind::item()};
    PaletteMetrics repaired = metrics();
    repaired.margin = 0;
    repaired.iconPadding = 0;
    for (const double bad : test_support::kNonFiniteNumbers) {
        // Two fields go bad at once, written past the constructor, to show that a call gathers
        // them into one log line.
        PaletteMetrics mutated = metrics();
        mutated.margin = bad;
        mutated.iconPadding = bad;
        const LogCapture capture;
        EXPECT_EQ(computeStripItemFrames(three, full, gap, std::nullopt, mutated, 1),
                  computeStripItemFrames(three, full, gap, std::nullopt, repaired, 1))
            << bad;
        EXPECT_EQ(computeStripItemFrame(2, three, full, gap, std::nullopt, mutated, 1),
                  computeStripItemFrame(2, three, full, gap, std::nullopt, repaired, 1))
            << bad;
        // The line lists iconPadding before margin although margin was written first, so the order
        // does not come from the writes.
        std::vector<std::string> expected = test_support::repairLine("computeStripItemFrames", "iconPadding, margin");
        // The single-frame call logs under its own name and adds no line from the list function.
        expected.push_back(test_support::repairLine("computeStripItemFrame", "iconPadding, margin").front());
        EXPECT_EQ(test_support::repairLines(capture), expected) << bad;
    }
}

} // namespace
} // namespace zelmar
