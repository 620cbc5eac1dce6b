/*
 * Drives GlobalPointerMonitor over both of its transports, with fake platform monitors, fake
 * passive taps, a manual executor and a manual clock standing in for the system. Fallback tests
 * push events with platform.send, and the handlers have run by the time it returns. Tap tests call
 * emit, which queues an event that reaches the handlers once main.runUntilIdle runs. Recording
 * handlers append to calls, and the tests compare its order with the statistics, the log lines and
 * the masks installed on the platform. A test has to call make before it touches monitor, which
 * starts out null.
 */
#include "palette/window/pointer/global_pointer_monitor.h"

#include "palette/window/pointer/pointer_event_masks.h"
#include "support/palette/window/fake_passive_pointer_taps.h"
#include "support/palette/window/fake_platform_pointer_monitors.h"

#include <gtest/gtest.h>

#include <thread>

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"

namespace zelmar {
namespace {

using platform::EventType;
using platform::InputEvent;
using Group = GlobalPointerMonitor::FallbackEventGroup;

using testing::FakePlatformMonitors;
using testing::inputEvent;

// Key and scroll events lie outside this mask. The fallback transport registers its two halves
// separately, so one subscription with this mask shows up in platform.masks() as two entries,
// buttons first and then motion.
constexpr std::uint64_t kPointerMask = buttonEventMask | motionEventMask;

// Tests call make themselves because the transport is its argument, and some have to change the
// platform or the taps before the monitor exists.
class GlobalPointerMonitorTest : public ::testing::Test {
protected:
    // Fallback transport unless taps are given.
    void make(PassivePointerTaps* taps = nullptr) {
        monitor = GlobalPointerMonitor::create(platform.environment(taps), main, clock);
    }

    Uuid subscribeRecording(std::uint64_t mask, std::optional<std::vector<Rect>> regions, std::string name) {
        // The name is captured by value because the handler outlives this call. An entry such as
        // a:mouseMoved shows who was called, and its place in calls shows when.
        return monitor->subscribe(mask, std::nullopt, std::move(regions), [this, name](GlobalPointerSample& sample) {
            calls.push_back(name + ":" + std::string(platform::eventTypeName(sample.event().type)));
        });
    }

    // Signposts are debug lines; the tests read the lines a user would see.
    LogCapture logs{LogLevel::info};
    // Members are destroyed in reverse order, so the executor, clock and platform that make hands
    // over have to stay declared above monitor to outlive it.
    ManualExecutor main;
    ManualClock clock;
    FakePlatformMonitors platform;
    std::shared_ptr<GlobalPointerMonitor> monitor;
    std::vector<std::string> calls;
};

TEST_F(GlobalPointerMonitorTest, ASubscriptionWithoutRegionsReceivesEveryEventOfItsMaskAndCountsAsInside) {
    make();
    const Uuid id = subscribeRecording(kPointerMask, std::nullopt, "a");
    platform.send(inputEvent(EventType::leftMouseDown));
    platform.send(inputEvent(EventType::mouseMoved));
    // A key press matches no bit of the mask, so it adds no entry and the callback count stays at
    // 2.
    platform.send(inputEvent(EventType::keyDown));
    EXPECT_EQ(calls, (std::vector<std::string>{"a:leftMouseDown", "a:mouseMoved"}));
    EXPECT_EQ(monitor->wasInside(id), true);
    EXPECT_EQ(monitor->statistics().callbacks, 2);
}

TEST_F(GlobalPointerMonitorTest, MotionOutsideTheRegionsIsDeliveredOnceUntilReentryOrReset) {
    make();
    const Uuid id = subscribeRecording(kPointerMask, std::vector<Rect>{Rect(0, 0, 100, 100)}, "a");
    // The fake pointer starts at (10, 10), inside the region, so this move is delivered as an
    // ordinary one.
    platform.send(inputEvent(EventType::mouseMoved));
    platform.pointer = {500, 500};
    // The first move at (500, 500) is delivered, which lets a consumer notice that the pointer
    // left. The second is rejected, while the button release after it gets through although it is
    // outside too.
    platform.send(inputEvent(EventType::mouseMoved));
    platform.send(inputEvent(EventType::mouseMoved));
    platform.send(inputEvent(EventType::leftMouseUp));
    EXPECT_EQ(monitor->wasInside(id), false);
    // Forgetting the pointer state makes the next outside move count as a first one again: it is
    // delivered, and the one after it becomes the second rejection.
    monitor->resetPointerState(id);
    platform.send(inputEvent(EventType::mouseMoved));
    platform.send(inputEvent(EventType::mouseMoved));
    // New regions clear the state as well. The pointer is outside both the old and the new region,
    // yet this last move is delivered and the rejections stay at 2.
    monitor->setInterestRegions(std::vector<Rect>{Rect(0, 0, 50, 50)}, id);
    platform.send(inputEvent(EventType::mouseMoved));
    EXPECT_EQ(calls, (std::vector<std::string>{"a:mouseMoved", "a:mouseMoved", "a:leftMouseUp", "a:mouseMoved",
                                               "a:mouseMoved"}));
    EXPECT_EQ(monitor->statistics().subscriptionsRejected, 2);
}

TEST_F(GlobalPointerMonitorTest, AHandlerThatUnsubscribesALaterOneStopsItsCallAndANewSubscriptionWaitsForTheNextEvent) {
    make();
    Uuid later;
    // The handler captures later by reference because that id is assigned only after this
    // subscription has been made.
    monitor->subscribe(kPointerMask, std::nullopt, std::nullopt, [&](GlobalPointerSample&) {
        calls.push_back("first");
        // The size is 1 only during the first event, so the unsubscribing and subscribing happen
        // once. On the second event calls already holds two entries when this is checked.
        if (calls.size() == 1) {
            monitor->unsubscribe(later);
            subscribeRecording(kPointerMask, std::nullopt, "new");
        }
    });
    later = subscribeRecording(kPointerMask, std::nullopt, "later");
    platform.send(inputEvent(EventType::leftMouseDown));
    platform.send(inputEvent(EventType::leftMouseUp));
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "first", "new:leftMouseUp"}));
}

