/*
 * Checks how the state of a palette becomes the drawing records of its icons and names. The
 * fixture prepares one set of inputs for an app, a divider and a folder; each test changes a few
 * fields and builds the records again, so changes add up within a test. The expected values cover
 * scale and anchor, darkening, hiding, screen frames and magnification. The choice of a name's
 * colour is a plain function and is tested without the fixture.
 */
#include "palette/item_views/artwork/palette_item_artwork_layers.h"

#include "layout/geometry/metrics/transition_cell_layout.h"

#include "support/palette/palette_content_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zelmar {
namespace {

using test_support::itemCell;
using test_support::pinnedItem;

class PaletteItemArtworkLayersTest : public ::testing::Test {
protected:
    PaletteItemArtworkLayersTest() {
        PaletteMetricsInputs metricsInputs;
        // The count must match the items below, because frames, scales and items are matched by
        // index.
        metricsInputs.itemCount = 3;
        metricsInputs.iconSize = 64;
        metricsInputs.iconPadding = 8;
        metrics = PaletteMetrics(metricsInputs);
        items = {itemCell(pinnedItem(1, PaletteItemKind::app, "Mail")),
                 itemCell(pinnedItem(2, PaletteItemKind::divider)),
                 itemCell(pinnedItem(3, PaletteItemKind::folder, "Documents"))};
        // The frames follow the kinds the metrics report, not the kinds of the items above; the
        // metrics were given a count and no kinds.
        cells = metrics.cellFrames(metrics.effectiveLayoutItemKinds());
        // The inputs point at the fixture's own metrics and appearance, so both are declared
        // before the inputs and outlive them.
        inputs.metrics = &metrics;
        inputs.appearance = &appearance;
        inputs.items = items;
        inputs.layoutScales = scales;
        inputs.cellRects = cells;
    }

