/*
 * Drives the minimized-windows engine through snapshots, gestures, restores and stops, with
 * doubles in place of the system. The fixture starts monitoring before each test; a test then
 * feeds snapshots, sends a request and reads back operations, descriptors and the commands that
 * reached the tracking double. Work queued on the manual executor runs only when a test drains it,
 * so the state between two steps can be checked. Restores can also be held open, which lets a test
 * act while one is unfinished.
 */
#include "minimize/engine/zelmar_vek_minimized_windows.h"

#include "support/minimize/minimization_port_doubles.h"

#include "minimize/interception/zelmar_vek_minimization_keyboard_layout.h"
#include "platform/system/distributed_notifications.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zelmar {
namespace {

using namespace std::chrono_literals;

// Both permissions granted, always.
class GrantedPermissions final : public platform::Permissions {
public:
    bool isAccessibilityTrusted() const override { return true; }
    bool preflightScreenCapture() const override { return true; }
    bool preflightListenEvent() const override { return true; }
    bool requestAccessibility() override { return true; }
    bool requestScreenCapture() override { return true; }
    bool requestListenEvent() override { return true; }
    // 0 is noErr, so automation counts as permitted too.
    OSStatus determinePermissionToAutomate(std::string_view, bool) override { return 0; }
    bool openPane(platform::PrivacyPane) override { return true; }
};

// A notification center that never notifies: the keyboard monitor observes it and hears nothing.
class SilentNotifications final : public platform::DistributedNotifications {
public:
    // The callback is dropped and an empty connection returned, so no layout read in these tests
    // is caused by a notification.
    Connection observe(platform::NotificationCenterKind, std::string, std::function<void()>) override { return {}; }
    void post(std::string_view) override {}
    void post(platform::NotificationCenterKind, std::string_view) override {}
    void postDarwin(std::string_view, std::uint64_t) override {}
    std::uint64_t darwinState(std::string_view) const override { return 0; }
};

// Window tracking as the engine sees it: it records the commands and answers each at once.
struct FakeTracking {
    // Minimizes and restores share one list in order of arrival; the flag tells them apart.
    struct Command {
        bool minimized;
        ZelmarVekMinimizedWindowID window;
    };
    std::vector<Command> commands;
    std::vector<ZelmarVekMinimizedWindows::Interception> interceptions;
    // Restores wait for `answerRestores`.
    bool holdsRestores = false;
    std::vector<std::function<void(bool)>> heldRestores;

    // The list is moved out before the first completion runs. A completion that leads to another
    // restore may append to heldRestores, which would otherwise break the loop; such a restore
    // waits for the next call.
    void answerRestores() {
        for (std::function<void(bool)>& completion : std::exchange(heldRestores, {})) {
            completion(true);
        }
    }

    // The answers capture this and the result points to a member, so the FakeTracking must stay in
    // place for as long as the port is used.
    MinimizationTracking* access() {
        TrackingDouble::Answers& tracking = port.on;
        // The command is recorded before it is answered, so a held restore already shows up in
        // restores(). Only restores can be held; a minimize succeeds at once even while
        // holdsRestores is set.
        tracking.setMinimized = [this](bool minimized, const ZelmarVekMinimizedWindowID& window, bool,
                                       std::function<void(bool)> completion) {
            commands.push_back({minimized, window});
            if (!minimized && holdsRestores) {
                heldRestores.push_back(std::move(completion));
                return;
            }
            completion(true);
        };
        tracking.focusWindow = [](const ZelmarVekMinimizedWindowID&, std::function<void(bool)> completion) {
            completion(true);
        };
        tracking.configureInterception = [this](const ZelmarVekMinimizedWindows::Interception& interception) {
            interceptions.push_back(interception);
        };
        return &port;
    }

