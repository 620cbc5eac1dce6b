/*
 * Drives a monitor that runs on its own thread with a run loop, and checks what it hands to the
 * window list, the event tap, the log and pending operations. Tests create it from the fixture's
 * options, then submit commands that receive the running monitor, since its state is changed from
 * inside commands. Results recorded by the fixture are read under its mutex, as the monitor thread
 * may write them. Window observations go in first and publishIfNeeded then decides what is
 * delivered. A stop rejects later commands, and join follows it where a test needs the thread
 * gone.
 */
#include "minimize/tracking/window_monitor_fixture.h"
#include "minimize/tracking/zelmar_vek_minimization_accessibility.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/system/permissions/world_permissions.h"
#include "platform/sim/windows/world_accessibility.h"
#include "platform/sim/windows/world_windows.h"
#include "support/sim/sim_world_fixture.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zelmar {
namespace {

using platform::AXElement;
using platform::Pid;

// Holds the monitor thread at a gate while three commands are queued, so the order seen cannot
// depend on how fast the thread starts.
TEST_F(WindowMonitorTest, CommandsSubmittedBeforeTheThreadRunsComeFirstInOrder) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    Monitor::Options made = options();
    std::vector<std::string> ran;
    bool onItsThread = true;
    // The thread waits here until release is fulfilled. A shared_future is captured because,
    // unlike a plain future, it can be copied along with the lambda.
    made.willRunThread = [released] { released.wait(); };
    monitor = Monitor::create(std::move(made));
    for (const char* name : {"first", "second", "third"}) {
        monitor->submit(
            [&ran, &onItsThread, name](Monitor& running) {
                // The flag is combined with its earlier value, so a single command on the wrong
                // run loop leaves it false for the final check.
                onItsThread = onItsThread && running.runLoop() && running.runLoop()->isCurrent();
                ran.emplace_back(name);
            },
            [] {});
    }
    release.set_value();
    // This command goes in after the gate opens and still lands behind the three queued ones. The
    // vector is then read without a lock, which relies on onMonitor returning only once the
    // command has run.
    EXPECT_TRUE(onMonitor([&](Monitor&) { ran.emplace_back("after"); }));
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "third", "after"}));
    EXPECT_TRUE(onItsThread);
}

// Stops the monitor while its thread is still held at the gate. The command submitted afterwards
// must take the rejected path exactly once, and no window list may be published.
TEST_F(WindowMonitorTest, AStopBeforeTheThreadRunsEndsItAndRejectsWhatFollows) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    Monitor::Options made = options();
    made.willRunThread = [released] { released.wait(); };
    monitor = Monitor::create(std::move(made));
    std::vector<std::string> outcomes;
    monitor->stop();
    monitor->stop();
    monitor->submit([&](Monitor&) { outcomes.emplace_back("performed"); }, [&] { outcomes.emplace_back("rejected"); });
    // The gate has to open before join, otherwise join would wait forever for a thread that is
    // itself waiting on the promise.
    release.set_value();
    monitor->join();
    EXPECT_EQ(outcomes, (std::vector<std::string>{"rejected"}));
    const std::lock_guard lock(*mutex);
    EXPECT_EQ(tapCalls->shutdown, 2);
    EXPECT_TRUE(published.empty());
}

// Covers both ends of a stop: an operation already pending is answered with false, and a command
// submitted after the thread has ended runs its rejection inside submit itself.
TEST_F(WindowMonitorTest, ACommandAfterTheStopIsRejectedAtOnceOnTheCallersThread) {
    monitor = Monitor::create(options());
    std::promise<bool> pendingOutcome;
    EXPECT_TRUE(onMonitor([&](Monitor& running) {
        running.setPendingOperation(window(7).snapshot.id,
                                    {true, false, [&](bool outcome) { pendingOutcome.set_value(outcome); }, {}});
    }));
    monitor->stop();
    // get blocks until the stop has settled the operation, so the test needs no sleep. A second
    // answer would make set_value throw, as a promise takes one value.
    EXPECT_FALSE(pendingOutcome.get_future().get());

    monitor->join();
    std::thread::id rejectedOn;
    monitor->submit([](Monitor&) {}, [&] { rejectedOn = std::this_thread::get_id(); });
    // The id is read straight after submit with no synchronization, which is valid only because
    // the rejection has already run on this thread.
    EXPECT_EQ(rejectedOn, std::this_thread::get_id());
}

