#include "reservation_fixture.h"

#include "platform/sim/system/world_prefs.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

TEST_F(ReservationTest, APaletteOnAnotherDisplayGetsTheDockThereAtItsDepthAndReleaseGivesItBack) {
    const PlistDictionary before = world->prefs().readExternal("com.apple.dock");
    ASSERT_EQ(dock().display(), kFirst);
    candidates = {palette(kSecond, 80)};
    coordinator->start(false);
    runFor(std::chrono::seconds(20));

    EXPECT_EQ(dock().display(), kSecond);
    EXPECT_EQ(dock().edge(), platform::sim::DockEdge::bottom);
    EXPECT_NEAR(reservedDepth(kSecond), 80, 0.5);
    EXPECT_FALSE(coordinator->lastError()) << coordinator->lastError()->message;
    EXPECT_TRUE(environment->isActive());
    EXPECT_TRUE(coordinator->hasMask());
    EXPECT_FALSE(dock().autoHide()) << "the Dock is shown again under the mask";

    coordinator->stop(true);
    ASSERT_TRUE(coordinator->stoppingTask());
    auto stopping = *coordinator->stoppingTask();
    runFor(std::chrono::seconds(5));
    EXPECT_EQ(dock().display(), kFirst);
    EXPECT_FALSE(coordinator->hasMask());
    EXPECT_FALSE(environment->isActive());
    EXPECT_TRUE(environment->maskFrames().empty());
    EXPECT_FALSE(settings->holdsOverrides());
    EXPECT_EQ(world->prefs().readExternal("com.apple.dock"), before);
    EXPECT_EQ(dock().tileSize(), 48);
}

} // namespace
} // namespace zelmar
