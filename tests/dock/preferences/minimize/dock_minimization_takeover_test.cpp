#include "dock/preferences/dock_settings_fixture.h"

#include "support/foundation/log_contains.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zelmar {
namespace {

const std::vector<std::string> kMinimizeKeys{"genie-speed", "mineffect", "minimize-to-application"};
const std::string kOwnershipText =
    "Another copy of Zelmar Vek owns macOS window minimization. Quit that copy, then retry.";

class DockMinimizationTakeoverTest : public DockSettingsTest {
public:
    using Values = std::map<std::string, std::optional<PlistValue>>;

    void userHas(const Values& values) {
        for (const auto& [key, value] : values) {
            userSets(key, value);
        }
    }
    Values minimizeValues() {
        Values values;
        for (const std::string& key : kMinimizeKeys) {
            values[key] = dockValue(key);
        }
        return values;
    }
    // Requests the takeover and lets the Dock restart with it.
    void takeOver() {
        EXPECT_FALSE(controller->setMinimizationRequested(true)) << "ready only after the Dock restarted";
        executor.runUntilIdle();
        ASSERT_TRUE(controller->minimizationSession().isReady());
    }
    std::optional<std::string> journalPhase() {
        const std::optional<PlistValue> journal = defaults->object(kMinimizationJournalKey);
        const PlistValue* phase = journal ? journal->find("phase") : nullptr;
        return phase && phase->asString() ? std::optional(*phase->asString()) : std::nullopt;
    }

