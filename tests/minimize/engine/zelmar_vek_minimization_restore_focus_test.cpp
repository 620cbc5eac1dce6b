/*
 * Restores windows through the minimized-windows engine in a simulated world and records which
 * windows it focuses and which processes it activates afterwards. The doubles complete minimize
 * and focus requests before they return, so a case is decided once the executor has run idle. Each
 * test feeds in a snapshot of a minimized window, restores that window as the primary one and
 * compares the two recorded lists. What the doubles answer depends on members that they read when
 * called, so a test can change an answer after the engine has been created.
 */
#include "minimize/engine/zelmar_vek_minimized_windows.h"

#include "support/minimize/minimization_port_doubles.h"
#include "support/sim/sim_world_fixture.h"

#include "platform/sim/apps/world_apps.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmar {
namespace {

using namespace std::chrono_literals;

// After a restore the primary window is focused and its application brought forward, but only
// while the process that owns it is still the launch the window came from.
class RestoreFocusTest : public platform::sim::SimWorldTest {
protected:
    void SetUp() override {
        // The base fixture goes first, since the browser and the engine's environment below are
        // taken from its world and host.
        platform::sim::SimWorldTest::SetUp();
        if (!world->apps().process("com.example.Browser")) {
            // A failed assertion leaves SetUp here, so the next statement never dereferences a
            // process that is not there.
            ASSERT_TRUE(world->apps().launch("com.example.Browser"));
        }
        browser = world->apps().process("com.example.Browser")->processIdentifier;

        ZelmarVekMinimizedWindows::Environment environment{executor, clock};
        environment.tracking = &tracking;
        environment.system = system;
        environment.capture.permissions = host.permissions.get();
        // Answers minimize and restore requests alike, with the value restoreConfirms has at the
        // time of the call.
        tracking.on.setMinimized = [this](bool, const ZelmarVekMinimizedWindowID&, bool,
                                          std::function<void(bool)> completion) { completion(restoreConfirms); };
        tracking.on.focusWindow = [this](const ZelmarVekMinimizedWindowID& window,
                                         std::function<void(bool)> completion) {
            // The request is recorded before the hook runs, so a focus counts as asked for even
            // when the window changes during it.
            focused.push_back(window.windowID);
            // The hook runs before the completion, which lets a test change the engine's state
            // between a focus request and its answer.
            if (whileFocusing) {
                whileFocusing();
            }
            completion(true);
        };
        system->on.attachedDisplays = [] {
            return std::vector<ZelmarVekMinimizedWindowGeometry::Display>{{1, Rect(0, 0, 1440, 900)}};
        };
        system->on.mainDisplayID = [] { return 1U; };
        environment.runningApplications = host.runningApplications.get();
        system->on.activateApplication = [this](platform::Pid pid) {
            activated.push_back(pid);
            return activationSucceeds;
        };
        engine = ZelmarVekMinimizedWindows::create(std::move(environment));
        engine->start(true, true, ZelmarVekMinimizationCompatibility::Policy::all(), {}, "test");
    }

    void TearDown() override {
        // The environment holds raw pointers to the host's services, so the engine is let go
        // before the base fixture takes them down. Draining the executor next lets queued work
        // finish while the world still exists.
        engine.reset();
        executor.runUntilIdle();
        platform::sim::SimWorldTest::TearDown();
    }

    ZelmarVekMinimizationWindowSnapshot minimizedWindow(platform::Pid pid,
                                                        std::optional<std::chrono::system_clock::time_point> launch) {
        ZelmarVekMinimizationWindowSnapshot snapshot;
        // The number 7 is what the tests expect in the focused list. The fresh Uuid gives each
        // snapshot its own identity, so one case does not meet the record of another.
        snapshot.id = {pid, launch, 7, Uuid::random()};
        snapshot.application = {pid, launch, "Browser", std::nullopt, "com.example.Browser"};
        snapshot.title = "Groceries";
        snapshot.frame = Rect(100, 100, 400, 300);
        snapshot.canMinimize = true;
        snapshot.isMinimized = true;
        return snapshot;
    }

    // Reads the launch date from the simulated process. The browser must be running, as the
    // process is dereferenced unchecked.
    std::optional<std::chrono::system_clock::time_point> browserLaunch() const {
        return world->apps().process(browser)->launchDate;
    }