TEST_F(GlobalPointerMonitorTest, FallbackMonitorsAreGroupedAndTheButtonsMonitorStaysWholeOnceMade) {
    make();
    const Uuid id = subscribeRecording(kPointerMask | platform::eventMask(EventType::scrollWheel), std::nullopt, "a");
    // The one subscription is split over three platform monitors, and the scroll bit lands in the
    // additional group because it belongs to neither buttons nor motion.
    EXPECT_EQ(monitor->fallbackRegistrationEvents(Group::buttons), buttonEventMask);
    EXPECT_EQ(monitor->fallbackRegistrationEvents(Group::motion), motionEventMask);
    EXPECT_EQ(monitor->fallbackRegistrationEvents(Group::additional), platform::eventMask(EventType::scrollWheel));

    // Narrowing the mask removes the scroll monitor but leaves the buttons monitor registered with
    // its full mask. monitoredEvents leaves those unrequested buttons out, so it can be narrower
    // than what is registered.
    monitor->setEvents(motionEventMask, id);
    EXPECT_EQ(monitor->fallbackRegistrationEvents(Group::buttons), buttonEventMask);
    EXPECT_FALSE(monitor->fallbackRegistrationEvents(Group::additional));
    EXPECT_EQ(monitor->monitoredEvents(), motionEventMask);
    // The buttons monitor sees a press nobody asked for; it is not delivered.
    platform.send(inputEvent(EventType::leftMouseDown));
    EXPECT_TRUE(calls.empty());

    // With the last subscription gone, the buttons monitor that was kept through the narrowing is
    // removed too.
    monitor->unsubscribe(id);
    EXPECT_TRUE(platform.monitors.empty());
    EXPECT_EQ(monitor->monitoredEvents(), 0U);
}

