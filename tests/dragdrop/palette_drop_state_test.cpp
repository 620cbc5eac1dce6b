#include "dragdrop/palette_drop_state.h"

#include "support/palette/palette_model_fixture.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using test_support::pinnedItem;
using Kind = PaletteLayoutItemKind;

class PaletteDropStateTest : public test_support::PaletteModelTest {};

TEST_F(PaletteDropStateTest, InsertionPreviewsAreLeftOutOfTheDisplayedCells) {
    const PaletteItem a = pinnedItem(1, PaletteItemKind::app, "A");
    const PaletteItem b = pinnedItem(2, PaletteItemKind::app, "B");
    const auto model = makeResolvedModel(makePalette({a, b}));
    PaletteDropState drop;
    EXPECT_EQ(drop.excludeInsertionPreviewItems(*model).size(), 2u);
    drop.setInsertionPreviewItems({test_support::itemCell(b)});
    const std::vector<PalettePresentationItem> kept = drop.excludeInsertionPreviewItems(*model);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].id, PalettePresentationItemID::paletteItem(a.id));
}

TEST_F(PaletteDropStateTest, ArrangingLaysTheGapIntoTheModelsTransientLayout) {
    const auto model = makeResolvedModel(
        makePalette({pinnedItem(1, PaletteItemKind::app, "A"), pinnedItem(2, PaletteItemKind::divider)}));
    PaletteDropState drop;
    drop.setIsDropSessionActive(true);
    drop.setGapPresentation(PaletteDropState::GapPresentation{1, GapState{1, 1, Kind::item()}, 0, 1});
    const std::uint64_t step = model->dragGap().dragGapAnimationStep();
    drop.arrangePresentedItems(*model, true);
    EXPECT_EQ(model->dragGap().transientLayoutItemKinds(),
              (std::vector<Kind>{Kind::item(), Kind::item(), Kind::divider()}));
    EXPECT_GT(model->dragGap().dragGapAnimationStep(), step);

    drop.setIsDropSessionActive(false);
    drop.setGapPresentation(std::nullopt);
    drop.arrangePresentedItems(*model, false);
    EXPECT_FALSE(model->dragGap().transientLayoutItemKinds().has_value());
}

} // namespace
} // namespace zelmar