    TrackingDouble port;
};

class MinimizedWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZelmarVekMinimizedWindows::Environment environment{executor, clock};
        environment.system = system;
        environment.capture.permissions = &permissions;
        environment.tracking = tracking.access();
        // The second argument runs each change immediately instead of queueing it. The layout
        // reader records the type exactly as asked, so a read without a type stays distinguishable
        // although it is answered with type 40.
        environment.keyboardMonitor = ZelmarVekMinimizationKeyboardMonitor::create(
            notifications, [](std::function<void()> change) { change(); },
            [this](std::optional<std::uint32_t> keyboardType) {
                layoutReads.push_back(keyboardType);
                return ZelmarVekMinimizationKeyboardLayout{keyboardType.value_or(40), {46}};
            });
        // One 1440 by 900 display that is also the main one: the frame window() gives, 400 by 300
        // at (100, 100), lies wholly on it.
        system->on.attachedDisplays = [] {
            return std::vector<ZelmarVekMinimizedWindowGeometry::Display>{{1, Rect(0, 0, 1440, 900)}};
        };
        system->on.mainDisplayID = [] { return 1U; };
        engine = ZelmarVekMinimizedWindows::create(std::move(environment));
        engine->start(true, true, ZelmarVekMinimizationCompatibility::Policy::all(), {}, "test");
    }

    // Each call draws a new random generation, so two calls with the same numbers give two
    // different window IDs. To report a change of one window, alter the snapshot already made and
    // send it again.
    static ZelmarVekMinimizationWindowSnapshot window(platform::Pid pid, std::uint32_t number, bool canMinimize = true,
                                                      bool isMinimized = false) {
        ZelmarVekMinimizationWindowSnapshot snapshot;
        snapshot.id = {pid, std::nullopt, number, Uuid::random()};
        snapshot.application = {pid, std::nullopt, "Notes", std::nullopt, "com.example.Notes"};
        snapshot.title = "Window " + std::to_string(number);
        snapshot.frame = Rect(100, 100, 400, 300);
        snapshot.canMinimize = canMinimize;
        snapshot.isMinimized = isMinimized;
        return snapshot;
    }

    static ZelmarVekMinimizationRequest request(const ZelmarVekMinimizationWindowSnapshot& snapshot,
                                                std::uint64_t modifiers = 0) {
        return {snapshot.id, platform::ModifierFlags{modifiers}, std::nullopt};
    }

    // Keeps the order of descriptors(), so a test can check the order of the records as well as
    // which windows are animating.
    std::vector<std::uint32_t> windowsInFlight() const {
        std::vector<std::uint32_t> numbers;
        for (const ZelmarVekMinimizedWindowDescriptor& descriptor : engine->descriptors()) {
            if (descriptor.isAnimating) {
                numbers.push_back(descriptor.id.windowID);
            }
        }
        return numbers;
    }

    // Window numbers of the minimize commands in the order sent. Clearing tracking.commands first
    // limits the answer to what follows.
    std::vector<std::uint32_t> nativeMinimizes() const {
        std::vector<std::uint32_t> numbers;
        for (const FakeTracking::Command& command : tracking.commands) {
            if (command.minimized) {
                numbers.push_back(command.window.windowID);
            }
        }
        return numbers;
    }

    // Answers restores a test left held and drains what that queues while the engine and its
    // doubles still exist.
    void TearDown() override {
        tracking.answerRestores();
        executor.runUntilIdle();
    }

    std::vector<std::uint32_t> restores() const {
        std::vector<std::uint32_t> numbers;
        for (const FakeTracking::Command& command : tracking.commands) {
            if (!command.minimized) {
                numbers.push_back(command.window.windowID);
            }
        }
        return numbers;
    }

    ManualExecutor executor;
    ManualClock clock;
    GrantedPermissions permissions;
    SilentNotifications notifications;
    // The keyboard types the keyboard monitor read layouts for (none: the system's current one).
    std::vector<std::optional<std::uint32_t>> layoutReads;
    FakeTracking tracking;
    std::shared_ptr<SystemDouble> system = std::make_shared<SystemDouble>();
    // Declared last so that the fixture lets go of it first: members are destroyed in reverse
    // order, and the environment holds plain pointers to permissions and to the tracking port.
    std::shared_ptr<ZelmarVekMinimizedWindows> engine;
};