TEST_F(GlobalPointerMonitorTest, SubscriptionsThatGoUnderAHoldUpdateTheMonitoringOnceAsItEnds) {
    make();
    std::vector<Uuid> subscriptions;
    for (int number = 0; number < 20; ++number) {
        // Even numbers take buttons alone and odd ones take buttons and motion, so the combined
        // mask is kPointerMask for as long as any odd subscription remains.
        subscriptions.push_back(
            subscribeRecording(number % 2 == 0 ? buttonEventMask : kPointerMask, std::nullopt, std::to_string(number)));
    }
    const int before = monitor->updateCount();
    {
        // Holds nest, and the update waits for the last one to be released. Locals are destroyed
        // in reverse order, so nested goes first and the release of held at the closing brace
        // brings the single update.
        const std::shared_ptr<void> held = monitor->holdUpdates();
        const std::shared_ptr<void> nested = monitor->holdUpdates();
        for (const Uuid& subscription : subscriptions) {
            monitor->unsubscribe(subscription);
        }
        EXPECT_EQ(monitor->updateCount(), before);
        // No subscription is left here, yet the old mask is still reported, because it changes
        // with the update and not with the unsubscribing.
        EXPECT_EQ(monitor->monitoredEvents(), kPointerMask) << "held";
    }
    EXPECT_EQ(monitor->updateCount(), before + 1);
    EXPECT_EQ(monitor->monitoredEvents(), 0U);
    EXPECT_TRUE(platform.monitors.empty());

    { const std::shared_ptr<void> held = monitor->holdUpdates(); }
    EXPECT_EQ(monitor->updateCount(), before + 1) << "a hold that was asked nothing updates nothing";
}

TEST_F(GlobalPointerMonitorTest, ARefusedMonitorIsLoggedAndTriedAgainAtTheNextUpdate) {
    make();
    platform.refuseAdd = true;
    // A refusal by the platform does not undo the subscription: the id stays valid, and setEvents
    // uses it below.
    const Uuid id = subscribeRecording(motionEventMask, std::nullopt, "a");
    EXPECT_EQ(monitor->monitoredEvents(), 0U);
    // Mask 32 is 1 << 5, the bit of mouseMoved. The palette list is empty because
    // subscribeRecording passes no palette ID.
    EXPECT_EQ(logs.messages("windows"),
              std::vector<std::string>{
                  "Unable to monitor global pointer events with mask 32 for 1 consumers, palette IDs []"});
    platform.refuseAdd = false;
    // Changing the mask triggers the next update, which adds the buttons monitor and also retries
    // the motion monitor that was refused.
    monitor->setEvents(kPointerMask, id);
    EXPECT_EQ(monitor->monitoredEvents(), kPointerMask);
}

TEST_F(GlobalPointerMonitorTest, AMaskChangedInsideAHandlerReinstallsOnlyAfterTheDelivery) {
    make();
    Uuid id;
    std::vector<std::uint64_t> masksDuringHandler;
    id = monitor->subscribe(buttonEventMask, std::nullopt, std::nullopt, [&](GlobalPointerSample&) {
        monitor->setEvents(kPointerMask, id);
        // The masks are read after setEvents but still inside the handler, so a single entry here
        // shows that the motion monitor had not been added yet.
        masksDuringHandler = platform.masks();
    });
    platform.send(inputEvent(EventType::leftMouseDown));
    EXPECT_EQ(masksDuringHandler, std::vector<std::uint64_t>{buttonEventMask});
    EXPECT_EQ(platform.masks(), (std::vector<std::uint64_t>{buttonEventMask, motionEventMask}));
}

TEST_F(GlobalPointerMonitorTest, WhileAMenuTracksNothingIsMonitoredAndItsEndRestoresMonitoring) {
    make();
    subscribeRecording(kPointerMask, std::nullopt, "a");
    const auto menu = std::make_shared<platform::Menu>();
    monitor->menuDidBeginTracking(menu);
    EXPECT_TRUE(platform.monitors.empty());
    // Beginning the same menu twice warns and leaves the depth at 1, which is why a single end is
    // enough to restore monitoring below.
    monitor->menuDidBeginTracking(menu);
    ASSERT_EQ(platform.warnings.size(), 1U);
    // The menu's address differs from run to run, so the text is compared only on either side of
    // it.
    EXPECT_TRUE(platform.warnings[0].starts_with("Ignoring duplicate menu tracking begin for 0x"));
    EXPECT_TRUE(platform.warnings[0].ends_with(", depth 1, elapsed 0.0 seconds, palette IDs []"));

    // An end for a menu that did not begin must not lower the depth, or monitoring would resume
    // while the first menu is still open.
    monitor->menuDidEndTracking(std::make_shared<platform::Menu>());
    EXPECT_TRUE(platform.monitors.empty());
    monitor->menuDidEndTracking(menu);
    EXPECT_EQ(platform.masks(), (std::vector<std::uint64_t>{buttonEventMask, motionEventMask}));
    monitor->menuDidBeginTracking(nullptr);
    EXPECT_EQ(logs.messages("windows").back(),
              "Ignoring NSMenuDidBeginTrackingNotification with unexpected menu object type nil");
}

