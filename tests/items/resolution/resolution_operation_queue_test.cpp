/*
 * Exercises the queue that decides which item resolutions may run. `associate` enters a request or
 * joins it to an operation already there, `takeStartable` marks operations as running within the
 * limits, and `complete` followed by `finishCompleting` ends one. Local and network operations
 * have separate limits, and the `recordedVolume` function handed to the queue tells them apart by
 * the bookmark. The queue runs nothing itself, so the tests play the part of the runner.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "items/resolution/resolution_operation_queue.h"
#include "support/items/resolver_doubles.h"
#include "support/uuids.h"

#include <string>

namespace zelmar::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using A = ItemResolutionAdmission;
using test_support::uuidNumber;

// Bookmarks name where they point: "local" or a server address.
platform::RecordedVolumeInfo recordedVolume(std::span<const std::uint8_t> bookmark) {
    // Anything but `local` has to parse as a URL, since `value()` is called without a check.
    const std::string text(bookmark.begin(), bookmark.end());
    if (text == "local") {
        return {true, std::nullopt};
    }
    return {false, Url::parse(text).value()};
}

// `number` sets the item's identity and `where` its volume. Requests built with the same number
// can thus meet in one operation, while different numbers stay apart.
PaletteItem itemOn(std::uint64_t number, std::string_view where) {
    PaletteItem item = PaletteItem::makeBareItem(uuidNumber(number), PaletteItemKind::file);
    item.bookmark = test_support::bookmarkOf(where);
    return item;
}

// Only the generation varies, so it alone tells which request a context came from.
ItemResolutionCaller caller(std::uint64_t generation) {
    return {uuidNumber(0xA), uuidNumber(0xB), generation, ItemResolutionTrigger::requested};
}

TEST(ResolutionOperationQueueTest, StartsTwoOfEachClassInQueueOrderAndNeverTwoOnOneServer) {
    ResolutionOperationQueue queue(recordedVolume);
    const auto add = [&](std::uint64_t number, std::string_view where) {
        return queue.associate(itemOn(number, where), false, caller(1)).operationID;
    };
    const Uuid local1 = add(1, "local");
    const Uuid nas1 = add(2, "smb://NAS/Share");
    const Uuid local2 = add(3, "local");
    const Uuid nas2 = add(4, "smb://nas./Other");
    const Uuid local3 = add(5, "local");
    const Uuid other = add(6, "afp://other/Share");
    const Uuid third = add(7, "smb://third/Share");

    // Local operations are listed first, then network ones, each in queue order. `nas2` is passed
    // over because `NAS` and `nas.` count as one server despite the case, the final dot and the
    // other share; `other` takes the second network slot in its place.
    EXPECT_THAT(queue.takeStartable(), ElementsAre(local1, local2, nas1, other));
    EXPECT_EQ(queue.runningCount(), 4U);
    EXPECT_EQ(queue.queuedCount(), 3U);
    EXPECT_THAT(queue.takeStartable(), IsEmpty()) << "both classes are full";

    (void)queue.complete(nas1);
    queue.finishCompleting(nas1);
    // The server's second operation takes the free network slot before a later, other server.
    EXPECT_THAT(queue.takeStartable(), ElementsAre(nas2));
    (void)queue.complete(local2);
    queue.finishCompleting(local2);
    EXPECT_THAT(queue.takeStartable(), ElementsAre(local3));
    EXPECT_EQ(queue.queuedCount(), 1U);
    // `other` and `nas2` now hold both network slots, so `third` still waits.
    EXPECT_FALSE(queue.operation(third).isRunning);
}

TEST(ResolutionOperationQueueTest, AFreshRequestForARunningOperationFollowsItUpAsTheNextAttempt) {
    ResolutionOperationQueue queue(recordedVolume);
    const PaletteItem item = itemOn(1, "local");
    const ResolutionOperationQueue::Association first = queue.associate(item, true, caller(1));
    EXPECT_EQ(first.admission, A::new_);
    EXPECT_EQ(queue.associate(item, true, caller(2)).admission, A::shared) << "queued, not yet running";
    EXPECT_THAT(queue.takeStartable(), ElementsAre(first.operationID));

    // While the operation runs, a request that is not fresh can share its result, but a fresh one
    // needs another attempt. The second fresh request joins the follow-up already waiting and does
    // not replace its caller.
    EXPECT_EQ(queue.associate(item, false, caller(3)).admission, A::shared);
    EXPECT_EQ(queue.associate(item, true, caller(4)).admission, A::followUp);
    EXPECT_EQ(queue.associate(item, true, caller(5)).admission, A::followUp);
    const std::optional<ItemResolutionContext> next = queue.effectiveContext(first.operationID);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->attempt, 2);
    EXPECT_EQ(next->caller, caller(4)) << "the first follow-up's caller";

    // This refusal must leave the follow-up in place, as the next call still finds it and turns
    // the same operation back into a queued one.
    EXPECT_FALSE(queue.requeueFollowUp(first.operationID, false)) << "no pass awaits it";
    ASSERT_TRUE(queue.requeueFollowUp(first.operationID, true));
    EXPECT_EQ(queue.operation(first.operationID).context.attempt, 2);
    EXPECT_FALSE(queue.operation(first.operationID).isRunning);
    EXPECT_EQ(queue.queuedCount(), 1U);
    EXPECT_FALSE(queue.requeueFollowUp(first.operationID, true)) << "the follow-up was used up";

    EXPECT_THAT(queue.takeStartable(), ElementsAre(first.operationID));
    const ResolutionOperationQueue::Operation done = queue.complete(first.operationID);
    EXPECT_EQ(done.context.attempt, 2);
    // After `complete` the operation is gone from the queue, but its context can still be read
    // through `completingContext` until `finishCompleting` is called.
    EXPECT_FALSE(queue.contains(first.operationID));
    EXPECT_FALSE(queue.effectiveContext(first.operationID));
    EXPECT_EQ(queue.completingContext(first.operationID), done.context);
    queue.finishCompleting(first.operationID);
    EXPECT_FALSE(queue.completingContext(first.operationID));
}

TEST(ResolutionOperationQueueTest, DroppingTakesOutQueuedOperationsButKeepsRunningOnes) {
    ResolutionOperationQueue queue(recordedVolume);
    const Uuid running = queue.associate(itemOn(1, "local"), false, caller(1)).operationID;
    const Uuid other = queue.associate(itemOn(2, "local"), false, caller(1)).operationID;
    EXPECT_EQ(queue.takeStartable().size(), 2U);
    const Uuid wanted = queue.associate(itemOn(3, "local"), false, caller(1)).operationID;
    const Uuid unwanted = queue.associate(itemOn(4, "local"), false, caller(1)).operationID;

    queue.drop(running);
    queue.drop(unwanted);
    EXPECT_TRUE(queue.contains(running));
    EXPECT_TRUE(queue.contains(other));
    EXPECT_TRUE(queue.contains(wanted));
    EXPECT_FALSE(queue.contains(unwanted));
    EXPECT_EQ(queue.queuedCount(), 1U);
    EXPECT_TRUE(queue.hasQueued());
    EXPECT_EQ(queue.associate(itemOn(4, "local"), false, caller(2)).admission, A::new_)
        << "a dropped operation is not shared";
    // Both local slots are still taken, which shows that dropping a running operation did not free
    // its slot.
    EXPECT_THAT(queue.takeStartable(), IsEmpty());
    (void)queue.complete(running);
    // The slot is free as soon as `complete` returns, without `finishCompleting`. Only one is
    // free, so `wanted` starts and the new operation for item 4 stays behind it.
    EXPECT_THAT(queue.takeStartable(), ElementsAre(wanted));
}

} // namespace
} // namespace zelmar::testing