// The request names window 12 and the snapshots list it first, yet 7 comes before 12. Window 9
// stays out because it can't be minimized, window 3 because it belongs to process 41. The shared
// token makes the two windows one batch.
TEST_F(MinimizedWindowsTest, WithOptionEveryMinimizableWindowOfTheProcessGoesInWindowNumberOrder) {
    const auto first = window(40, 12);
    const auto second = window(40, 7);
    const auto fixed = window(40, 9, false);
    const auto other = window(41, 3);
    engine->receiveSnapshots({first, second, fixed, other});
    engine->receiveRequest(request(first, platform::ModifierFlags::option));
    EXPECT_EQ(windowsInFlight(), (std::vector<std::uint32_t>{7, 12})) << "records are made in window-number order";
    const ZelmarVekMinimizationOperation* one = engine->operation(first.id);
    const ZelmarVekMinimizationOperation* two = engine->operation(second.id);
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->token, two->token);
    EXPECT_FALSE(engine->operation(fixed.id));
    EXPECT_FALSE(engine->operation(other.id));
}

// A window without a snapshot is still minimized, by a native command, so the gesture isn't lost.
// One that can't be minimized, or already is, gets no command at all.
TEST_F(MinimizedWindowsTest, RequestsTheEngineCannotTakeStillMinimizeTheWindowUnlessItMayBeLeftAlone) {
    const auto shown = window(40, 1);
    const auto unknown = window(40, 2);
    const auto fixed = window(40, 3, false);
    const auto already = window(40, 4, true, true);
    engine->receiveSnapshots({shown, fixed, already});
    struct Case {
        const char* name;
        ZelmarVekMinimizationWindowSnapshot snapshot;
        std::vector<std::uint32_t> native;
    };
    const std::vector<Case> cases = {
        {"no snapshot yet", unknown, {2}},
        {"cannot be minimized", fixed, {}},
        {"already minimized", already, {}},
    };
    for (const Case& test : cases) {
        // Each row counts only its own commands.
        tracking.commands.clear();
        engine->receiveRequest(request(test.snapshot));
        executor.runUntilIdle();
        EXPECT_EQ(nativeMinimizes(), test.native) << test.name;
    }

    engine->receiveRequest(request(shown));
    // Drops whatever the first request sent. The executor isn't drained in between, so the second
    // request meets the operation while it is still open.
    tracking.commands.clear();
    engine->receiveRequest(request(shown));
    EXPECT_TRUE(nativeMinimizes().empty()) << "already in flight";
}

