/*
 * Tests how pointer events travel from a monitor's own thread to the main one. The monitor
 * installs passive taps on its thread and puts their events in a mailbox, which filters and merges
 * them in a buffer and schedules a drain on the main executor. That executor is manual here, so a
 * batch or a failure arrives just when a test runs it, and the order of events, stops and failures
 * before that point is under the test's control. Fake taps take the place of the system's and can
 * be told to fail at a chosen step.
 */
#include "palette/window/pointer/background_pointer_monitor.h"

#include "palette/window/pointer/pointer_event_masks.h"
#include "support/palette/window/fake_passive_pointer_taps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"

namespace zelmar {
namespace {

using testing::FakePassivePointerTaps;

constexpr std::int32_t kOwnPID = 42;

BackgroundPointerEvent at(std::uint32_t type, double x, std::int64_t button = 0) {
    // The timestamp is derived from x, so two calls with the same arguments give equal events and
    // an expected event can be written out again in a check.
    return BackgroundPointerEvent{type, {x, 0}, 0, static_cast<std::uint64_t>(x * 1000), button, 1, 7};
}

// Collects what the mailbox delivers: one entry in batches for each drain handed over, and a count
// of failure announcements.
class MailboxFixture : public ::testing::Test {
protected:
    std::shared_ptr<DeliveryMailbox> makeMailbox(std::optional<std::vector<Rect>> regions = std::nullopt) {
        return std::make_shared<DeliveryMailbox>(
            main, [this](std::vector<BackgroundPointerEvent> events) { batches.push_back(std::move(events)); },
            [this] { ++failures; }, BackgroundPointerEventBuffer(kOwnPID, true, std::move(regions)));
    }

    ManualExecutor main;
    std::vector<std::vector<BackgroundPointerEvent>> batches;
    int failures = 0;
};

using DeliveryMailboxTest = MailboxFixture;

TEST_F(DeliveryMailboxTest, ManyEventsScheduleOneDrainThatDeliversThemAsOneBatch) {
    const auto mailbox = makeMailbox();
    mailbox->enqueue(at(1, 1));
    mailbox->enqueue(at(2, 2));
    mailbox->enqueue(at(1, 3));
    // The first event schedules the drain and the next two join it. Once that drain has run, a new
    // event schedules another.
    EXPECT_EQ(main.pendingCount(), 1U);
    main.runUntilIdle();
    ASSERT_EQ(batches.size(), 1U);
    EXPECT_EQ(batches[0].size(), 3U);
    mailbox->enqueue(at(2, 4));
    main.runUntilIdle();
    EXPECT_EQ(batches.size(), 2U);
}

TEST_F(DeliveryMailboxTest, AReconciliationRequestLetsTheNextEventOutsideEveryRegionThroughOnce) {
    // The region spans x 0 to 10, and events from at() have y 0, so those below at x 99 and beyond
    // are outside it.
    const auto mailbox = makeMailbox(std::vector<Rect>{Rect(0, -5, 10, 10)});
    mailbox->enqueue(at(5, 99));
    main.runUntilIdle();
    // Discards whatever the first motion produced; its purpose is to leave the pointer outside, so
    // that the next motion has no reason to pass.
    batches.clear();
    mailbox->enqueue(at(5, 100));
    main.runUntilIdle();
    EXPECT_TRUE(batches.empty()) << "motion outside every region stays on the pointer thread";
    mailbox->requestReconciliation();
    // The request is spent on the event at 101, and the one at 102 is held back again.
    mailbox->enqueue(at(5, 101));
    mailbox->enqueue(at(5, 102));
    main.runUntilIdle();
    ASSERT_EQ(batches.size(), 1U);
    ASSERT_EQ(batches[0].size(), 1U);
    EXPECT_EQ(batches[0][0].location.x, 101);
    mailbox->requestReconciliation();
    mailbox->requestReconciliation();
    bool needsReconciliation = false;
    // The buffer is reached through a callback, so the flag is copied out to be checked
    // afterwards.
    mailbox->inspect(
        [&](const BackgroundPointerEventBuffer& buffer) { needsReconciliation = buffer.needsReconciliation(); });
    EXPECT_TRUE(needsReconciliation) << "the buffer shows the request before the next event";
    mailbox->enqueue(at(5, 103));
    mailbox->enqueue(at(5, 104));
    main.runUntilIdle();
    ASSERT_EQ(batches.size(), 2U);
    EXPECT_EQ(batches[1].size(), 1U) << "two requests before an event are one";
}

// The failure is already queued on the main executor when stop comes, so the check has to happen
// when the queued work runs, not when it is scheduled.
TEST_F(DeliveryMailboxTest, StoppingDropsWhatIsPendingAndSilencesAQueuedFailure) {
    const auto mailbox = makeMailbox();
    mailbox->enqueue(at(1, 1));
    mailbox->fail();
    mailbox->stop();
    mailbox->enqueue(at(2, 2));
    main.runUntilIdle();
    EXPECT_TRUE(batches.empty());
    EXPECT_EQ(failures, 0);
}

// The second failure adds no announcement. The event queued before the first one is lost as well,
// since failing gives up what was pending.
TEST_F(DeliveryMailboxTest, AFailureIsAnnouncedOnceAndEndsDelivery) {
    const auto mailbox = makeMailbox();
    mailbox->enqueue(at(1, 1));
    mailbox->fail();
    mailbox->fail();
    mailbox->enqueue(at(2, 2));
    main.runUntilIdle();
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(batches.empty());
}

TEST_F(DeliveryMailboxTest, ADrainAfterTheMailboxIsGoneDoesNothing) {
    // The mailbox is a temporary that is gone at the end of this statement, while its drain still
    // waits in the executor. The drain must neither keep the mailbox alive nor touch it once it is
    // gone.
    makeMailbox()->enqueue(at(1, 1));
    main.runUntilIdle();
    EXPECT_TRUE(batches.empty());
}

// Adds a real monitor with its own thread to the mailbox fixture, fed by fake taps and observed
// through captured log messages.
class BackgroundPointerMonitorTest : public MailboxFixture {
protected:
    std::shared_ptr<BackgroundPointerMonitor> makeMonitor(std::uint64_t mask) {
        // Kept in the fixture too, so that a test can read the mailbox's statistics behind the
        // monitor.
        mailbox = makeMailbox();
        return std::make_shared<BackgroundPointerMonitor>(taps, mask, mailbox);
    }
    // Waits for the monitor's thread to end, then runs what it left for the main thread.
    void waitForThreadEnd(const BackgroundPointerMonitor& monitor) {
        // The bound keeps a thread that does not end from hanging the test run. The main executor
        // runs after the wait, because a failure announced by the thread has to be queued before
        // it can be delivered.
        for (int turn = 0; turn < 10'000'000 && monitor.isThreadRunning(); ++turn) {
            std::this_thread::yield();
        }
        main.runUntilIdle();
    }