    PaletteMetrics metrics;
    PaletteAppearance appearance;
    std::vector<PalettePresentationItem> items;
    // One layout scale per item, all at full size.
    std::vector<double> scales{1, 1, 1};
    std::vector<Rect> cells;
    ArtworkLayerInputs inputs;
};

// Only the first item is named as arriving, so the folder at index 2 serves as the control that
// keeps its centre anchor.
TEST_F(PaletteItemArtworkLayersTest, ArrivingIconsGrowFromTheEdgeFacingSide) {
    struct Case {
        const char* name;
        double iconScale;
        double scale;
    } const cases[] = {
        {"below 0 is 0", -0.5, 0},
        {"above 1 is 1", 1.7, 1},
        {"NaN is 1", std::numeric_limits<double>::quiet_NaN(), 1},
        {"half way", 0.5, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The scale is limited to the range 0 to 1. NaN needs a rule of its own, since it compares
        // false with both limits; it shows the icon at full size.
        inputs.arrival = ArtworkArrival{{items[0].pinnedItem()->id}, c.iconScale};
        const ArtworkLayerRecords records = makeArtworkLayerRecords(inputs);
        EXPECT_DOUBLE_EQ(records.icons[0].scale, c.scale);
        // Anchors are shares of the icon's own size with y growing downwards, so {0.5, 1} is the
        // middle of its bottom side.
        EXPECT_EQ(records.icons[0].scaleAnchor, (Point{0.5, 1})) << "a bottom palette grows from the bottom";
        EXPECT_EQ(records.icons[2].scaleAnchor, (Point{0.5, 0.5})) << "others scale about their centre";
    }
}

TEST_F(PaletteItemArtworkLayersTest, DarkeningAndHiding) {
    inputs.pressedItemID = items[1].id;
    EXPECT_FALSE(makeArtworkLayerRecords(inputs).icons[1].isDarkened) << "a pressed divider is never darkened";
    // The press moves to the app while the folder becomes the drop target, so two icons are
    // darkened for different reasons in one build.
    inputs.pressedItemID = items[0].id;
    inputs.targetedItemID = items[2].id;
    ArtworkLayerRecords records = makeArtworkLayerRecords(inputs);
    EXPECT_TRUE(records.icons[0].isDarkened);
    EXPECT_TRUE(records.icons[2].isDarkened) << "a drop target outside edit mode";
    inputs.isEditing = true;
    EXPECT_FALSE(makeArtworkLayerRecords(inputs).icons[2].isDarkened) << "not in edit mode";

    // Edit mode and the press are still set from above; hiding the pressed item must also hide its
    // launch animation.
    inputs.hiddenItemID = items[0].id;
    records = makeArtworkLayerRecords(inputs);
    EXPECT_TRUE(records.icons[0].isArtworkHidden);
    EXPECT_FALSE(records.icons[0].launchAnimationIsVisible);
}

TEST_F(PaletteItemArtworkLayersTest, ScreenFramesAndTheStackSize) {
    ArtworkLayerRecords records = makeArtworkLayerRecords(inputs);
    EXPECT_FALSE(records.icons[0].iconFrameInScreen) << "no screen position, no screen frames";
    // 64 for the icon and 16 for the padding of 8 on both sides make 80; without names no label
    // height is added.
    EXPECT_EQ(records.stackSize.height, std::ceil(64 + 16.0)) << "names hidden";
    EXPECT_TRUE(records.names.empty());

    inputs.contentOriginInScreen = Point{100, 300};
    records = makeArtworkLayerRecords(inputs);
    const IconLayerRecord& icon = records.icons[0];
    ASSERT_TRUE(icon.iconFrameInScreen);
    EXPECT_DOUBLE_EQ(icon.iconFrameInScreen->minX(), 100 + icon.center.x - 32);
    // Screen y grows upwards and content y downwards, so the centre is subtracted. With an origin
    // at 300, a centre at y 40 puts the top of a 64-point icon at 300 - 40 + 32 = 292.
    EXPECT_DOUBLE_EQ(icon.iconFrameInScreen->maxY(), 300 - icon.center.y + 32);
}

TEST_F(PaletteItemArtworkLayersTest, MagnifiedIconsMoveButTheirDotStays) {
    // The pointer is placed over the middle of the first cell, so the first icon is the one
    // expected to grow.
    const PaletteMagnificationLayout magnified = PaletteMagnificationLayout::build(
        cells, metrics.effectiveLayoutItemKinds(), metrics, PaletteEdge::bottom, Point{cells[0].midX(), 40},
        Rect(0, 0, metrics.contentLength(), metrics.thickness()), 1, 1, std::nullopt);
    // The unmagnified records are built first, while the inputs hold no magnified items, to give
    // the place the dot must keep.
    const ArtworkLayerRecords plain = makeArtworkLayerRecords(inputs);
    inputs.magnifiedItems = &magnified.items;
    const ArtworkLayerRecords records = makeArtworkLayerRecords(inputs);
    const IconLayerRecord& icon = records.icons[0];
    EXPECT_DOUBLE_EQ(icon.center.x, magnified.items[0].iconFrame.midX());
    EXPECT_DOUBLE_EQ(icon.size, magnified.items[0].iconFrame.width());
    EXPECT_GT(icon.size, 64);
    // The dot's offset is relative to the icon's centre. If magnification lifts the centre by 10,
    // the offset must grow by 10 for the sum to stay the same.
    EXPECT_DOUBLE_EQ(icon.center.y + icon.indicator.offset.height,
                     plain.icons[0].center.y + plain.icons[0].indicator.offset.height)
        << "the dot keeps its unmagnified place";
}

// Automatic mode is resolved to dark or light by the shade, whereas an explicit mode such as the
// dark stencil is kept even when the shade is light.
TEST(NameColorChoice, FollowsTheModeAndTheShade) {
    EXPECT_EQ(nameColorChoice(NameTextColorMode::automatic, NameTextShade::dark),
              (NameColorChoice{NameTextColorMode::dark, false}));
    EXPECT_EQ(nameColorChoice(NameTextColorMode::automatic, NameTextShade::light),
              (NameColorChoice{NameTextColorMode::light, true}));
    EXPECT_EQ(nameColorChoice(NameTextColorMode::stencilDark, NameTextShade::light),
              (NameColorChoice{NameTextColorMode::stencilDark, false}));
    EXPECT_TRUE(nameColorChoice(NameTextColorMode::custom, NameTextShade::light).usesCustomColor());
}

} // namespace
} // namespace zelmar