// Here the snapshot and the operation disagree: the window is reported as shown while its restore
// still awaits an answer. The gesture must neither be swallowed by the open operation nor start a
// second one, so it falls back to the native command and the log gives the reason.
TEST_F(MinimizedWindowsTest, AGestureOnAWindowBackFromARestoreStillOpenMinimizesItNatively) {
    auto a = window(40, 1, true, true);
    engine->receiveSnapshots({a});
    tracking.holdsRestores = true;
    ASSERT_TRUE(engine->restoreWindows({a.id}, a.id, {}));
    executor.runUntilIdle();
    ASSERT_EQ(restores(), (std::vector<std::uint32_t>{1}));
    // The window is back on screen before the restore's completion has come.
    a.isMinimized = false;
    engine->receiveSnapshots({a});
    // Guards the premise: the new snapshot must not have closed the restore.
    ASSERT_TRUE(engine->operation(a.id));
    const LogCapture log;
    engine->receiveRequest(request(a));
    executor.runUntilIdle();
    EXPECT_EQ(nativeMinimizes(), (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(log.messages("windows"),
              std::vector<std::string>{"Minimization request for window 1 not taken into a palette (its restore is "
                                       "still open), using native minimization"});
}

TEST_F(MinimizedWindowsTest, AGestureThatArrivesAfterMonitoringStoppedMinimizesNatively) {
    const auto shown = window(40, 1);
    engine->receiveSnapshots({shown});
    // Snapshots were received before the stop, so the window is known and only the ended
    // monitoring stands in the way. The executor is not drained afterwards, hence the native
    // command has to be sent within receiveRequest itself.
    engine->stop("test");
    const LogCapture log;
    engine->receiveRequest(request(shown));
    EXPECT_EQ(nativeMinimizes(), (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(log.messages("windows"),
              std::vector<std::string>{"Minimization request for window 1 not taken into a palette (monitoring is "
                                       "off), using native minimization"});
}

// A failure or a keyboard-type request of a monitoring period that has ended, however late it
// comes, changes nothing; one of the current period switches interception off and is reported.
TEST_F(MinimizedWindowsTest, FailuresAndLayoutRequestsOfAnEndedMonitoringPeriodAreRefused) {
    std::vector<std::string> failures;
    const Connection reported =
        engine->interceptionFailed().connect([&](const std::string& message) { failures.push_back(message); });
    // Taken before the stop, this number stands for the ended period. The restart has to yield a
    // different one, or late callbacks couldn't be told from current ones.
    const std::uint64_t ended = engine->epoch();
    engine->stop("test");
    engine->start(true, true, ZelmarVekMinimizationCompatibility::Policy::all(), {}, "test");
    ASSERT_NE(engine->epoch(), ended);
    // Forgets the reads made during setup and restart, so that anything recorded below comes from
    // the requests.
    layoutReads.clear();

    engine->receiveKeyboardTypeRequest(44, ended);
    engine->receiveInterceptionFailure(std::nullopt, ended);
    EXPECT_TRUE(engine->interceptsEvents());
    EXPECT_TRUE(failures.empty());
    EXPECT_TRUE(layoutReads.empty());

    engine->receiveKeyboardTypeRequest(44, engine->epoch());
    EXPECT_EQ(layoutReads, (std::vector<std::optional<std::uint32_t>>{44}));
    // Comes last because it switches interception off. With no message passed, the listener
    // receives the engine's own text about the event tap.
    engine->receiveInterceptionFailure(std::nullopt, engine->epoch());
    EXPECT_FALSE(engine->interceptsEvents());
    EXPECT_EQ(failures, std::vector<std::string>{"The active minimization event tap could not be created."});
}

// Sequences start at 1 and follow the order of the snapshots: window 5 precedes window 2, unlike
// the option gesture, which sorts by number.
TEST_F(MinimizedWindowsTest, DescriptorsFollowRecordCreationAndAnUnminimizedWindowWithoutOperationIsForgotten) {
    auto first = window(40, 5, true, true);
    auto second = window(40, 2, true, true);
    engine->receiveSnapshots({first, second});
    ASSERT_EQ(engine->descriptors().size(), 2U);
    EXPECT_EQ(engine->descriptors()[0].sequence, 1U);
    EXPECT_EQ(engine->descriptors()[0].id, first.id);
    EXPECT_EQ(engine->descriptors()[1].id, second.id);
    first.isMinimized = false;
    engine->receiveSnapshots({first, second});
    ASSERT_EQ(engine->descriptors().size(), 1U);
    EXPECT_EQ(engine->descriptors()[0].id, second.id);
    // An empty list means that no window is left, so even the record of a window last seen
    // minimized goes.
    engine->receiveSnapshots({});
    EXPECT_TRUE(engine->descriptors().empty());
}

// Window a is passed twice, but only one restore is sent for it: the commands end as 1, 2.
TEST_F(MinimizedWindowsTest, ARestoreTakesEachRestorableWindowOnceUnderOneToken) {
    const auto a = window(40, 1, true, true);
    const auto b = window(40, 2, true, true);
    engine->receiveSnapshots({a, b});
    tracking.holdsRestores = true;
    const std::optional<TaskHandle<void>> task = engine->restoreWindows({a.id, b.id, a.id}, a.id, {});
    ASSERT_TRUE(task);
    const ZelmarVekMinimizationOperation* first = engine->operation(a.id);
    const ZelmarVekMinimizationOperation* second = engine->operation(b.id);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->token, second->token);
    EXPECT_EQ(first->phase, ZelmarVekMinimizationOperation::Phase::restoring);
    // Two rounds of draining and answering cover restores sent together as well as one sent only
    // after the other was answered. Answering with nothing held does nothing.
    executor.runUntilIdle();
    tracking.answerRestores();
    executor.runUntilIdle();
    executor.runUntilIdle();
    tracking.answerRestores();
    executor.runUntilIdle();
    EXPECT_EQ(restores(), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_TRUE(task->isFinished());
}

// The second call still returns a task, since its caller needs to know when the window is back.
// That task may finish only after the running restore is answered, and just one restore command is
// sent for both.
TEST_F(MinimizedWindowsTest, ARestoreOfAWindowWhoseRestoreRunsWaitsForItWithoutRestoringItAgain) {
    const auto a = window(40, 1, true, true);
    engine->receiveSnapshots({a});
    tracking.holdsRestores = true;
    const std::optional<TaskHandle<void>> running = engine->restoreWindows({a.id}, a.id, {});
    executor.runUntilIdle();
    // The token is copied out rather than kept behind the operation pointer, so the later
    // comparison has the value from before the second call.
    const Uuid token = engine->operation(a.id)->token;
    const std::optional<TaskHandle<void>> again = engine->restoreWindows({a.id}, a.id, {});
    ASSERT_TRUE(running && again) << "the second batch answers a task that waits for the first";
    EXPECT_EQ(engine->operation(a.id)->token, token) << "nothing new is registered for the window";
    executor.runUntilIdle();
    EXPECT_FALSE(again->isFinished());
    tracking.answerRestores();
    executor.runUntilIdle();
    EXPECT_TRUE(running->isFinished());
    EXPECT_TRUE(again->isFinished());
    EXPECT_EQ(restores(), (std::vector<std::uint32_t>{1}));
}

// An empty answer tells the caller that there is no task to wait for. The primary window has to be
// one of the windows listed, and a window whose minimize is in flight can't be restored yet.
TEST_F(MinimizedWindowsTest, RestoreRequestsWithNothingToDoAnswerNone) {
    const auto minimized = window(40, 1, true, true);
    const auto minimizing = window(40, 2);
    engine->receiveSnapshots({minimized, minimizing});
    engine->receiveRequest(request(minimizing));
    EXPECT_FALSE(engine->restoreWindows({minimizing.id}, minimizing.id, {})) << "its minimize is in flight";
    EXPECT_FALSE(engine->restoreWindows({minimized.id}, minimizing.id, {})) << "the primary window is not among them";
    EXPECT_FALSE(engine->restoreAllWindows(-1, std::nullopt, {})) << "the process has ended";
    // From here on the minimized window, valid until now, is refused only because monitoring
    // ended.
    engine->stop("test");
    EXPECT_FALSE(engine->restoreWindows({minimized.id}, minimized.id, {})) << "monitoring is off";
    EXPECT_FALSE(engine->restoreAllWindows(40, std::nullopt, {}));
}

// Both windows carry process number 40, but window 2 has a launch date an hour earlier, as when a
// number is reused. Matching the number alone would restore it as well. Restores aren't held here,
// so one drain finishes the task.
TEST_F(MinimizedWindowsTest, RestoringAllWindowsOfAnApplicationTakesOnlyThoseOfItsLaunch) {
    const std::chrono::system_clock::time_point launched{std::chrono::seconds(1000)};
    auto ours = window(40, 1, true, true);
    ours.id.processLaunchDate = launched;
    auto earlier = window(40, 2, true, true);
    earlier.id.processLaunchDate = launched - std::chrono::hours(1);
    engine->receiveSnapshots({ours, earlier});
    const std::optional<TaskHandle<void>> task = engine->restoreAllWindows(40, launched, {});
    ASSERT_TRUE(task);
    executor.runUntilIdle();
    EXPECT_EQ(restores(), (std::vector<std::uint32_t>{1}));
    EXPECT_TRUE(task->isFinished());
}

} // namespace
} // namespace zelmar