// Each round sends three reports, two alike and one with another message, and expects one log line
// carrying the first message. So the first failure silences different ones too, not just repeats
// of itself.
TEST_F(WindowMonitorTest, ACapabilityFailureIsReportedOnce) {
    for (const bool withCapabilityFailed : {true, false}) {
        SCOPED_TRACE(withCapabilityFailed);
        monitor = Monitor::create(options(withCapabilityFailed));
        // The capture lives for one round, so the expected single line belongs to the current
        // monitor alone.
        const LogCapture capture;
        EXPECT_TRUE(onMonitor([](Monitor& running) {
            running.reportCapabilityFailure(Monitor::accessibilityLost);
            running.reportCapabilityFailure(Monitor::accessibilityLost);
            running.reportCapabilityFailure(Monitor::identityAPIMissing);
        }));
        EXPECT_EQ(capture.messages("windows"),
                  (std::vector<std::string>{"Minimized-window Accessibility: Accessibility access is no longer "
                                            "available."}));
        monitor->stop();
        monitor->join();
        monitor.reset();
    }
    const std::lock_guard lock(*mutex);
    // These are totals over both rounds. One failure reaches the capability list and one the
    // interception count, while interception is stopped twice for the two monitors.
    EXPECT_EQ(capabilityFailures, (std::vector<std::string>{std::string(Monitor::accessibilityLost)}));
    EXPECT_EQ(interceptionFailures, 1);
    EXPECT_EQ(tapCalls->stopIntercepting, 2);
}

// Four publishIfNeeded calls give two window lists and three target lists. The first sends both
// lists empty, the second nothing, the third window 7 to both, and the fourth only the renewed
// button to the tap.
TEST_F(WindowMonitorTest, TheFirstPublicationDeliversAListAndLaterOnesOnlyChanges) {
    monitor = Monitor::create(options());
    const Monitor::WindowObservation shown = window(7);
    EXPECT_TRUE(onMonitor([](Monitor& running) {
        running.publishIfNeeded();
        running.publishIfNeeded();
    }));
    EXPECT_TRUE(onMonitor([&](Monitor& running) {
        running.setWindowObservation(shown, shown.snapshot.id);
        running.publishIfNeeded();
        // A new minimize button element is news to the tap alone.
        Monitor::WindowObservation renewed = shown;
        renewed.button = AXElement{browser(), 9001};
        running.setWindowObservation(renewed, shown.snapshot.id);
        running.publishIfNeeded();
    }));
    const std::lock_guard lock(*mutex);
    ASSERT_EQ(published.size(), 2U);
    EXPECT_TRUE(published[0].empty());
    EXPECT_EQ(published[1], (std::vector<ZelmarVekMinimizationWindowSnapshot>{shown.snapshot}));
    ASSERT_EQ(tapCalls->targets.size(), 3U);
    ASSERT_EQ(tapCalls->targets[2].size(), 1U);
    EXPECT_EQ(tapCalls->targets[2][0].button, (AXElement{browser(), 9001}));
}

// Compares two windows that differ in their number and in hasAssignedSpace. Window 7 is explicitly
// on no space and is left out, while window 8 keeps the fixture's value and appears in the single
// list.
TEST_F(WindowMonitorTest, AMinimizedWindowOnNoSpaceIsNeitherTargetNorSnapshot) {
    monitor = Monitor::create(options());
    Monitor::WindowObservation nowhere = window(7, true);
    nowhere.hasAssignedSpace = false;
    Monitor::WindowObservation unknown = window(8, true);
    EXPECT_TRUE(onMonitor([&](Monitor& running) {
        running.setWindowObservation(nowhere, nowhere.snapshot.id);
        running.setWindowObservation(unknown, unknown.snapshot.id);
        running.publishIfNeeded();
    }));
    const std::lock_guard lock(*mutex);
    ASSERT_EQ(published.size(), 1U);
    EXPECT_EQ(published[0], (std::vector<ZelmarVekMinimizationWindowSnapshot>{unknown.snapshot}));
}

// While an application update is in progress, publishIfNeeded holds back even the first list. When
// the update ends, one list arrives that already contains window 7, with no empty list before it.
TEST_F(WindowMonitorTest, PublicationWaitsForTheEndOfAnApplicationUpdate) {
    monitor = Monitor::create(options());
    const Monitor::WindowObservation shown = window(7);
    EXPECT_TRUE(onMonitor([&](Monitor& running) {
        running.setUpdatingApplications(true);
        running.setWindowObservation(shown, shown.snapshot.id);
        running.publishIfNeeded();
    }));
    {
        // The lock is confined to this block so that it is free again before the next command
        // publishes, because published is shared with the monitor thread under the same mutex.
        const std::lock_guard lock(*mutex);
        EXPECT_TRUE(published.empty());
    }
    EXPECT_TRUE(onMonitor([](Monitor& running) {
        running.setUpdatingApplications(false);
        running.publishIfNeeded();
    }));
    const std::lock_guard lock(*mutex);
    EXPECT_EQ(published, (std::vector<std::vector<ZelmarVekMinimizationWindowSnapshot>>{{shown.snapshot}}));
}

