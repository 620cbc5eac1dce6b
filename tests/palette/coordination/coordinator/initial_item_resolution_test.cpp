// The first resolution a palette window asks for, through the central model to the item store.

#include "support/palette/coordination/palette_window_coordinator_fixture.h"

#include <gtest/gtest.h>

namespace zelmar::test_support {
namespace {

class InitialItemResolutionTest : public PaletteWindowCoordinatorTest {};

TEST_F(InitialItemResolutionTest, TheFirstRequestOfAPaletteWindowJoinsAPassAlreadyUnderWay) {
    PaletteConfiguration files = spacerPalette(1, recordOf(1), PaletteEdge::bottom, 1);
    files.items.push_back(applicationItem(101, "Browser"));
    files.clampSectionsToItems();
    store->setPalettes({files});
    useRecordingItemStore();
    // The coordinator's own request, not the fixture's stand-in.
    configureCoordinator = [](PaletteWindowCoordinatorServices& services) { services.resolveInitialItems = {}; };
    startCoordinator();

    const auto initial = std::find_if(itemStore->requests.begin(), itemStore->requests.end(), [](const auto& request) {
        return request.trigger == ItemResolutionTrigger::initial;
    });
    ASSERT_NE(initial, itemStore->requests.end());
    EXPECT_EQ(initial->paletteID, uuidNumber(1));
    EXPECT_EQ(initial->itemIDs, std::nullopt);
    EXPECT_FALSE(initial->forcesRefresh) << "a forced request would resolve every item a second time";
}

} // namespace
} // namespace zelmar::test_support
