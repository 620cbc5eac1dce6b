// The root view's actions as bound to the central model.

#include "palette/root_view/routing/palette_item_routing.h"

#include "support/central/central_model_fixture.h"
#include "support/central/recording_item_store.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using test_support::uuidNumber;

class CentralActionsTest : public test_support::CentralModelTest {
protected:
    void SetUp() override {
        CentralModelTest::SetUp();
        useRecordingItemStore();
        PaletteConfiguration apps = palette(1, "Apps", recordOf(1));
        apps.items = {applicationItem(10, "Browser"), applicationItem(11, "Notes")};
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
    actions.items.removeItem(applicationItem(11, "Notes"), uuidNumber(1), recordOf(1));
    EXPECT_EQ(itemStore->removals.size(), 1u);
}

} // namespace
} // namespace zelmar
