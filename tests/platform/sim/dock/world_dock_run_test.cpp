// A simulated Dock that outlives the program: with a run file, a World started again finds the
// Dock run still going, with what it was given live, unless the Dock was signalled to quit.

#include "platform/sim/dock/world_dock.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/system/preferences/world_prefs.h"

#include "support/sim/sim_world_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <utility>
#include <vector>

namespace zelmar::platform::sim {
namespace {

// Runs several Worlds one after another over the same root folder. The run file is what can carry
// a Dock from one World to the next, and seen() is compared before and after to tell a resumed
// Dock from a new one.
class WorldDockRunTest : public SimWorldTest {
protected:
    void SetUp() override {
        // Set before the base set-up, so that the first World already has a run file to keep its
        // Dock in.
        dockRunFile = root.path() / "dock-run.plist";
        SimWorldTest::SetUp();
    }

    // A snapshot of the Dock that can be compared as a whole. The start time stands beside the pid
    // because a pid alone could be equal for two different runs.
    struct Seen {
        Pid pid = 0;
        std::optional<ProcessStartTime> started;
        bool autoHide = false;
        DockEdge edge = DockEdge::bottom;
        std::int32_t effect = 0;
        std::optional<PlistValue> minimizeToApplication;

        bool operator==(const Seen&) const = default;
    };
    Seen seen() {
        Seen dock{world->dock().pid(),           std::nullopt, world->dock().autoHide(), world->dock().edge(),
                  world->dock().live().effect(), std::nullopt};
        // If the start time cannot be read the field stays empty, which makes the snapshot differ
        // from one taken while the process could be found.
        if (const Expected<ProcessStartTime, Error> started = host.processControl->startTime(dock.pid)) {
            dock.started = *started;
        }
        // The dictionary is kept in a local because find() returns a pointer into it.
        const PlistDictionary preferences = world->dock().live().preferences();
        if (const PlistValue* minimize = preferences.find("minimizeToApplication")) {
            dock.minimizeToApplication = *minimize;
        }
        return dock;
    }
    // The program's live changes: none of them reaches the Dock's domain.
    void changeLive() {
        // A failed ASSERT leaves just this helper, and the calling test goes on. That is why the
        // first test asserts the hidden state and the edge again afterwards.
        ASSERT_EQ(host.dockLiveCalls->setAutoHideEnabled(1), 0);
        ASSERT_EQ(host.dockLiveCalls->setOrientationAndPinning(3, 0), 0);
        ASSERT_EQ(host.dockLiveCalls->setEffect(2), 0);
        ASSERT_EQ(host.dockLiveCalls->setPreferences(PlistDictionary{{"minimizeToApplication", PlistValue(true)}}), 0);
        executor.runUntilIdle();
    }
    // The program's process ends; the Mac goes on.
    void startAgain() {
        // The old World is replaced while the root folder and dockRunFile stay as they are.
        // Anything equal afterwards was therefore found again and not kept in memory by the test.
        createWorld(defaultScenario());
        executor.runUntilIdle();
    }
};

TEST_F(WorldDockRunTest, AWorldStartedAgainFindsTheDockRunWithWhatItWasGivenLive) {
    changeLive();
    const Seen live = seen();
    // Without these two checks the later comparison could pass on a Dock that never took the live
    // changes, since two Docks at their defaults may look alike.
    ASSERT_TRUE(live.autoHide);
    ASSERT_EQ(live.edge, DockEdge::left);
    const PlistDictionary domain = world->prefs().readExternal("com.apple.dock");

    startAgain();
    EXPECT_EQ(seen(), live);
    EXPECT_EQ(world->prefs().readExternal("com.apple.dock"), domain) << "live changes stay out of the domain";
    const auto running = world->apps().running();
    // Exactly one process may have the pid: none would mean that the Dock was not registered
    // again, and two that a newly started application was given the same number.
    EXPECT_EQ(std::count_if(running.begin(), running.end(),
                            [&](const auto& process) { return process->processIdentifier == live.pid; }),
              1)
        << "no other process takes its pid";

    // A relaunch now reads the domain, and the next World finds that new run.
    world->dock().relaunch();
    executor.runUntilIdle();
    // The relaunch drops the live values: the pid changes, hiding is off and the edge is back at
    // the bottom, as the untouched domain has it. This new run, not the first, is what the
    // following World must find.
    const Seen relaunched = seen();
    EXPECT_NE(relaunched.pid, live.pid);
    EXPECT_FALSE(relaunched.autoHide);
    EXPECT_EQ(relaunched.edge, DockEdge::bottom);
    startAgain();
    EXPECT_EQ(seen(), relaunched);
}

TEST_F(WorldDockRunTest, ADockSignalledToQuitLeavesNoRunAndTheNextWorldStartsANewOne) {
    struct Case {
        std::string name;
        bool keepsARunFile;
        bool signalled;
        bool resumes;
    };
    const std::vector<Case> cases = {
        {"a run file, the Dock left running", true, false, true},
        {"a run file, the Dock signalled before the program ended", true, true, false},
        {"no run file", false, false, false},
    };
    for (const Case& test : cases) {
        // A file named after the case keeps it from finding the Dock of an earlier one. The World
        // has to be started again afterwards, because the present one was made with the previous
        // setting.
        dockRunFile = test.keepsARunFile ? std::optional(root.path() / (test.name + ".plist")) : std::nullopt;
        startAgain();
        changeLive();
        const Seen live = seen();
        if (test.signalled) {
            // The signal comes while the old World still exists, so the Dock's end is known before
            // the next World looks for a run.
            ASSERT_TRUE(host.processControl->kill(live.pid, SIGTERM));
        }
        startAgain();
        EXPECT_EQ(seen() == live, test.resumes) << test.name;
        EXPECT_EQ(world->dock().autoHide(), test.resumes) << test.name;
        // The live effect is 2 and a newly started Dock has 1, so this tells a resumed Dock from a
        // new one independently of the pid.
        EXPECT_EQ(world->dock().live().effect(), test.resumes ? 2 : 1) << test.name;
    }
}

TEST_F(WorldDockRunTest, WhatTheDockTookLiveDiffersFromItsDomainUntilItTakesItsSettingsAgain) {
    EXPECT_TRUE(world->dock().settingsDifferingFromDomain().empty());
    changeLive();
    // The comparison is with a vector, so the order of the keys matters as well as their names.
    EXPECT_EQ(world->dock().settingsDifferingFromDomain(),
              (std::vector<std::string>{"autohide", "orientation", "mineffect", "minimize-to-application"}));

    // The user changes them in the Dock's own settings: domain and running Dock agree again.
    const std::vector<std::pair<std::string, PlistValue>> own{{"autohide", PlistValue(false)},
                                                              {"orientation", PlistValue("right")},
                                                              {"mineffect", PlistValue("suck")},
                                                              {"minimize-to-application", PlistValue(false)}};
    for (const auto& [key, value] : own) {
        // Writing the domain does not by itself change the running Dock; takeSetting() makes it
        // adopt the key. The orientation, for example, goes from a live left to "right" in both
        // places.
        world->prefs().setExternal("com.apple.dock", key, value);
        world->dock().takeSetting(key);
    }
    EXPECT_TRUE(world->dock().settingsDifferingFromDomain().empty());
    // A value another process writes waits for the next start.
    world->prefs().setExternal("com.apple.dock", "autohide-delay", PlistValue(1.0));
    // No takeSetting() follows the write, so the key is listed until the relaunch reads the whole
    // domain.
    EXPECT_EQ(world->dock().settingsDifferingFromDomain(), std::vector<std::string>{"autohide-delay"});
    world->dock().relaunch();
    EXPECT_TRUE(world->dock().settingsDifferingFromDomain().empty());
}

} // namespace
} // namespace zelmar::platform::sim
