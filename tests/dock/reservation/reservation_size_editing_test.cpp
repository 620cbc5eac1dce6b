// Resizing the reserving palette does not resize the Dock at every step: the Dock keeps the size
// it had while the palette is resized live, follows an edited size once it has stayed put for 3 s,
// and follows any other change at once.

#include "reservation_fixture.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

class SizeEditingTest : public ReservationTest {
public:
    void SetUp() override {
        ReservationTest::SetUp();
        sources->on.liveSizingInstanceIDs = [this] { return live; };
        sources->on.editingInstanceIDs = [this] { return editing; };
        candidates = {palette(kFirst, 80)};
        coordinator->start(false);
        runFor(std::chrono::seconds(20));
        ASSERT_NEAR(reservedDepth(kFirst), 80, 0.5);
    }

    // The palette's new size, as its windows report a changed reservation geometry.
    void resize(double depth) {
        ReservationCandidate resized = palette(kFirst, depth);
        resized.instanceID = candidates.front().instanceID;
        resized.iconSize = depth / 2;
        candidates = {resized};
        coordinator->setNeedsUpdate(false, true);
    }

    std::set<PaletteInstanceID> live;
    std::set<PaletteInstanceID> editing;
};

TEST_F(SizeEditingTest, LiveResizingKeepsTheDocksSizeUntilItEnds) {
    live = {candidates.front().instanceID};
    for (const double depth : {100.0, 110.0}) {
        resize(depth);
        runFor(std::chrono::seconds(10));
        EXPECT_NEAR(reservedDepth(kFirst), 80, 0.5) << depth;
    }
    live.clear();
    coordinator->setNeedsUpdate(false, true);
    runFor(std::chrono::seconds(20));
    EXPECT_NEAR(reservedDepth(kFirst), 110, 0.5);
    EXPECT_FALSE(coordinator->lastError());
}

TEST_F(SizeEditingTest, AnEditedSizeGoesThroughOnceItStayedPutForThreeSeconds) {
    editing = {candidates.front().instanceID};
    resize(100);
    runFor(std::chrono::milliseconds(2900));
    EXPECT_NEAR(reservedDepth(kFirst), 80, 0.5);
    runFor(std::chrono::seconds(20));
    EXPECT_NEAR(reservedDepth(kFirst), 100, 0.5);
    EXPECT_FALSE(coordinator->lastError());
}

TEST_F(SizeEditingTest, AnotherEdgeWhileEditingIsFollowedAtOnce) {
    live = {candidates.front().instanceID};
    ReservationCandidate moved = palette(kFirst, 80, PaletteEdge::left);
    moved.instanceID = candidates.front().instanceID;
    candidates = {moved};
    coordinator->setNeedsUpdate(false, true);
    runFor(std::chrono::seconds(20));
    EXPECT_EQ(dock().edge(), platform::sim::DockEdge::left);
    EXPECT_NEAR(reservedDepth(kFirst), 80, 0.5);
}

} // namespace
} // namespace zelmar