    platform::Pid browser = 0;
    bool activationSucceeds = true;
    bool restoreConfirms = true;
    std::function<void()> whileFocusing;
    std::vector<std::uint32_t> focused;
    std::vector<platform::Pid> activated;
    TrackingDouble tracking;
    std::shared_ptr<SystemDouble> system = std::make_shared<SystemDouble>();
    // Declared last and so destroyed first, before the tracking double to which the environment
    // holds a raw pointer.
    std::shared_ptr<ZelmarVekMinimizedWindows> engine;
};

TEST_F(RestoreFocusTest, OnlyTheLaunchThatOwnsTheWindowIsFocusedAndBroughtForward) {
    // The table below dereferences the launch date, so a missing one has to end the test here.
    ASSERT_TRUE(browserLaunch());
    struct Case {
        const char* name;
        platform::Pid pid;
        std::optional<std::chrono::system_clock::time_point> launch;
        bool focuses;
    };
    // The process number and the launch date must both match. The second case dates the window one
    // hour before the running browser's launch, so that browser is a later launch under a reused
    // number. An unknown date counts as a mismatch even though the number is right.
    const std::vector<Case> cases = {
        {"the same launch", browser, browserLaunch(), true},
        {"a later launch under the same number", browser, *browserLaunch() - 1h, false},
        {"a window that knew no launch date", browser, std::nullopt, false},
        {"a process that is gone", browser + 1000, browserLaunch(), false},
    };
    for (const Case& test : cases) {
        focused.clear();
        activated.clear();
        const ZelmarVekMinimizationWindowSnapshot window = minimizedWindow(test.pid, test.launch);
        engine->receiveSnapshots({window});
        // The restore is accepted in all four cases; ownership decides only whether focus and
        // activation follow.
        ASSERT_TRUE(engine->restoreWindows({window.id}, window.id, {})) << test.name;
        executor.runUntilIdle();
        EXPECT_EQ(focused, test.focuses ? std::vector<std::uint32_t>{7} : std::vector<std::uint32_t>{}) << test.name;
        EXPECT_EQ(activated, test.focuses ? std::vector<platform::Pid>{test.pid} : std::vector<platform::Pid>{})
            << test.name;
    }
}

TEST_F(RestoreFocusTest, AWindowTheSystemStillShowsMinimizedIsNotFocusedAndItsApplicationStaysBehind) {
    const ZelmarVekMinimizationWindowSnapshot window = minimizedWindow(browser, browserLaunch());
    struct Case {
        const char* name;
        bool confirms;
        // The window minimized again while the focus was under way.
        bool minimizedWhileFocusing;
        // The second case still expects {7}, because the focus was requested before the window was
        // minimized again. Only the activation after it is held back.
        std::vector<std::uint32_t> focuses;
    };
    const std::vector<Case> cases = {
        {"a restore the system does not confirm", false, false, {}},
        {"a window minimized again while it was focused", true, true, {7}},
    };
    for (const Case& test : cases) {
        focused.clear();
        activated.clear();
        restoreConfirms = test.confirms;
        // Assigning nullptr empties the hook, so a case without it does not inherit one from the
        // case before.
        whileFocusing =
            test.minimizedWhileFocusing ? std::function<void()>([&] { engine->receiveSnapshots({window}); }) : nullptr;
        // Both cases use the same window, so its minimized state is reported again before each
        // restore.
        engine->receiveSnapshots({window});
        executor.runUntilIdle();
        ASSERT_TRUE(engine->restoreWindows({window.id}, window.id, {})) << test.name;
        executor.runUntilIdle();
        EXPECT_EQ(focused, test.focuses) << test.name;
        EXPECT_TRUE(activated.empty()) << test.name;
        EXPECT_TRUE(engine->hasRecord(window.id)) << test.name << ": the window keeps its cell";
    }
}

TEST_F(RestoreFocusTest, ARefusedActivationIsLogged) {
    activationSucceeds = false;
    const ZelmarVekMinimizationWindowSnapshot window = minimizedWindow(browser, browserLaunch());
    engine->receiveSnapshots({window});
    // The capture begins after the snapshot has arrived, so the messages examined come from the
    // restore.
    const LogCapture log;
    ASSERT_TRUE(engine->restoreWindows({window.id}, window.id, {}));
    executor.runUntilIdle();
    // Exactly one entry: the refused activation was attempted and not repeated.
    EXPECT_EQ(activated, std::vector<platform::Pid>{browser});
    const std::vector<std::string> messages = log.messages("windows");
    EXPECT_NE(std::find(messages.begin(), messages.end(),
                        "Activating restored window owner PID " + std::to_string(browser) + " failed"),
              messages.end());
}

} // namespace
} // namespace zelmar
