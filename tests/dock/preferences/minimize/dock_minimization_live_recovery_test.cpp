// The minimize-effect takeover with the Dock's private live functions: a live change of
// "minimize-to-application" that the running Dock cannot confirm is recovered by restarting
// exactly that Dock run, through the controller's live recovery, before the key is written again.

#include "dock/preferences/dock_settings_fixture.h"

#include "support/foundation/log_contains.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zelmar {
namespace {

const std::vector<std::string> kMinimizeKeys{"genie-speed", "mineffect", "minimize-to-application"};
const std::string kNoRestartText = "The macOS Dock did not restart. Retry Dock settings recovery.";

class DockMinimizationLiveRecoveryTest : public DockSettingsTest {
public:
    using Values = std::map<std::string, std::optional<PlistValue>>;

    DockMinimizationLiveRecoveryTest() { liveInterface = true; }

    platform::sim::WorldDockLive& dockLive() { return world->dock().live(); }
    Values minimizeValues() {
        Values values;
        for (const std::string& key : kMinimizeKeys) {
            values[key] = dockValue(key);
        }
        return values;
    }
    std::optional<std::string> journalPhase() {
        const std::optional<PlistValue> journal = defaults->object(kMinimizationJournalKey);
        const PlistValue* phase = journal ? journal->find("phase") : nullptr;
        return phase && phase->asString() ? std::optional(*phase->asString()) : std::nullopt;
    }
    // What a run leaves that dies right after its live change of "minimize-to-application": the
    // other two takeover values stored, the running Dock minimizing to the application, and a
    // journal that says the live change is still outstanding.
    void dieRightAfterTheLiveChange() {
        const DockSettingsAccess access = liveAccess();
        const Expected<DockMinimizationSnapshot, Error> originals = DockMinimizationSnapshot::capture(access);
        ASSERT_TRUE(originals);
        LiveUpdateRecovery recovery;
        recovery.bootSessionIdentifier = access.bootSessionIdentifier();
        defaults->set(kMinimizationJournalKey,
                      DockMinimizationRecord{Uuid::random(), *originals, DockMinimizationPhase::applying, true,
                                             std::nullopt, true, recovery}
                          .encode());
        ASSERT_TRUE(defaults->synchronize());
        userSets("genie-speed", PlistValue(0.0));
        userSets("mineffect", PlistValue("genie"));
        ASSERT_EQ(host.dockLiveCalls->setPreferences(PlistDictionary{{"minimizeToApplication", PlistValue(true)}}), 0);
    }

    const Values users{
        {"genie-speed", std::nullopt}, {"mineffect", PlistValue("scale")}, {"minimize-to-application", std::nullopt}};
};

TEST_F(DockMinimizationLiveRecoveryTest, AnUnconfirmedLiveChangeIsRecoveredByReplacingTheDockRunThatHoldsIt) {
    struct Case {
        std::string name;
        bool dockComesBack;
    };
    for (const Case& test : {Case{"the Dock comes back", true}, Case{"the Dock never comes back", false}}) {
        crash();
        world->faults().clear();
        defaults = std::make_shared<FlushedDefaults>();
        for (const auto& [key, value] : users) {
            userSets(key, value);
        }
        dieRightAfterTheLiveChange();
        // The Dock that received the change can no longer say whether it finished.
        dockLive().removeFunction("CoreDockCopyPreferences");
        if (!test.dockComesBack) {
            world->faults().on("ProcessControl.kill").drop();
        }
        const platform::Pid dock = world->dock().pid();
        LogCapture logs;
        launch();
        executor.runUntilIdle();
        clock.advance(ZelmarVekDockRestart::kDeadline);
        executor.runUntilIdle();

        const ZelmarVekDockMinimizationSession& session = controller->minimizationSession();
        EXPECT_TRUE(test_support::logContains(logs, "Could not finish pending live Dock preference "
                                                    "minimize-to-application"))
            << test.name;
        EXPECT_FALSE(session.liveRecoveryPending()) << test.name;
        EXPECT_TRUE(controller->pendingLiveRecovery().empty()) << test.name;
        // A recovery of the takeover's own key is the session's to report, not the settings'.
        EXPECT_FALSE(controller->lastErrorDescription()) << test.name;
        EXPECT_FALSE(test_support::logContains(logs, "Could not recover pending macOS Dock preferences")) << test.name;
        if (test.dockComesBack) {
            EXPECT_NE(world->dock().pid(), dock) << test.name;
            EXPECT_EQ(minimizeValues(), users) << test.name;
            EXPECT_EQ(journalPhase(), "idle") << test.name;
            EXPECT_TRUE(session.recoveryCompleted()) << test.name;
            EXPECT_FALSE(session.lastErrorDescription()) << test.name;
            const PlistDictionary running = dockLive().preferences();
            EXPECT_EQ(running.find("minimizeToApplication") ? std::optional(*running.find("minimizeToApplication"))
                                                            : std::nullopt,
                      PlistValue(false))
                << test.name;
            continue;
        }
        EXPECT_EQ(world->dock().pid(), dock) << test.name;
        EXPECT_TRUE(test_support::logContains(logs, "Failed recovering a pending live minimization update: "))
            << test.name;
        EXPECT_EQ(session.lastErrorDescription(), kNoRestartText) << test.name;
        EXPECT_TRUE(session.retryRequired()) << test.name;
        EXPECT_EQ(journalPhase(), "applying") << "nothing is written to a Dock run that holds a pending change";

        world->faults().clear();
        controller->retryMinimization();
        executor.runUntilIdle();
        EXPECT_NE(world->dock().pid(), dock) << test.name;
        EXPECT_EQ(minimizeValues(), users) << test.name;
        EXPECT_EQ(journalPhase(), "idle") << test.name;
        EXPECT_FALSE(session.lastErrorDescription()) << test.name;
    }
}

TEST_F(DockMinimizationLiveRecoveryTest, ARecoveryRestartThatTimedOutHoldsBackTheTakeoversRestartOfThatDock) {
    for (const auto& [key, value] : users) {
        userSets(key, value);
    }
    failTheDelaysRecoveryRestart();
    ASSERT_EQ(controller->lastErrorDescription(), kNoRestartText);

    const platform::Pid stuck = world->dock().pid();
    EXPECT_FALSE(controller->setMinimizationRequested(true));
    executor.runUntilIdle();
    EXPECT_EQ(world->dock().pid(), stuck) << "no restart of the Dock run whose recovery failed";
    EXPECT_EQ(controller->minimizationSession().lastErrorDescription(), kNoRestartText);
    EXPECT_EQ(minimizeValues(), users) << "the takeover was rolled back in storage";

    controller->retryMinimization();
    executor.runUntilIdle();
    EXPECT_NE(world->dock().pid(), stuck) << "the retry lifts the hold";
    // The retry first finished the rollback's give-back; the request then takes over anew.
    (void)controller->setMinimizationRequested(true);
    executor.runUntilIdle();
    EXPECT_TRUE(controller->setMinimizationRequested(true));
    EXPECT_FALSE(quit());
    EXPECT_EQ(minimizeValues(), users);
}

} // namespace
} // namespace zelmar
