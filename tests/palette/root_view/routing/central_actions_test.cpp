// The root view's actions as bound to the central model.

#include "palette/root_view/routing/palette_item_routing.h"

#include "support/central/central_model_fixture.h"
#include "support/central/recording_item_store.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using test_support::uuidNumber;

// One palette with the items 10 and 11 is stored before makeModel() runs. The recording item store
// is put in first, so that the removals made through the bound actions can be read from itemStore.
class CentralActionsTest : public test_support::CentralModelTest {
protected:
    void SetUp() override {
        CentralModelTest::SetUp();
        useRecordingItemStore();
        PaletteConfiguration apps = palette(1, "Apps", recordOf(1));
        apps.items = {applicationItem(10, "Browser"), applicationItem(11, "Notes")};
        // The items were assigned directly, so the sections have to be brought into line with a
        // list of two before the palette is stored.
        apps.clampSectionsToItems();
        store->setPalettes({apps});
        executor.runUntilIdle();
        makeModel();
    }
};

TEST_F(CentralActionsTest, TheStripsRemovalButtonRemovesThePinnedItemUntilTheModelIsGone) {
    const PaletteRootActions actions = centralActions(model);
    ASSERT_TRUE(actions.items.removeItem);
    actions.items.removeItem(applicationItem(10, "Browser"), uuidNumber(1), recordOf(1));
    executor.runUntilIdle();
    ASSERT_EQ(itemStore->removals.size(), 1u);
    EXPECT_EQ(itemStore->removals[0].itemID, uuidNumber(10));
    EXPECT_TRUE(itemStore->removals[0].hadPlacement) << "placed by the window's palette model";
    ASSERT_EQ(model->paletteModel(uuidNumber(1))->configuration().items.size(), 1u);
    EXPECT_EQ(model->paletteModel(uuidNumber(1))->configuration().items[0].id, uuidNumber(11));

    model.reset();
    // The actions outlive the model they were bound to. The call has to come back without it, and
    // the count stays at the one removal made above.
    actions.items.removeItem(applicationItem(11, "Notes"), uuidNumber(1), recordOf(1));
    EXPECT_EQ(itemStore->removals.size(), 1u);
}

TEST_F(CentralActionsTest, ACellsMenuIsBuiltForItsPaletteUntilTheModelIsGone) {
    const PaletteRootActions actions = centralActions(model);
    ASSERT_TRUE(actions.items.makeItemMenu);
    const std::shared_ptr<PaletteModel> palette = model->paletteModel(uuidNumber(1), recordOf(1));
    ASSERT_FALSE(palette->presentationItems().empty());
    const PalettePresentationItem cell = palette->presentationItems().front();
    std::shared_ptr<platform::Menu> menu = actions.items.makeItemMenu(cell, uuidNumber(1), recordOf(1), 0, {});
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->itemWithTitle("Edit Palette…")) << "the palette's section, from its model";

    // A menu's entries hold the model while the menu lives.
    menu.reset();
    model.reset();
    // The test still holds the palette model and the cell is a copy, so the empty result follows
    // from the end of the central model, not from that of the palette or its cell.
    EXPECT_FALSE(actions.items.makeItemMenu(cell, uuidNumber(1), recordOf(1), 0, {}));
}

} // namespace
} // namespace zelmar
