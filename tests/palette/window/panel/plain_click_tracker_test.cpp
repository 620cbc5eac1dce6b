/*
 * Exercises the tracker that decides whether a press and its release make a plain click. A press
 * without modifiers inside the interaction frame leaves a click pending, a drag too far away
 * discards it, and the release returns it if its own modifiers and location still qualify. The
 * release ends the pending click either way.
 */
#include "palette/window/panel/plain_click_tracker.h"

#include "platform/windows/input_event.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using platform::ModifierFlags;

TEST(PlainClickTracker, AMoveOfExactlyFourPointsIsStillAClickAndAnythingMoreADrag) {
    struct Case {
        Point dragTo;
        bool click;
    };
    // The distance is a straight line, not per axis: (103, 103) is about 4.24 away and a drag,
    // (102.8, 102.8) about 3.96 and still a click.
    const Case cases[] = {
        {{104, 100}, true}, {{100, 96}, true}, {{104.1, 100}, false}, {{103, 103}, false}, {{102.8, 102.8}, true},
    };
    for (const Case& entry : cases) {
        PlainClickTracker tracker;
        tracker.mouseDown({100, 100}, 0, true, {}, false);
        tracker.mouseDragged(entry.dragTo);
        EXPECT_EQ(tracker.mouseUp(entry.dragTo, 0, true).has_value(), entry.click)
            << entry.dragTo.x << ", " << entry.dragTo.y;
        EXPECT_FALSE(tracker.hasPendingClick());
    }
}

TEST(PlainClickTracker, ModifiersOrALocationOutsideTheInteractionFrameMakeNoClick) {
    PlainClickTracker tracker;
    tracker.mouseDown({1, 1}, ModifierFlags::command | ModifierFlags::shift | ModifierFlags::option, true, {}, false);
    EXPECT_FALSE(tracker.hasPendingClick());
    tracker.mouseDown({1, 1}, 0, false, {}, false);
    EXPECT_FALSE(tracker.hasPendingClick());
    // From here the press qualifies, so the release alone spoils the click, first by a modifier
    // and then by its location.
    tracker.mouseDown({1, 1}, 0, true, {}, false);
    EXPECT_FALSE(tracker.mouseUp({1, 1}, ModifierFlags::shift, true));
    tracker.mouseDown({1, 1}, 0, true, {}, false);
    EXPECT_FALSE(tracker.mouseUp({1, 1}, 0, false));
}

TEST(PlainClickTracker, TheClickCarriesItsItemViewAndRestoreFlag) {
    PlainClickTracker tracker;
    const auto itemView = std::make_shared<int>(7);
    tracker.mouseDown({1, 1}, 0, true, itemView, true);
    const auto click = tracker.mouseUp({2, 2}, 0, true);
    ASSERT_TRUE(click);
    EXPECT_EQ(click->itemView.lock(), itemView);
    EXPECT_TRUE(click->restoresMoveWindows);
    // The first release used up the click, so a second one without a new press gives nothing.
    EXPECT_FALSE(tracker.mouseUp({2, 2}, 0, true));
}

} // namespace
} // namespace zelmar
