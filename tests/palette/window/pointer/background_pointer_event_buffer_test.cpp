/*
 * Covers the queue between the source of pointer events and their consumer, which has to stay
 * small without losing anything that matters. An appended event is first filtered by target
 * process and interest regions, then merged into the last pending motion if the two are alike, and
 * otherwise queued up to a fixed limit. Draining hands over the queue and empties it. The
 * statistics count what happened at each stage, and the tests use them to tell a rejected event
 * from a merged or dropped one.
 */
#include "palette/window/pointer/background_pointer_event_buffer.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

constexpr std::int32_t kOwnPID = 42;
constexpr std::int32_t kOtherPID = 7;

BackgroundPointerEvent event(std::uint32_t type, Point location, std::int64_t button = 0, std::uint64_t flags = 0) {
    // The growing timestamp makes each event distinct, so a comparison can tell which of several
    // merged motions survived.
    static std::uint64_t timestamp = 0;
    return BackgroundPointerEvent{type, location, flags, ++timestamp, button, 1, kOtherPID};
}

BackgroundPointerEventBuffer bufferWithRegion() {
    return BackgroundPointerEventBuffer(kOwnPID, true, std::vector<Rect>{Rect(0, 0, 100, 100)});
}

TEST(BackgroundPointerEventBuffer, WithoutRegionsEveryEventPassesExceptThoseForOurOwnProcess) {
    BackgroundPointerEventBuffer buffer(kOwnPID, true, std::nullopt);
    EXPECT_TRUE(buffer.append(event(1, {500, 500})));
    EXPECT_TRUE(buffer.append(event(2, {900, 10})));
    auto own = event(1, {1, 1});
    own.targetPID = kOwnPID;
    EXPECT_FALSE(buffer.append(own));
    EXPECT_EQ(buffer.pending().size(), 2U);
    // With no region list given, an event is filed under the single index -1 instead of a real
    // region.
    EXPECT_EQ(buffer.pending().front().regions, std::vector<int>{-1});
    EXPECT_EQ(buffer.statistics().rejected, 1U);
}

// The one event let through after leaving tells the consumer that the pointer is gone. The three
// rejected here are those at x 300, 310 and 330; the one at 320 passes because of the request, and
// 50 because it is back inside.
TEST(BackgroundPointerEventBuffer, MotionLeavingTheRegionsPassesOnceThenOnlyAfterReentryOrReconciliation) {
    auto buffer = bufferWithRegion();
    EXPECT_TRUE(buffer.append(event(5, {10, 10})));
    EXPECT_TRUE(buffer.append(event(5, {200, 10})));
    EXPECT_FALSE(buffer.append(event(5, {300, 10})));
    EXPECT_FALSE(buffer.append(event(5, {310, 10})));
    buffer.requestReconciliation();
    EXPECT_TRUE(buffer.append(event(5, {320, 10})));
    EXPECT_FALSE(buffer.append(event(5, {330, 10})));
    EXPECT_TRUE(buffer.append(event(5, {50, 50})));
    EXPECT_EQ(buffer.statistics().rejected, 3U);
}

TEST(BackgroundPointerEventBuffer, AReleaseOutsidePassesOnlyWhenItsPressWasSeenInside) {
    auto buffer = bufferWithRegion();
    // Puts the pointer outside first, so that the press below is what brings it in.
    buffer.append(event(5, {500, 500}));
    EXPECT_TRUE(buffer.append(event(1, {10, 10}, 0)));
    EXPECT_TRUE(buffer.append(event(5, {600, 600})));
    // The press of button 0 was seen, so its release must pass even out here, or the consumer
    // would believe the button is still held. Passing it also clears the button from the observed
    // set.
    EXPECT_TRUE(buffer.append(event(2, {700, 700}, 0)));
    EXPECT_TRUE(buffer.observedButtons().empty());

    // Here the press itself is rejected, so the button is not recorded and its release is rejected
    // too.
    EXPECT_FALSE(buffer.append(event(3, {700, 700}, 1)));
    EXPECT_FALSE(buffer.append(event(4, {700, 700}, 1)));
}

TEST(BackgroundPointerEventBuffer, ConsecutiveMotionCoalescesIntoTheLastEventAndADragStartsANewEntry) {
    BackgroundPointerEventBuffer buffer(kOwnPID, true, std::nullopt);
    buffer.append(event(1, {0, 0}));
    BackgroundPointerEvent last;
    for (int step = 0; step < 10; ++step) {
        last = event(5, {static_cast<double>(step), 0});
        buffer.append(last);
    }
    buffer.append(event(6, {20, 0}));
    ASSERT_EQ(buffer.pending().size(), 3U);
    EXPECT_EQ(buffer.pending()[1].event, last);
    // Ten motions leave one entry, so nine were merged away. With the press before and the drag
    // after, three entries remain.
    EXPECT_EQ(buffer.statistics().coalesced, 9U);
    EXPECT_EQ(buffer.pending()[2].event.type, 6U);

    const auto drained = buffer.drainPending();
    EXPECT_EQ(drained.size(), 3U);
    EXPECT_TRUE(buffer.pending().empty());
    EXPECT_EQ(buffer.statistics().delivered, 3U);
    EXPECT_EQ(buffer.statistics().drains, 1U);
    // Draining an empty queue does not count as a drain.
    EXPECT_TRUE(buffer.drainPending().empty());
    EXPECT_EQ(buffer.statistics().drains, 1U);
}