// Gives one application an observer, an open diagnostics problem, a window and a pending
// operation, then removes it in the same command. Each of these must be wound up by that one
// removal.
TEST_F(WindowMonitorTest, RemovingAnApplicationEndsItsWindowsOperationsAndNotifications) {
    monitor = Monitor::create(options());
    const LogCapture capture;
    const platform::WindowNumber number = world->windows().open(browser(), {});
    // The observer's handler runs from the monitor's run loop while the test thread reads the
    // result, so heard has a mutex of its own.
    std::mutex heardMutex;
    std::vector<std::string> heard;
    const AXElement application = host.accessibility->applicationElement(browser());
    std::promise<bool> outcome;
    const Monitor::WindowObservation shown = window(number);
    EXPECT_TRUE(onMonitor([&](Monitor& running) {
        auto created = running.accessibility().createObserver(browser(), [&](const AXElement&, std::string_view name) {
            const std::lock_guard lock(heardMutex);
            heard.emplace_back(name);
        });
        ASSERT_TRUE(created.observer);
        running.accessibility().addNotification(created.observer, application, platform::kAXTitleChangedNotification);
        running.accessibility().addToRunLoop(created.observer, running.runLoop());
        const Uuid generation = Uuid::random();
        running.setApplicationObservation(browser(), {shown.snapshot.application,
                                                      generation,
                                                      running.makeDiagnostics(shown.snapshot.application, generation),
                                                      application,
                                                      created.observer,
                                                      {},
                                                      {}});
        // Opens a problem so that the removal has something to close. It accounts for the first of
        // the two captured lines, and the ending accounts for the second.
        running.applications().at(browser()).diagnostics->record(
            ZelmarVekMinimizationDiagnostics::Scope::of(ZelmarVekMinimizationDiagnostics::Scope::Kind::membership),
            ZelmarVekMinimizationDiagnostics::Failure{{}, LogLevel::error, "reading AXWindows"}, {});
        running.setWindowObservation(shown, shown.snapshot.id);
        running.setPendingOperation(shown.snapshot.id, {true, false, [&](bool done) { outcome.set_value(done); }, {}});
        // Publishing before the removal puts the window in the first list, so the empty second
        // list shows it being withdrawn.
        running.publishIfNeeded();
        running.removeApplication(browser(), ZelmarVekMinimizationDiagnostics::EndReason::processRemoved);
        running.publishIfNeeded();
        EXPECT_TRUE(running.applications().empty());
        EXPECT_TRUE(running.windows().empty());
        EXPECT_FALSE(running.hasPendingOperation(shown.snapshot.id));
    }));
    EXPECT_FALSE(outcome.get_future().get());
    // The open problem is closed with what the monitor still held for the application.
    const std::vector<std::string> lines = capture.messages("windows");
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_TRUE(lines[1].starts_with("Minimized-window Accessibility: ended, reason=processRemoved, scope=window "
                                     "membership"))
        << lines[1];
    // The application's five notifications were never registered.
    EXPECT_NE(lines[1].find("retainedWindows=1, retainedOperations=1, pendingSubscriptions=5"), std::string::npos)
        << lines[1];
    // The title change would trigger the subscription made above if it were still alive. Running
    // the executor and then an empty command gives a late notification the chance to arrive before
    // heard is checked.
    world->windows().setTitle(number, "Heard by nobody");
    executor.runUntilIdle();
    EXPECT_TRUE(onMonitor([](Monitor&) {}));
    {
        const std::lock_guard lock(heardMutex);
        EXPECT_TRUE(heard.empty());
    }
    const std::lock_guard lock(*mutex);
    ASSERT_EQ(published.size(), 2U);
    EXPECT_TRUE(published[1].empty());
}

// Access is withdrawn so that each timeout call fails with error -25211. Three calls leave two
// lines: the first, passed false, returns its error silently, the restore logs 0.05 s, and the
// last, passed true, logs 0.5 s.
TEST_F(WindowMonitorTest, ACommandsTimeOutFailuresAreLoggedAndAnUnloggedRaiseStillLogsItsReturn) {
    monitor = Monitor::create(options());
    world->permissions().setGranted(platform::sim::Permission::accessibility, false);
    const LogCapture capture;
    const AXElement application = host.accessibility->applicationElement(browser());
    EXPECT_TRUE(onMonitor([&](Monitor& running) {
        EXPECT_EQ(running.applyMessagingTimeout(application, false, 0.5F), platform::kAXErrorAPIDisabled);
        EXPECT_EQ(running.restoreObservationTimeout(application), platform::kAXErrorAPIDisabled);
        EXPECT_EQ(running.applyMessagingTimeout(application, true, 0.5F), platform::kAXErrorAPIDisabled);
    }));
    EXPECT_EQ(capture.messages("windows"),
              (std::vector<std::string>{
                  "Minimized-window Accessibility: Setting AX messaging timeout to 0.05 s failed, error -25211",
                  "Minimized-window Accessibility: Setting AX messaging timeout to 0.5 s failed, error -25211"}));
}

} // namespace
} // namespace zelmar