    LogCapture logs;
    // A monitor is a local of its test, and destroying it joins its thread, so the thread has
    // ended before these taps are destroyed.
    FakePassivePointerTaps taps;
    std::shared_ptr<DeliveryMailbox> mailbox;
};

TEST_F(BackgroundPointerMonitorTest, TapsForButtonsAndMotionHandTheirEventsToTheMainThreadInBatches) {
    const auto monitor = makeMonitor(buttonEventMask | motionEventMask);
    monitor->start();
    ASSERT_TRUE(taps.emit(buttonEventMask, 1, at(1, 1)));
    ASSERT_TRUE(taps.emit(motionEventMask, 5, at(5, 2)));
    ASSERT_TRUE(taps.emit(motionEventMask, 5, at(5, 3)));
    ASSERT_TRUE(taps.emit(buttonEventMask, 2, at(2, 4)));
    main.runUntilIdle();
    // The main executor has not run in between, so the four events share a batch. The two motions
    // merge into the later one, which leaves press, motion and release.
    ASSERT_EQ(batches.size(), 1U);
    ASSERT_EQ(batches[0].size(), 3U);
    EXPECT_EQ(batches[0][1], at(5, 3));
    EXPECT_EQ(mailbox->statistics().coalesced, 1U);
    monitor->stop();
    waitForThreadEnd(*monitor);
    EXPECT_TRUE(taps.taps().empty());
}

TEST_F(BackgroundPointerMonitorTest, AMaskOfMotionAloneKeepsTheButtonsTapButFiltersItsEvents) {
    const auto monitor = makeMonitor(buttonEventMask | motionEventMask);
    monitor->start();
    // Waits until the thread has installed its taps. An update that came earlier could change
    // which taps are made and so the count checked below.
    ASSERT_NE(taps.waitForTap(motionEventMask), nullptr);
    monitor->update(motionEventMask);
    ASSERT_TRUE(taps.emit(motionEventMask, 5, at(5, 1)));
    // The tap still accepts the button event, but the monitor's current mask keeps it from the
    // mailbox.
    ASSERT_TRUE(taps.emit(buttonEventMask, 1, at(1, 2)));
    main.runUntilIdle();
    ASSERT_EQ(batches.size(), 1U);
    EXPECT_EQ(batches[0], std::vector{at(5, 1)});
    // Still the two taps from the start: narrowing the mask did not remove and remake the one for
    // buttons.
    EXPECT_EQ(taps.createCalls(), 2U);

    monitor->update(buttonEventMask);
    // The motion tap goes; the buttons tap stays and passes buttons again.
    ASSERT_TRUE(taps.emit(buttonEventMask, 1, at(1, 3)));
    main.runUntilIdle();
    EXPECT_TRUE(taps.waitForLiveTaps(1));
    EXPECT_EQ(batches.back(), std::vector{at(1, 3)});
}

// One way for a tap to fail: the mask to ask for, the step that the fake lets fail, and the exact
// log line that tells this failure from the others. The name becomes the suffix of the test's
// name.
struct FailureCase {
    const char* name;
    std::uint64_t mask;
    FakePassivePointerTaps::Failures failures;
    const char* line;
};

class BackgroundPointerMonitorFailureTest : public BackgroundPointerMonitorTest,
                                            public ::testing::WithParamInterface<FailureCase> {};

TEST_P(BackgroundPointerMonitorFailureTest, AnnouncesTheFailureOnceAndEndsItsThread) {
    taps.setFailures(GetParam().failures);
    const auto monitor = makeMonitor(GetParam().mask);
    monitor->start();
    // No stop is called here, so the thread has to end by itself after the failure.
    waitForThreadEnd(*monitor);
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(taps.taps().empty());
    const auto messages = logs.messages("windows");
    // The line may stand among other messages, so it is searched for instead of expected at a
    // fixed place.
    EXPECT_NE(std::find(messages.begin(), messages.end(), GetParam().line), messages.end());
}

// The masks in the messages are decimal. Motion is 32, which is 1 shifted by event type 5, and the
// buttons are 234881246. The unsupported case adds bit 22, or 4194304, which makes 239075550; no
// step of the fake is set to fail there, because the mask alone is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, BackgroundPointerMonitorFailureTest,
    ::testing::Values(FailureCase{"Unsupported",
                                  buttonEventMask | (1U << 22),
                                  {},
                                  "Unsupported passive background pointer event mask 239075550"},
                      FailureCase{"Create",
                                  motionEventMask,
                                  {.create = true},
                                  "Unable to create passive background pointer tap with mask 32"},
                      FailureCase{
                          "Source",
                          buttonEventMask,
                          {.source = true},
                          "Unable to create passive background pointer tap run-loop source with mask 234881246"},
                      FailureCase{"Enable",
                                  motionEventMask,
                                  {.enable = true},
                                  "Passive background pointer tap remained disabled after installation with mask 32"}),
    [](const auto& info) { return info.param.name; });

TEST_F(BackgroundPointerMonitorTest, ATapDisabledByTimeoutIsReenabledEachTimeAndKeepsDelivering) {
    const auto monitor = makeMonitor(motionEventMask);
    monitor->start();
    // The system reports a disabled tap as an event type of its own, near the top of the 32-bit
    // range, sent to the tap itself. The monitor has to recognise both kinds and enable the tap
    // again.
    ASSERT_TRUE(taps.emit(motionEventMask, kTapDisabledByTimeout, {}));
    ASSERT_TRUE(taps.emit(motionEventMask, kTapDisabledByUserInput, {}));
    ASSERT_TRUE(taps.emit(motionEventMask, 5, at(5, 1)));
    main.runUntilIdle();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(batches.size(), 1U);
    // The whole log is compared, so each disabling must give exactly one line, in order, and
    // enabling the tap again must add none.
    EXPECT_EQ(logs.messages("windows"),
              (std::vector<std::string>{
                  "Enabled passive background pointer monitoring on its dedicated run-loop thread with mask 32",
                  "Passive background pointer tap with mask 32 was disabled with event type 4294967294",
                  "Passive background pointer tap with mask 32 was disabled with event type 4294967295"}));
}

TEST_F(BackgroundPointerMonitorTest, ATapThatCannotBeReenabledFailsTheMonitorForGood) {
    const auto monitor = makeMonitor(buttonEventMask | motionEventMask);
    monitor->start();
    // This press reaches the mailbox but not yet the main thread, as the executor has not run. The
    // failure that follows discards it, which is why no batch is expected.
    ASSERT_TRUE(taps.emit(buttonEventMask, 1, at(1, 1)));
    // Set after the taps are installed, so that installation succeeds and the later attempt to
    // enable the tap again is what fails. One tap lost this way takes the other with it.
    taps.setFailures({.reenable = true});
    // The tap goes away with the failure, so nothing waits on it.
    taps.waitForTap(motionEventMask)->post(kTapDisabledByTimeout, {});
    waitForThreadEnd(*monitor);
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(batches.empty());
    EXPECT_TRUE(taps.taps().empty());
    const auto messages = logs.messages("windows");
    EXPECT_EQ(messages.back(), "Unable to restore disabled passive background pointer tap with mask 32");
}

// Stop comes before start, so the thread must notice it before installing anything. Ending this
// way is not a failure, and an update before the start is allowed.
TEST_F(BackgroundPointerMonitorTest, StoppingBeforeTheThreadHasStartedMakesNoTap) {
    const auto monitor = makeMonitor(buttonEventMask | motionEventMask);
    monitor->update(motionEventMask);
    monitor->stop();
    monitor->start();
    waitForThreadEnd(*monitor);
    EXPECT_EQ(taps.createCalls(), 0U);
    EXPECT_EQ(failures, 0);
}

TEST_F(BackgroundPointerMonitorTest, DestroyingARunningMonitorStopsAndJoinsItsThread) {
    auto monitor = makeMonitor(motionEventMask);
    monitor->start();
    // Makes sure that the thread is running with its tap installed; without this wait the monitor
    // might be destroyed before there was anything to stop.
    ASSERT_NE(taps.waitForTap(motionEventMask), nullptr);
    monitor.reset();
    // Checked without waiting, because the destructor returns after the thread has ended and
    // removed its tap.
    EXPECT_TRUE(taps.taps().empty());
    main.runUntilIdle();
    EXPECT_EQ(failures, 0);
}

} // namespace
} // namespace zelmar