TEST_F(GlobalPointerMonitorTest, AnOverdueMenuTrackingStateIsResetAfterSixtySeconds) {
    make();
    const Uuid palette = Uuid::random();
    monitor->subscribe(kPointerMask, palette, std::nullopt, [](GlobalPointerSample&) {});
    // Two separate menu objects are not duplicates, so the depth reaches 2. Neither is ended,
    // which leaves the timeout as the only way out.
    monitor->menuDidBeginTracking(std::make_shared<platform::Menu>());
    monitor->menuDidBeginTracking(std::make_shared<platform::Menu>());
    // The limit is approached in two steps, 59 + 1 = 60 seconds, to show that the reset comes at
    // the limit and not before it.
    clock.advance(std::chrono::seconds(59), main);
    EXPECT_TRUE(monitor->isTrackingMenu());
    clock.advance(std::chrono::seconds(1), main);
    EXPECT_FALSE(monitor->isTrackingMenu());
    EXPECT_EQ(platform.monitors.size(), 2U);
    ASSERT_EQ(platform.warnings.size(), 2U);
    EXPECT_EQ(platform.warnings[1], "Resetting overdue menu tracking state and restoring global pointer monitoring, "
                                    "depth 2, elapsed 60.0 seconds, palette IDs [" +
                                        palette.uuidString() + "]");
}

TEST_F(GlobalPointerMonitorTest, ASampleAsksTheWindowServerOncePerPointAndOncePerOrder) {
    make();
    monitor->subscribe(kPointerMask, std::nullopt, std::nullopt, [](GlobalPointerSample& sample) {
        // The repeated (1, 1) is answered from the sample, so three questions cost two window
        // server calls. A failed order query is remembered as well: asked twice, it counts one
        // query and logs one line.
        sample.frontWindowNumber({1, 1});
        sample.frontWindowNumber({1, 1});
        sample.frontWindowNumber({2, 1});
        EXPECT_FALSE(sample.orderedWindowNumbers());
        EXPECT_FALSE(sample.orderedWindowNumbers());
    });
    platform.send(inputEvent(EventType::leftMouseDown));
    EXPECT_EQ(platform.windowNumberCalls, 2);
    EXPECT_EQ(monitor->statistics().frontWindowQueries, 2);
    EXPECT_EQ(monitor->statistics().windowOrderQueries, 1);
    EXPECT_EQ(logs.messages("windows"),
              std::vector<std::string>{
                  "Unable to inspect window order for shared pointer delivery at (10.000000, 10.000000)"});
}

class GlobalPointerMonitorBackgroundTest : public GlobalPointerMonitorTest {
protected:
    // The monitor's taps go with it, and they belong to `taps`.
    ~GlobalPointerMonitorBackgroundTest() override { monitor.reset(); }

    // The type is the raw event number, 1 for leftMouseDown and 2 for leftMouseUp. The time is in
    // nanoseconds, whereas resetPointerState takes seconds.
    BackgroundPointerEvent tapEvent(std::uint32_t type, Point location, std::uint64_t nanoseconds) {
        return BackgroundPointerEvent{type, location, 0, nanoseconds, 0, 1, 7};
    }

    // A member of the derived fixture is destroyed before those of its base, so without the reset
    // in the destructor the monitor would outlive these taps.
    testing::FakePassivePointerTaps taps;
};

