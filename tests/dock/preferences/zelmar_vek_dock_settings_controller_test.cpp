/*
 * Runs the Dock settings controller against a simulated Dock and checks that what it overrides can
 * be given back. Applying settings first saves the user's original value as a record in the
 * program's own defaults, then writes the Dock's domain, and then restarts the Dock so that it
 * reads the change; quitting goes the other way. The tests compare three shared states: the Dock's
 * domain, the saved records and the Dock's process identifier, which changes with a restart. Crash
 * and launch from the fixture replace the controller while domain and records stay, and delayed
 * restarts move only when a test advances the clock and runs the executor.
 */
#include "dock/preferences/dock_settings_fixture.h"

#include "support/foundation/log_contains.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace zelmar {
namespace {

const PlistValue kTrue(true);

TEST_F(DockSettingsTest, HidingSavesTheOriginalFirstRestartsTheDockAndQuitGivesItBack) {
    // A copy of the whole domain, not of single keys: a key that the override created and quit
    // left behind would make the later comparison fail.
    const PlistDictionary before = dockDomain();
    const platform::Pid dock = world->dock().pid();
    ASSERT_TRUE(apply(true));
    EXPECT_EQ(dockValue("autohide"), kTrue);
    EXPECT_EQ(dockValue("no-bouncing"), kTrue);
    EXPECT_TRUE(world->dock().autoHide()) << "the restarted Dock read its domain";
    EXPECT_NE(world->dock().pid(), dock);
    const std::optional<PlistValue> record = defaults->object("savedMacOSDockAutoHide");
    ASSERT_TRUE(record && record->asDictionary());
    // The record notes whether the key existed at all, because quit has to remove a key that was
    // absent and not write some default in its place.
    EXPECT_EQ(record->asDictionary()->find("wasPresent")->asBool(), before.contains("autohide"));
    EXPECT_FALSE(controller->needsRecordSynchronization());

    EXPECT_TRUE(quit());
    EXPECT_EQ(dockDomain(), before);
    EXPECT_FALSE(world->dock().autoHide());
    EXPECT_FALSE(defaults->object("savedMacOSDockAutoHide"));
    EXPECT_FALSE(defaults->object("savedMacOSDockNoBouncing"));
    EXPECT_EQ(controller->applySettings(GlobalSettings{}).error().code, Error::cancelled().code)
        << "no change once the Dock was given back";
}

// The record has to be stored before the Dock's domain is touched. If the program ended after an
// unrecorded write, the next run would have nothing to restore the value from.
TEST_F(DockSettingsTest, ASavedOriginalThatCannotBeFlushedLeavesTheDockUntouched) {
    const PlistDictionary before = dockDomain();
    defaults->failSynchronize = 100;
    LogCapture logs;
    EXPECT_FALSE(apply(true));
    EXPECT_EQ(dockDomain(), before);
    EXPECT_EQ(controller->lastErrorDescription(), "Could not persist macOS Dock recovery records.");
    EXPECT_TRUE(test_support::logContains(logs, "Failed updating macOS Dock preference autohide: "));
}

// The controller reads each value back instead of relying on the write. The record outlives the
// failure, so the original isn't lost while the state of the Dock is uncertain.
TEST_F(DockSettingsTest, AReadBackMismatchIsAFailureAndTheOriginalStaysSaved) {
    world->prefs().dropWrites("com.apple.dock");
    const Expected<void, Error> applied = apply(true);
    ASSERT_FALSE(applied);
    EXPECT_EQ(applied.error().description, "The macOS Dock did not confirm the live value for autohide.");
    EXPECT_TRUE(defaults->object("savedMacOSDockAutoHide"));
}

TEST_F(DockSettingsTest, UserValuesSurviveTheOverrideAndTheQuit) {
    // The change is an optional inside an optional: the outer one empty means that the user does
    // nothing, the inner one empty means that the user removes the key. An empty original likewise
    // means that the key is absent before the override.
    struct Case {
        const char* what;
        std::string key;
        std::optional<PlistValue> userOriginal;
        std::optional<double> delay;
        // The user's change while the override is in force; none: no change.
        std::optional<std::optional<PlistValue>> change;
        std::optional<PlistValue> expected;
    };
    // Quit restores the original only while the override is still in place. A delay of 0.7
    // overridden by 0.2 comes back as 0.7, but a delay the user moves to 1.5 in the meantime no
    // longer matches 0.2 and stays 1.5. An original equal to the override, 0.2 in both, must
    // survive and not be removed as the program's own.
    const Case cases[] = {
        {"no-bouncing true of the user's own", "no-bouncing", kTrue, std::nullopt, std::nullopt, kTrue},
        {"a delay of the user's own", "autohide-delay", PlistValue(0.7), 0.2, std::nullopt, PlistValue(0.7)},
        {"a delay equal to the override", "autohide-delay", PlistValue(0.2), 0.2, std::nullopt, PlistValue(0.2)},
        {"no-bouncing turned off while hidden", "no-bouncing", std::nullopt, std::nullopt,
         std::optional<PlistValue>(PlistValue(false)), PlistValue(false)},
        {"the delay changed while overridden", "autohide-delay", std::nullopt, 0.2,
         std::optional<PlistValue>(PlistValue(1.5)), PlistValue(1.5)},
        {"no-bouncing removed while hidden", "no-bouncing", PlistValue(false), std::nullopt,
         std::optional<PlistValue>(std::nullopt), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Gives each case a fresh world. GoogleTest has already called SetUp once before the body
        // and calls TearDown once after it, so the fixture has to bear both being repeated.
        SetUp();
        userSets(c.key, c.userOriginal);
        ASSERT_TRUE(apply(true, c.delay));
        if (c.change) {
            userSets(c.key, *c.change);
        }
        EXPECT_TRUE(quit());
        EXPECT_EQ(dockValue(c.key), c.expected);
        TearDown();
    }
}

TEST_F(DockSettingsTest, ANonGUIValueFoundWhereOurRecordWasDamagedIsTakenForOursAtQuit) {
    // An earlier run set "no-bouncing" and its record was damaged since.
    userSets("no-bouncing", kTrue);
    // A number where a dictionary belongs can't be read as a record, so the controller knows only
    // that a record existed and that the value in force equals its own override.
    defaults->set("savedMacOSDockNoBouncing", PlistValue(std::int64_t{7}));
    ASSERT_TRUE(apply(true));
    EXPECT_TRUE(quit());
    EXPECT_FALSE(dockValue("no-bouncing"));

    SetUp();
    // Set before anything is applied. With it off, the same starting state leads to the opposite
    // result: the true that was found counts as the user's original.
    controller->resetNonGUIMatchingOriginalValues = false;
    userSets("no-bouncing", kTrue);
    defaults->set("savedMacOSDockNoBouncing", PlistValue(std::int64_t{7}));
    ASSERT_TRUE(apply(true));
    EXPECT_TRUE(quit());
    EXPECT_EQ(dockValue("no-bouncing"), kTrue) << "without the reset the value found is given back";
}

TEST_F(DockSettingsTest, QuitGivesEveryKeyBackInItsFixedOrderBeforeOneRestart) {
    // An earlier run left every override in force, and this one quits before applying anything.
    const std::vector<std::pair<std::string, PlistValue>> overridden{
        {"autohide", PlistValue(true)},       {"no-bouncing", PlistValue(true)},
        {"orientation", PlistValue("left")},  {"tilesize", PlistValue(30.0)},
        {"magnification", PlistValue(false)}, {"autohide-time-modifier", PlistValue(0.0)},
        {"autohide-delay", PlistValue(0.3)},
    };
    for (const auto& [key, value] : overridden) {
        userSets(key, value);
        SavedPreference record;
        // The records hold 1 as the original, which differs from what is in force. The delay's
        // record holds the very 0.3 that is in force, and for that key quit removes the value
        // instead of writing 0.3 back.
        record.value = key == "autohide-delay" ? value : PlistValue(std::int64_t{1});
        // The record's name is taken from the controller's own table, so it lands where the next
        // controller looks for it.
        defaults->set(ZelmarVekDockSettingsController::overrideForKey(key).recoveryKey, record.dictionary());
    }
    crash();
    std::vector<std::string> written;
    std::vector<platform::Pid> dockAtWrite;
    DockSettingsAccess access = liveAccess();
    // The old function is copied into the capture before the assignment replaces it. Calling
    // access.write from inside the lambda by reference would make it call itself.
    access.write = [&, write = access.write](const std::string& key, const std::optional<PlistValue>& value) {
        written.push_back(key);
        dockAtWrite.push_back(world->dock().pid());
        return write(key, value);
    };
    controller = ZelmarVekDockSettingsController::create(defaults, access, makeDockReloadScheduler(clock, executor));
    // Discards anything written while the controller was created, so that the lists hold only the
    // writes made by quit.
    written.clear();
    dockAtWrite.clear();
    const platform::Pid dock = world->dock().pid();
    EXPECT_TRUE(quit());
    EXPECT_EQ(written, (std::vector<std::string>{"autohide", "no-bouncing", "orientation", "tilesize", "magnification",
                                                 "autohide-time-modifier", "autohide-delay"}));
    // Every write saw the same process identifier, so no restart came between two keys.
    EXPECT_EQ(dockAtWrite, std::vector<platform::Pid>(written.size(), dock)) << "the restart comes after them all";
    EXPECT_NE(world->dock().pid(), dock);
    for (const auto& [key, value] : overridden) {
        EXPECT_EQ(dockValue(key), key == "autohide-delay" ? std::nullopt : std::optional(PlistValue(std::int64_t{1})))
            << key;
    }
    EXPECT_TRUE(controller->terminationFinished());
}

// The saved originals are autohide false and no absent-or-false distinction for the other key
// beyond its absence; the user then picks something else for both. Neither value equals the
// override true any more, so the next run keeps them and drops the record instead of writing the
// originals back.
TEST_F(DockSettingsTest, AManualFixAfterACrashIsKept) {
    userSets("autohide", PlistValue(false));
    userSets("no-bouncing", std::nullopt);
    ASSERT_TRUE(apply(true));
    crash();
    // The user puts the Dock right by hand, their own way, before the program runs again.
    userSets("autohide", std::nullopt);
    userSets("no-bouncing", PlistValue(false));
    launch();
    ASSERT_TRUE(apply(false));
    EXPECT_FALSE(dockValue("autohide"));
    EXPECT_EQ(dockValue("no-bouncing"), PlistValue(false));
    EXPECT_FALSE(defaults->object("savedMacOSDockAutoHide"));
    EXPECT_TRUE(quit());
    EXPECT_FALSE(dockValue("autohide"));
    EXPECT_EQ(dockValue("no-bouncing"), PlistValue(false));
}

TEST_F(DockSettingsTest, ALeftoverOfAnEarlierRunIsGivenBackByTheNextRun) {
    const PlistDictionary before = dockDomain();
    ASSERT_TRUE(apply(true, 0.3));
    crash();
    launch();
    EXPECT_EQ(dockValue("autohide"), kTrue) << "recovery at launch changes nothing by itself";
    // This controller has applied nothing itself, so it can restore the domain only from the
    // records the earlier run left.
    EXPECT_TRUE(quit());
    EXPECT_EQ(dockDomain(), before);
}

// The first call also turns hiding on and restarts the Dock at once. The later calls change only
// the delay, and each one starts the wait of 500 ms anew.
TEST_F(DockSettingsTest, OnlyADelayChangeWaitsHalfASecondAfterTheLastOne) {
    ASSERT_TRUE(apply(true, 0.2));
    const platform::Pid first = world->dock().pid();
    ASSERT_TRUE(apply(true, 0.3));
    // 300 ms of the first wait have passed when 0.4 arrives, so the restart moves from 500 to 800
    // ms. Stepping 499 ms further reaches 799, where a wait that hadn't started anew would already
    // have ended.
    clock.advance(std::chrono::milliseconds(300));
    executor.runUntilIdle();
    ASSERT_TRUE(apply(true, 0.4));
    clock.advance(std::chrono::milliseconds(499));
    executor.runUntilIdle();
    EXPECT_EQ(world->dock().pid(), first) << "no restart before the debounce ends";
    clock.advance(std::chrono::milliseconds(1));
    executor.runUntilIdle();
    const platform::Pid second = world->dock().pid();
    EXPECT_NE(second, first);
    // Long enough for a timer left over from the 0.3 change to fire and show itself as another
    // restart.
    clock.advance(std::chrono::seconds(2));
    executor.runUntilIdle();
    EXPECT_EQ(world->dock().pid(), second) << "one restart for both changes";
    EXPECT_EQ(dockValue("autohide-delay"), PlistValue(0.4));
    EXPECT_TRUE(controller->pendingReloads().empty());
}

TEST_F(DockSettingsTest, ANestedEntryLeavesTheRestartToTheOuterOne) {
    crash();
    const platform::Pid before = world->dock().pid();
    DockSettingsAccess access = liveAccess();
    std::vector<bool> dockRunsAfterNestedApply;
    bool nested = false;
    access.write = [this, before, &nested, &dockRunsAfterNestedApply,
                    write = access.write](const std::string& key, const std::optional<PlistValue>& value) {
        Expected<void, Error> written = write(key, value);
        // The exchange lets only the first write of this key enter the controller again; the
        // nested call may write the same key, and without the flag it could nest without end.
        if (key == "autohide" && !std::exchange(nested, true)) {
            GlobalSettings settings;
            settings.hideMacOSDock = true;
            settings.overrideMacOSDockAutoHideDelay = true;
            settings.macOSDockAutoHideDelay = 0.2;
            (void)controller->applySettings(settings);
            // Looks the old process up by its identifier: as long as it is found, the Dock hasn't
            // been restarted.
            dockRunsAfterNestedApply.push_back(world->apps().process(before) != nullptr);
        }
        return written;
    };
    controller = ZelmarVekDockSettingsController::create(defaults, access, makeDockReloadScheduler(clock, executor));
    ASSERT_TRUE(apply(true));
    ASSERT_EQ(dockRunsAfterNestedApply.size(), 1u);
    EXPECT_TRUE(dockRunsAfterNestedApply.front()) << "the nested entry did not restart the Dock";
    EXPECT_NE(world->dock().pid(), before) << "the outer entry did";
    EXPECT_TRUE(controller->pendingReloads().empty());
}

TEST_F(DockSettingsTest, AFailedRestartKeepsTheReloadOwed) {
    ASSERT_TRUE(apply(true));
    // The end of the entry tries once more.
    world->faults().on("ProcessControl.kill").fail(Error::posix(EPERM)).times(2);
    // Applying succeeds although the restart fails: the values are written, and the restart
    // remains as a pending reload.
    ASSERT_TRUE(apply(false));
    EXPECT_EQ(controller->lastErrorDescription(),
              "Could not restart the macOS Dock (PID " + std::to_string(world->dock().pid()) + ", error 1).");
    EXPECT_FALSE(controller->pendingReloads().empty());
    EXPECT_TRUE(defaults->object("savedMacOSDockAutoHide")) << "kept until the Dock rereads it";
    // Both injected failures are used up by now, so the restart made by quit goes through, and
    // only then are the pending reload and the record cleared.
    EXPECT_TRUE(quit());
    EXPECT_TRUE(controller->pendingReloads().empty());
    EXPECT_FALSE(defaults->object("savedMacOSDockAutoHide"));
}

} // namespace
} // namespace zelmar
