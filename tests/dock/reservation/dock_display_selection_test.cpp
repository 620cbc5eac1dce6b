/*
 * Tests how the pointer chooses which display should get the Dock. An update supplies the palette,
 * its eligible displays, the screen layout and the pointer; resting on an eligible display for the
 * dwell then makes a request. The request stands until it is cleared for that display, the pointer
 * changes display, the context changes or the selection is reset. Time is passed by hand.
 */
#include "dock/reservation/dock_display_selection.h"

#include "support/foundation/run_for.h"

#include "foundation/async/clocks/sleep.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

Task<void> dwell(Clock& clock) {
    co_await sleepUntil(clock, clock.continuousNow() + std::chrono::seconds(1));
}

// Displays are 1000 wide and stand side by side in the fixture, so x = 500 lies on display 1, 1500
// on display 2 and 2500 on display 3.
DisplaySnapshot display(platform::DisplayID id, double x) {
    DisplaySnapshot snapshot;
    snapshot.directDisplayID = id;
    snapshot.frame = Rect(x, 0, 1000, 800);
    snapshot.visibleFrame = snapshot.frame;
    return snapshot;
}

class DockDisplaySelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        counting = selection->changed().connect([this] { ++changes; });
    }
    void runFor(Duration duration) { test_support::runFor(executor, clock, duration); }

    ManualExecutor executor;
    ManualClock clock;
    // The function reads the clock member each time a dwell begins, so each dwell counts its
    // second from that moment.
    std::shared_ptr<ZelmarVekDockDisplaySelection> selection =
        std::make_shared<ZelmarVekDockDisplaySelection>(executor, [this] { return dwell(clock); });
    std::vector<DisplaySnapshot> displays{display(1, 0), display(2, 1000), display(3, 2000)};
    Uuid palette = Uuid::random();
    int changes = 0;
    Connection counting;
};

TEST_F(DockDisplaySelectionTest, RestingOnAnEligibleDisplayForTheDwellRequestsIt) {
    selection->update(palette, {1, 2}, displays, Point{1500, 100});
    runFor(std::chrono::milliseconds(900));
    // The dwell is at 900 ms here. The next 200 ms make 1100 ms, which is enough only if this
    // movement did not start it again.
    selection->pointerMoved(Point{1700, 300});
    EXPECT_FALSE(selection->requestedDisplayID()) << "moving within the display keeps the dwell";
    runFor(std::chrono::milliseconds(200));
    EXPECT_EQ(selection->requestedDisplayID(), 2u);
    EXPECT_EQ(selection->requestRevision(), 1);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(selection->hasChoice());

    // Clearing names a display, and only a matching name removes the request: 1 leaves it and 2
    // below ends it.
    selection->clearRequest(1);
    EXPECT_EQ(selection->requestedDisplayID(), 2u) << "another display leaves the request";
    selection->update(palette, {1, 2}, displays, Point{1500, 100});
    EXPECT_EQ(selection->requestedDisplayID(), 2u) << "the same context keeps it";
    selection->clearRequest(2);
    EXPECT_FALSE(selection->requestedDisplayID());
}

TEST_F(DockDisplaySelectionTest, NoRequestWithoutAChoiceOrOnADisplayThatIsNotEligible) {
    struct Case {
        std::set<platform::DisplayID> eligible;
        Point pointer;
    };
    // In turn: one eligible display, which leaves nothing to choose; the pointer on display 3,
    // which is not eligible; and a pointer that is on no display.
    for (const Case& c : {Case{{2}, Point{1500, 100}}, Case{{1, 2}, Point{2500, 100}}, Case{{1, 2}, Point{-50, 0}}}) {
        // The last two cases share their eligible set, so the reset keeps one from carrying its
        // context into the next.
        selection->reset();
        selection->update(palette, c.eligible, displays, c.pointer);
        runFor(std::chrono::seconds(2));
        EXPECT_FALSE(selection->requestedDisplayID());
    }
    EXPECT_EQ(changes, 0);
}

TEST_F(DockDisplaySelectionTest, ChangingDisplayOrContextDropsTheRequestAndRestartsTheDwell) {
    selection->update(palette, {1, 2}, displays, Point{1500, 100});
    runFor(std::chrono::seconds(2));
    ASSERT_EQ(selection->requestedDisplayID(), 2u);

    selection->pointerMoved(Point{2500, 100});
    EXPECT_FALSE(selection->requestedDisplayID()) << "a display that is not eligible still drops the request";
    selection->pointerMoved(Point{500, 100});
    runFor(std::chrono::milliseconds(500));
    // The pointer has rested for 500 ms. After 600 ms more it has been there for 1100 ms, but only
    // 600 ms under the new set; the last 500 ms complete the dwell.
    selection->update(palette, {1, 2, 3}, displays, Point{500, 100});
    runFor(std::chrono::milliseconds(600));
    EXPECT_FALSE(selection->requestedDisplayID()) << "the new eligible set restarted the dwell";
    runFor(std::chrono::milliseconds(500));
    EXPECT_EQ(selection->requestedDisplayID(), 1u);
    // The revision counts requests made. Dropping the first one did not raise it, so the second
    // request makes it 2.
    EXPECT_EQ(selection->requestRevision(), 2);

    selection->reset();
    EXPECT_FALSE(selection->requestedDisplayID());
    EXPECT_FALSE(selection->hasChoice());
}

} // namespace
} // namespace zelmar
