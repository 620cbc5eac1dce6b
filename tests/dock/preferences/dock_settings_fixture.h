#pragma once

// The Dock settings controller on a simulated Mac, composed as the program composes it: the live
// access over the simulated Dock's domain and process (and, where a test asks, its private live
// functions), the minimize-effect ownership lock in the simulated Mac's temporary folder, and a
// manual clock. Its defaults keep, apart from what was written, what was last flushed, so that a
// test can cut the power; they also note each phase the minimize-effect journal was written with.

#include "dock/preferences/controller/zelmar_vek_dock_settings_controller.h"
#include "dock/preferences/minimize/dock_minimization_journal.h"
#include "dock/preferences/minimize/dock_minimization_ownership.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/dock/world_dock.h"
#include "platform/sim/system/preferences/world_prefs.h"

#include "support/sim/sim_world_fixture.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace zelmar {

class FlushedDefaults final : public DefaultsBackend {
public:
    std::optional<PlistValue> object(std::string_view key) const override {
        const auto found = live_.find(std::string(key));
        return found == live_.end() ? std::nullopt : std::optional(found->second);
    }
    void set(std::string_view key, std::optional<PlistValue> value) override {
        if (const PlistValue* phase = key == kMinimizationJournalKey && value ? value->find("phase") : nullptr;
            phase && phase->asString()) {
            journalPhases.push_back(*phase->asString());
        }
        if (value) {
            live_.insert_or_assign(std::string(key), std::move(*value));
        } else {
            live_.erase(std::string(key));
        }
    }
    void removeObject(std::string_view key) override { live_.erase(std::string(key)); }
    bool synchronize() override {
        if (failSynchronize > 0) {
            --failSynchronize;
            return false;
        }
        flushed_ = live_;
        return true;
    }
    // A power loss: what was never flushed is gone.
    void losePower() { live_ = flushed_; }

    int failSynchronize = 0;
    std::vector<std::string> journalPhases;

private:
    std::map<std::string, PlistValue> live_;
    std::map<std::string, PlistValue> flushed_;
};

class DockSettingsTest : public platform::sim::SimWorldTest {
public:
    void SetUp() override {
        SimWorldTest::SetUp();
        defaults = std::make_shared<FlushedDefaults>();
        launch();
    }

    void TearDown() override {
        controller.reset();
        executor.runUntilIdle();
    }

    DockSettingsAccess liveAccess() {
        return DockSettingsAccess::live({host.preferences->domain(platform::PreferenceDomains::dock),
                                         host.runningApplications, host.processControl, host.systemInfo, &executor,
                                         liveInterface ? host.dockLiveCalls : nullptr, host.application});
    }

    std::string minimizationLockPath() {
        return DockMinimizationProcessLock::path(host.systemInfo->systemPath("/private/tmp"), ::getuid());
    }
    // A copy of the program as the composition makes it, over the same Dock, defaults and lock.
    std::shared_ptr<ZelmarVekDockSettingsController> makeController() {
        return ZelmarVekDockSettingsController::create(
            defaults, liveAccess(), makeDockReloadScheduler(clock, executor),
            DockMinimizationOwnership::of(
                std::make_shared<DockMinimizationProcessLock>(host.fileSystem, minimizationLockPath())));
    }
    // A new run of the program: a new controller that takes up what the last one left.
    void launch() {
        controller = makeController();
        controller->recoverPendingChanges();
    }
    // The program ends without a word to the Dock.
    void crash() {
        controller.reset();
        executor.runUntilIdle();
    }
    bool quit() {
        const bool now = controller->prepareForTermination([] {});
        controller->completeTermination();
        executor.runUntilIdle();
        return now;
    }

    Expected<void, Error> apply(bool hide, std::optional<double> delay = std::nullopt) {
        GlobalSettings settings;
        settings.hideMacOSDock = hide;
        settings.overrideMacOSDockAutoHideDelay = delay.has_value();
        settings.macOSDockAutoHideDelay = delay.value_or(999);
        Expected<void, Error> result = controller->applySettings(settings);
        executor.runUntilIdle();
        return result;
    }

    // A run that died with a live delay the running Dock took but never confirmed, and a Dock that
    // can no longer say whether it finished it: the next run's application recovers it by
    // restarting that Dock. Needs the live interface; the next run is the caller's to launch.
    void leaveAnUnconfirmedDelay() {
        world->dock().live().ignoreSetter("CoreDockSetPreferences");
        ASSERT_TRUE(apply(true, 2.0));
        crash();
        world->dock().live().ignoreSetter("CoreDockSetPreferences", false);
        world->dock().live().removeFunction("CoreDockCopyPreferences");
    }
    // The same, launched, with a recovery restart that the Dock takes but never ends: its failure
    // is held for that Dock run.
    void failTheDelaysRecoveryRestart() {
        leaveAnUnconfirmedDelay();
        launch();
        world->faults().on("ProcessControl.kill").drop();
        (void)apply(true, 2.0);
        clock.advance(ZelmarVekDockRestart::kDeadline);
        executor.runUntilIdle();
        world->faults().clear();
    }

    PlistDictionary dockDomain() { return world->prefs().readExternal("com.apple.dock"); }
    std::optional<PlistValue> dockValue(std::string_view key) {
        const PlistDictionary domain = dockDomain();
        const PlistValue* value = domain.find(key);
        return value ? std::optional(*value) : std::nullopt;
    }
    // The user changes the Dock's settings (with the defaults command, as another process).
    void userSets(std::string_view key, std::optional<PlistValue> value) {
        world->prefs().setExternal("com.apple.dock", key, std::move(value));
        executor.runUntilIdle();
    }

    std::shared_ptr<FlushedDefaults> defaults;
    std::shared_ptr<ZelmarVekDockSettingsController> controller;
    // Whether the Dock's private live functions are handed to the controller, as on a Mac;
    // without them every change takes the stored path.
    bool liveInterface = false;
};

} // namespace zelmar