TEST_F(GlobalPointerMonitorBackgroundTest, BackgroundEventsArriveAsSamplesWithTheBatchPointerInAppKitSpace) {
    make(&taps);
    std::vector<Point> locations;
    monitor->subscribe(kPointerMask, std::nullopt, std::nullopt,
                       [&](GlobalPointerSample& sample) { locations.push_back(sample.event().location); });
    EXPECT_TRUE(monitor->isBackgroundMonitoringActive());
    // Both events are queued before main runs, and each sample still carries the location of its
    // own event.
    ASSERT_TRUE(taps.emit(buttonEventMask, 1, tapEvent(1, {100, 100}, 1'000'000'000)));
    ASSERT_TRUE(taps.emit(buttonEventMask, 2, tapEvent(2, {100, 300}, 2'000'000'000)));
    main.runUntilIdle();
    // Tap space counts y down from the top and AppKit counts it up from the bottom. On this 800
    // point high screen, 800 - 100 = 700 and 800 - 300 = 500.
    EXPECT_EQ(locations, (std::vector<Point>{{100, 700}, {100, 500}}));
}

TEST_F(GlobalPointerMonitorBackgroundTest, AnEventAtOrBeforeTheHandledTimestampIsRejected) {
    make(&taps);
    const Uuid id = subscribeRecording(kPointerMask, std::nullopt, "a");
    monitor->resetPointerState(id, 2.0);
    // 2'000'000'000 nanoseconds equal the 2.0 seconds set above, so this press is rejected. The
    // release one nanosecond later passes.
    ASSERT_TRUE(taps.emit(buttonEventMask, 1, tapEvent(1, {1, 1}, 2'000'000'000)));
    ASSERT_TRUE(taps.emit(buttonEventMask, 2, tapEvent(2, {1, 1}, 2'000'000'001)));
    main.runUntilIdle();
    EXPECT_EQ(calls, std::vector<std::string>{"a:leftMouseUp"});
}

TEST_F(GlobalPointerMonitorBackgroundTest, AFailedBackgroundTransportFallsBackForTheRestOfTheRun) {
    taps.setFailures({.create = true});
    make(&taps);
    const Uuid palette = Uuid::random();
    monitor->subscribe(kPointerMask, palette, std::nullopt, [this](GlobalPointerSample&) { calls.push_back("a"); });
    // The failure arrives from outside the manual executor, so the loop keeps running main and
    // yielding until it is seen. The turn limit turns a missing failure into a failed assertion
    // instead of a hang.
    for (int turn = 0; turn < 10'000'000 && !monitor->backgroundMonitoringFailed(); ++turn) {
        main.runUntilIdle();
        std::this_thread::yield();
    }
    ASSERT_TRUE(monitor->backgroundMonitoringFailed());
    EXPECT_FALSE(monitor->isBackgroundMonitoringActive());
    EXPECT_EQ(platform.masks(), (std::vector<std::uint64_t>{buttonEventMask, motionEventMask}));
    const auto messages = logs.messages("windows");
    EXPECT_NE(
        std::find(messages.begin(), messages.end(),
                  "Falling back to AppKit global pointer monitoring for palette IDs [" + palette.uuidString() + "]"),
        messages.end());
    platform.send(inputEvent(EventType::leftMouseDown));
    EXPECT_EQ(calls.size(), 1U);

    // Creating taps would work again from here, but a change of screen parameters does not bring
    // the background transport back once it has failed.
    taps.setFailures({});
    monitor->screenParametersChanged();
    EXPECT_FALSE(monitor->isBackgroundMonitoringActive());
}

TEST_F(GlobalPointerMonitorBackgroundTest, RemovingAllMonitorsRetiresTheTransportAndDropsItsQueuedBatch) {
    make(&taps);
    const Uuid id = subscribeRecording(kPointerMask, std::nullopt, "a");
    ASSERT_TRUE(taps.emit(buttonEventMask, 1, tapEvent(1, {1, 1}, 1)));
    // Removing the last subscription retires the transport while its event is still queued. The
    // new subscription b must not receive that event either, though the retired statistics still
    // count it as observed.
    monitor->unsubscribe(id);
    subscribeRecording(kPointerMask, std::nullopt, "b");
    main.runUntilIdle();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(monitor->retiredBackgroundStatistics().observed, 1U);
}

TEST_F(GlobalPointerMonitorBackgroundTest, InterestRegionsReachTheTapsInTapSpaceAndNoScreenMeansHeightZero) {
    platform.screen.reset();
    make(&taps);
    subscribeRecording(kPointerMask, std::vector<Rect>{Rect(10, 20, 30, 40)}, "a");
    std::optional<std::vector<Rect>> regions;
    monitor->backgroundMailbox()->inspect(
        [&](const BackgroundPointerEventBuffer& buffer) { regions = buffer.interestRegions(); });
    // The flip uses the rectangle's far edge: with height 0, y becomes 0 - (20 + 40) = -60, while
    // x and the size stay as they are.
    EXPECT_EQ(regions, (std::vector<Rect>{Rect(10, -60, 30, 40)}));
}

} // namespace
} // namespace zelmar
