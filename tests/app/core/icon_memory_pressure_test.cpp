// The system's memory pressure as the composed icon caches hear it: their budgets stop storing
// while it is raised and store again once it is normal.

#include "support/app/app_core_fixture.h"

#include "icons/cache/item_icon_cache.h"
#include "icons/folder_contents/folder_contents_icon_cache.h"

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

using platform::MemoryPressureLevel;

class IconMemoryPressureTest : public AppCoreTest {
protected:
    // Whether the item icon cache's and the folder-contents icon cache's budgets are raised.
    std::pair<bool, bool> raised() {
        return {components().icons.iconCache->state().imageMemoryBudget->hasElevatedMemoryPressure(),
                components().icons.folderContentsIconCache->budget().hasElevatedMemoryPressure()};
    }
};

TEST_F(IconMemoryPressureTest, TheSystemsReportsReachTheIconBudgets) {
    launch();
    ASSERT_EQ(raised(), std::pair(false, false));

    world->pressure({MemoryPressureLevel::warning});
    EXPECT_EQ(raised(), std::pair(false, false)) << "a report arrives in a main task of its own";
    executor.runUntilIdle();
    EXPECT_EQ(raised(), std::pair(true, true));

    world->pressure({MemoryPressureLevel::normal});
    executor.runUntilIdle();
    EXPECT_EQ(raised(), std::pair(false, false));

    world->pressure({MemoryPressureLevel::normal, MemoryPressureLevel::critical});
    executor.runUntilIdle();
    EXPECT_EQ(raised(), std::pair(true, true)) << "a report naming critical with normal counts as raised";
}

} // namespace
} // namespace zelmar::app