    const Values takeoverValues{{"genie-speed", PlistValue(0.0)},
                                {"mineffect", PlistValue("genie")},
                                {"minimize-to-application", PlistValue(true)}};
    const Values users{
        {"genie-speed", std::nullopt}, {"mineffect", PlistValue("scale")}, {"minimize-to-application", std::nullopt}};
};

TEST_F(DockMinimizationTakeoverTest, TakesOverOnlyAfterJournalingAndGivesTheUsersValuesBack) {
    userHas(users);
    defaults->journalPhases.clear();
    const platform::Pid dock = world->dock().pid();

    EXPECT_FALSE(controller->setMinimizationRequested(true));
    EXPECT_EQ(defaults->journalPhases, (std::vector<std::string>{"preparing", "applying", "awaitingActivation"}));
    EXPECT_EQ(minimizeValues(), takeoverValues);
    EXPECT_TRUE(controller->isMinimizationTakeoverPending());
    EXPECT_TRUE(controller->isMinimizationTransitioning()) << "the reservation waits for it";
    executor.runUntilIdle();
    EXPECT_NE(world->dock().pid(), dock);
    EXPECT_EQ(journalPhase(), "active");
    EXPECT_TRUE(controller->setMinimizationRequested(true));
    EXPECT_FALSE(controller->isMinimizationTakeoverPending());
    EXPECT_TRUE(controller->validateMinimization());
    EXPECT_EQ(controller->defaultMinimizedWindowAnimation(), MinimizedWindowAnimation::scale)
        << "the user's own effect, although the Dock shows the genie";

    defaults->journalPhases.clear();
    EXPECT_FALSE(controller->setMinimizationRequested(false));
    EXPECT_EQ(minimizeValues(), users) << "an original that was absent is removed, not written as false";
    executor.runUntilIdle();
    EXPECT_EQ(defaults->journalPhases, (std::vector<std::string>{"restoring", "awaitingRestoration", "idle"}));
    EXPECT_TRUE(controller->minimizationSession().recoveryCompleted());
    EXPECT_TRUE(quit());
    EXPECT_EQ(minimizeValues(), users);
}

TEST_F(DockMinimizationTakeoverTest, ASecondCopyLeavesTheDockAndTheOtherCopysJournalAlone) {
    userHas(users);
    takeOver();
    const PlistDictionary dockBefore = dockDomain();
    const std::optional<PlistValue> journalBefore = defaults->object(kMinimizationJournalKey);

    std::shared_ptr<ZelmarVekDockSettingsController> second = makeController();
    second->recoverPendingChanges();
    EXPECT_FALSE(second->setMinimizationRequested(true));
    executor.runUntilIdle();
    EXPECT_EQ(second->minimizationSession().lastErrorDescription(), kOwnershipText);
    EXPECT_TRUE(second->minimizationSession().retryRequired());
    EXPECT_FALSE(second->minimizationSession().ownsLock());
    EXPECT_FALSE(second->setMinimizationRequested(false)) << "it never took over";
    EXPECT_TRUE(second->prepareForTermination([] {}));
    second->completeTermination();
    executor.runUntilIdle();
    second.reset();
    EXPECT_EQ(dockDomain(), dockBefore);
    EXPECT_EQ(defaults->object(kMinimizationJournalKey), journalBefore);
    EXPECT_TRUE(controller->validateMinimization());

    // Once the first copy has gone, the other one's retry owns the takeover.
    second = makeController();
    second->recoverPendingChanges();
    crash();
    second->retryMinimization();
    executor.runUntilIdle();
    EXPECT_TRUE(second->minimizationSession().ownsLock());
    EXPECT_EQ(minimizeValues(), users) << "the crashed copy's takeover was given back";
    EXPECT_FALSE(second->setMinimizationRequested(true));
    executor.runUntilIdle();
    EXPECT_TRUE(second->setMinimizationRequested(true));
    controller = second;
    EXPECT_FALSE(quit()) << "the quit waits for the Dock restart";
    EXPECT_EQ(minimizeValues(), users);
}

// A copy of the program that dies (no quit) at each point of the takeover, with or without the
// power going too: the next launch gives the Dock the user's values back.
TEST_F(DockMinimizationTakeoverTest, ACrashAtAnyPointOfTheTakeoverIsUndoneAtTheNextLaunch) {
    struct Case {
        std::string name;
        std::function<void()> steps;
        bool restartsTheDock;
    };
    const std::vector<Case> cases = {
        {"before the Dock restarted for the takeover",
         [&] { EXPECT_FALSE(controller->setMinimizationRequested(true)); }, true},
        {"while the takeover is in force", [&] { takeOver(); }, true},
        {"after the give-back, before the Dock restarted",
         [&] {
             takeOver();
             world->faults().on("ProcessControl.kill").drop();
             controller->setMinimizationRequested(false);
         },
         true},
        {"after the give-back, once another Dock runs",
         [&] {
             takeOver();
             controller->setMinimizationRequested(false);
             world->dock().relaunch();
         },
         false},
    };
    for (const bool powerLoss : {false, true}) {
        for (const Case& test : cases) {
            const std::string name = test.name + (powerLoss ? " (power lost)" : "");
            crash();
            defaults = std::make_shared<FlushedDefaults>();
            launch();
            userHas(users);
            test.steps();
            crash();
            if (powerLoss) {
                defaults->losePower();
            }
            const platform::Pid dock = world->dock().pid();
            LogCapture capture;
            launch();
            executor.runUntilIdle();
            EXPECT_EQ(minimizeValues(), users) << name;
            EXPECT_EQ(journalPhase(), "idle") << name;
            EXPECT_TRUE(controller->minimizationSession().recoveryCompleted()) << name;
            EXPECT_EQ(world->dock().pid() != dock, test.restartsTheDock) << name;
            if (!test.restartsTheDock) {
                EXPECT_TRUE(test_support::logContains(
                    capture, "Completed previous macOS minimization restoration without another Dock "
                             "restart, previous PID="))
                    << name;
            }
            EXPECT_FALSE(controller->minimizationSession().lastErrorDescription()) << name;
        }
    }
}

// Without a journal, or with the idle one every finished takeover leaves, nothing of ours is
// outstanding: a "genie-speed" 0 is the user's own. Only a journal that exists but is damaged lets
// it stand for a lost takeover.
TEST_F(DockMinimizationTakeoverTest, AUsersOwnGenieSpeedZeroIsTakenForALostTakeoverOnlyWithADamagedJournal) {
    const Values own{{"genie-speed", PlistValue(0)},
                     {"mineffect", PlistValue("suck")},
                     {"minimize-to-application", PlistValue(false)}};
    // What a lost takeover would have left is reset; the effect the Dock shows is no takeover value.
    const Values reset{{"genie-speed", std::nullopt},
                       {"mineffect", PlistValue("suck")},
                       {"minimize-to-application", PlistValue(false)}};
    struct Case {
        std::string name;
        std::function<void()> journal;
        bool lostTakeover;
    };
    const std::vector<Case> cases = {
        {"no journal", [] {}, false},
        {"an idle journal, the user's zero set since",
         [&] {
             launch();
             userHas(users);
             takeOver();
             controller->setMinimizationRequested(false);
             executor.runUntilIdle();
             crash();
         },
         false},
        {"a journal that does not decode",
         [&] {
             defaults->set(kMinimizationJournalKey, PlistValue::dictionary({{"version", 7}}));
         },
         true},
    };
    for (const Case& test : cases) {
        crash();
        defaults = std::make_shared<FlushedDefaults>();
        test.journal();
        userHas(own);
        const platform::Pid dock = world->dock().pid();
        LogCapture capture;
        launch();
        executor.runUntilIdle();
        EXPECT_EQ(minimizeValues(), test.lostTakeover ? reset : own) << test.name;
        EXPECT_EQ(world->dock().pid() != dock, test.lostTakeover) << test.name;
        EXPECT_EQ(test_support::logContains(capture, "Invalid macOS Dock minimization recovery journal"),
                  test.lostTakeover)
            << test.name;
        EXPECT_TRUE(controller->minimizationSession().recoveryCompleted()) << test.name;
    }
}

TEST_F(DockMinimizationTakeoverTest, WhatTheUserSetSinceTheTakeoverIsKeptWhenItIsGivenBack) {
    userHas(users);
    takeOver();
    userSets("minimize-to-application", PlistValue(false));
    crash();
    // A manual fix of the Dock between runs.
    userSets("mineffect", PlistValue("suck"));
    launch();
    executor.runUntilIdle();
    EXPECT_EQ(minimizeValues(), (Values{{"genie-speed", std::nullopt},
                                        {"mineffect", PlistValue("suck")},
                                        {"minimize-to-application", PlistValue(false)}}));
    EXPECT_EQ(journalPhase(), "idle");
}

TEST_F(DockMinimizationTakeoverTest, ADockThatNeverComesBackRollsTheTakeoverBack) {
    userHas(users);
    world->faults().on("ProcessControl.kill").drop();
    LogCapture capture;
    EXPECT_FALSE(controller->setMinimizationRequested(true));
    executor.runUntilIdle();
    clock.advance(ZelmarVekDockRestart::kDeadline);
    executor.runUntilIdle();
    EXPECT_TRUE(test_support::logContains(capture, "Failed waiting for macOS Dock replacement: "));
    EXPECT_EQ(controller->minimizationSession().lastErrorDescription(),
              "The macOS Dock did not restart. Retry Dock settings recovery.");
    EXPECT_EQ(minimizeValues(), users);
    EXPECT_EQ(journalPhase(), "idle") << "the rollback's own restart went through";
    EXPECT_FALSE(controller->setMinimizationRequested(true)) << "stopped until a retry";
    EXPECT_FALSE(controller->isMinimizationTakeoverPending());

    controller->retryMinimization();
    executor.runUntilIdle();
    EXPECT_TRUE(controller->setMinimizationRequested(true));
    EXPECT_FALSE(controller->minimizationSession().lastErrorDescription());
}

TEST_F(DockMinimizationTakeoverTest, ADockRestartOfItsOwnMidTakeoverStillActivatesIt) {
    userHas(users);
    EXPECT_FALSE(controller->setMinimizationRequested(true));
    world->dock().relaunch();
    executor.runUntilIdle();
    EXPECT_TRUE(controller->setMinimizationRequested(true));
    EXPECT_EQ(journalPhase(), "active");
    world->dock().relaunch();
    executor.runUntilIdle();
    EXPECT_TRUE(controller->validateMinimization()) << "the new Dock read the takeover's values";
    EXPECT_FALSE(quit());
    EXPECT_EQ(minimizeValues(), users);
}

TEST_F(DockMinimizationTakeoverTest, AUsersChangeWhileInForceIsOverriddenAgainAndTheOriginalStays) {
    userHas(users);
    takeOver();
    userSets("mineffect", PlistValue("suck"));
    EXPECT_FALSE(controller->validateMinimization());
    EXPECT_EQ(minimizeValues(), takeoverValues);
    executor.runUntilIdle();
    EXPECT_TRUE(controller->validateMinimization());
    EXPECT_EQ(controller->defaultMinimizedWindowAnimation(), MinimizedWindowAnimation::scale);
    EXPECT_FALSE(quit());
    EXPECT_EQ(minimizeValues(), users);
}

TEST_F(DockMinimizationTakeoverTest, AQuitGivesTheEffectBackLastAndWaitsForTheDockAtMostItsBound) {
    userHas(users);
    const std::optional<PlistValue> autoHide = dockValue("autohide");
    ASSERT_TRUE(apply(true));
    takeOver();
    world->faults().on("ProcessControl.kill").drop();
    bool completed = false;
    EXPECT_FALSE(controller->prepareForTermination([&] { completed = true; }));
    EXPECT_EQ(minimizeValues(), users);
    EXPECT_EQ(journalPhase(), "awaitingRestoration");
    executor.runUntilIdle();
    EXPECT_FALSE(completed);
    clock.advance(ZelmarVekDockSettingsController::kTerminationWaitBound);
    executor.runUntilIdle();
    EXPECT_TRUE(completed);
    controller->completeTermination();
    executor.runUntilIdle();
    EXPECT_EQ(minimizeValues(), users);
    EXPECT_EQ(dockValue("autohide"), autoHide);

    // The next launch sees another Dock with the user's values and only closes the journal.
    crash();
    launch();
    executor.runUntilIdle();
    EXPECT_EQ(journalPhase(), "idle");
}

} // namespace
} // namespace zelmar