// The regions overlap from x 50 to 100. The motions at 10 and 60 change the set of regions under
// the pointer, so they are kept as they are; those at 20 and 70 stay within the same set and could
// be replaced by a later motion.
TEST(BackgroundPointerEventBuffer, MotionThatChangesRegionsIsNeverMergedNorMergedInto) {
    BackgroundPointerEventBuffer buffer(kOwnPID, true, std::vector<Rect>{Rect(0, 0, 100, 100), Rect(50, 0, 100, 100)});
    buffer.append(event(5, {10, 10}));
    buffer.append(event(5, {20, 10}));
    buffer.append(event(5, {60, 10}));
    buffer.append(event(5, {70, 10}));
    ASSERT_EQ(buffer.pending().size(), 4U);
    EXPECT_FALSE(buffer.pending()[0].canReplace);
    EXPECT_TRUE(buffer.pending()[1].canReplace);
    EXPECT_FALSE(buffer.pending()[2].canReplace);
    EXPECT_TRUE(buffer.pending()[3].canReplace);
    EXPECT_EQ(buffer.pending()[1].event.location, (Point{20, 10}));
}

TEST(BackgroundPointerEventBuffer, DifferentFlagsOrButtonsKeepMotionApart) {
    BackgroundPointerEventBuffer buffer(kOwnPID, true, std::nullopt);
    buffer.append(event(5, {0, 0}));
    // This one stays separate although its flags and button match, because the first motion of a
    // new buffer cannot be replaced. The next three each differ from their predecessor in flags,
    // type or button.
    buffer.append(event(5, {1, 0}));
    buffer.append(event(5, {2, 0}, 0, 0x20000));
    buffer.append(event(6, {3, 0}, 0));
    buffer.append(event(6, {4, 0}, 1));
    EXPECT_EQ(buffer.pending().size(), 5U);
}

TEST(BackgroundPointerEventBuffer, EqualRegionsChangeNothingAndNewOnesForceTheNextEventThrough) {
    auto buffer = bufferWithRegion();
    buffer.append(event(5, {10, 10}));
    buffer.append(event(5, {500, 10}));
    buffer.setInterestRegions(std::vector<Rect>{Rect(0, 0, 100, 100)});
    EXPECT_FALSE(buffer.needsReconciliation());
    EXPECT_FALSE(buffer.append(event(5, {510, 10})));
    // The event at x 520 lies outside the old and the new region alike. It passes because the
    // change of regions asks for one event, from which the consumer can bring its state up to
    // date.
    buffer.setInterestRegions(std::vector<Rect>{Rect(0, 0, 90, 100)});
    EXPECT_TRUE(buffer.append(event(5, {520, 10})));
}

TEST(BackgroundPointerEventBuffer, AStalledQueueDropsTheOldestMotionFirstAndKeepsButtons) {
    // Merging is switched off by the second argument; otherwise the motions would collapse into
    // one entry and the queue would not fill.
    BackgroundPointerEventBuffer buffer(kOwnPID, false, std::nullopt);
    buffer.append(event(1, {0, 0}, 0));
    const std::size_t motionCount = BackgroundPointerEventBuffer::kMaximumPending + 10;
    for (std::size_t index = 0; index < motionCount; ++index) {
        buffer.append(event(5, {static_cast<double>(index), 0}));
    }
    buffer.append(event(2, {0, 0}, 0));
    EXPECT_EQ(buffer.pending().size(), BackgroundPointerEventBuffer::kMaximumPending);
    // One press, the limit plus 10 motions and one release make 12 too many. Motions 0 to 11 go,
    // so the entry after the press is the motion at x 12, and both button events survive.
    EXPECT_EQ(buffer.statistics().dropped, 12U);
    EXPECT_EQ(buffer.pending().front().event.type, 1U);
    EXPECT_EQ(buffer.pending().back().event.type, 2U);
    EXPECT_EQ(buffer.pending()[1].event.location.x, 12.0);
    EXPECT_EQ(buffer.statistics().maximumPending,
              static_cast<std::int64_t>(BackgroundPointerEventBuffer::kMaximumPending));
}

// With no motion to give up, the limit still wins over keeping buttons: events 0 and 1 are dropped
// and the queue begins at x 2.
TEST(BackgroundPointerEventBuffer, AQueueOfButtonsAloneStaysBoundedByDroppingTheOldest) {
    BackgroundPointerEventBuffer buffer(kOwnPID, true, std::nullopt);
    for (std::size_t index = 0; index < BackgroundPointerEventBuffer::kMaximumPending + 2; ++index) {
        buffer.append(event(index % 2 == 0 ? 1 : 2, {static_cast<double>(index), 0}, 0));
    }
    EXPECT_EQ(buffer.pending().size(), BackgroundPointerEventBuffer::kMaximumPending);
    EXPECT_EQ(buffer.statistics().dropped, 2U);
    EXPECT_EQ(buffer.pending().front().event.location.x, 2.0);
}

TEST(BackgroundPointerStatistics, AccumulatingSumsTheCountsAndKeepsTheLargerMaximum) {
    BackgroundPointerStatistics total{1, 2, 3, 4, 5, 60, 7};
    total.accumulate({10, 20, 30, 40, 50, 6, 70});
    // The sixth field is a maximum, so 60 and 6 give 60, while the others are added.
    EXPECT_EQ(total, (BackgroundPointerStatistics{11, 22, 33, 44, 55, 60, 77}));
}

} // namespace
} // namespace zelmar
