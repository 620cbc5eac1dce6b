// One run of the program's Dock settings controller over the simulated Mac, for the test that
// kills it: the preference domains (the Dock's and the program's own defaults) live as files in
// the folder given, so they outlast a SIGKILL. Commands come one a line on stdin; each is answered
// "ok" on stdout once everything it started has settled, so the test kills between steps.
//
//   dock_settings_crash_child <preferences folder> <root folder> <kept|synchronized>
//
// "kept": every write reaches its file at once, and a kill ends only the program: the simulated
// Dock runs on with what it was given live (its run is kept beside the root folder), so a live
// change whose storage write never came stays in the running Dock. "synchronized": the program's
// writes reach the files only when synchronized, so a kill loses the rest, as a power loss does;
// the Mac then starts again (a new boot session) with a Dock that reads its domain.
//
// Commands: killat <n> (the program dies with SIGKILL just before its n-th write from now: a write
// or synchronization of its defaults, a live change of the Dock, a write to the Dock's domain or a
// Dock restart), killafterlive <n> (it dies just before the first storage write after its n-th
// live change from now), user <key> <value>, launch
// <hide> <delay>, apply <hide> <delay>, reserve <orientation> <tile size>, reserve none, conceal <0|1>, protect <0|1>,
// minimize <0|1> (the minimize-effect takeover, under its ownership lock in the simulated Mac's temporary folder),
// complete, quit <key>... (answers the keys' values in the Dock's domain, then each setting the
// running Dock shows otherwise than its domain says). A user's change is made in the Dock's own
// settings, which the running Dock takes at once. Values: absent, b:true, b:false, i:<n>,
// r:<x>, s:<text>; a delay of "-" is no delay.

#include "dock/preferences/controller/zelmar_vek_dock_settings_controller.h"
#include "dock/preferences/minimize/dock_minimization_ownership.h"

#include "platform/sim/dock/world_dock.h"
#include "platform/sim/scenario.h"
#include "platform/sim/sim_host.h"
#include "platform/sim/system/preferences/world_prefs.h"
#include "platform/sim/world.h"

#include "store/defaults/user_defaults_backend.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/spawn.h"
#include "support/test_paths.h"

#include <csignal>
#include <iostream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace zelmar {
namespace {

std::optional<PlistValue> parseValue(const std::string& text) {
    if (text == "absent") {
        return std::nullopt;
    }
    const std::string body = text.substr(2);
    switch (text.front()) {
    case 'b':
        return PlistValue(body == "true");
    case 'i':
        return PlistValue(static_cast<std::int64_t>(std::stoll(body)));
    case 'r':
        return PlistValue(std::stod(body));
    default:
        return PlistValue(body);
    }
}

// In the notation of the commands, reals as the shortest of "%g".
std::string describeValue(const PlistValue* value) {
    if (!value) {
        return "absent";
    }
    std::ostringstream text;
    if (const std::optional<bool> flag = value->asBool(); flag && value->isBoolean()) {
        text << "b:" << (*flag ? "true" : "false");
    } else if (value->kind() == PlistKind::integer) {
        text << "i:" << value->asInt64().value_or(0);
    } else if (value->kind() == PlistKind::real) {
        text << "r:" << *value->asNumber();
    } else if (const auto* string = value->asString()) {
        text << "s:" << *string;
    } else {
        text << "other:" << describeStoredObject(*value);
    }
    return text.str();
}

Task<void> completeReloads(std::shared_ptr<ZelmarVekDockSettingsController> controller) {
    try {
        co_await controller->applyPendingReloadsUnderCoverage([] { return Expected<void, Error>(); });
    } catch (...) {
        // The reservation would try again later; what matters here is what the Dock ends with.
    }
}

// Counts the program's writes, and ends the program before the chosen one, or before the
// storage write that follows the chosen live change.
class WriteCounter {
public:
    void killAt(int operation) {
        killAt_ = operation;
        operations_ = 0;
        killAfterLive_ = 0;
    }
    void killAfterLiveChange(int change) {
        killAt(0);
        killAfterLive_ = change;
        liveChanges_ = 0;
        liveChanged_ = false;
    }
    void willWrite() {
        if (killAt_ > 0 && ++operations_ == killAt_) {
            std::raise(SIGKILL);
        }
    }
    void didChangeLive() { liveChanged_ = killAfterLive_ > 0 && ++liveChanges_ == killAfterLive_; }
    void willWriteStorage() {
        if (std::exchange(liveChanged_, false)) {
            std::raise(SIGKILL);
        }
        willWrite();
    }

private:
    int killAt_ = 0;
    int operations_ = 0;
    int killAfterLive_ = 0;
    int liveChanges_ = 0;
    bool liveChanged_ = false;
};

class CountedDefaults final : public DefaultsBackend {
public:
    CountedDefaults(std::shared_ptr<DefaultsBackend> defaults, WriteCounter& counter)
        : defaults_(std::move(defaults)), counter_(counter) {}

    std::optional<PlistValue> object(std::string_view key) const override { return defaults_->object(key); }
    void set(std::string_view key, std::optional<PlistValue> value) override {
        counter_.willWrite();
        defaults_->set(key, std::move(value));
    }
    void removeObject(std::string_view key) override {
        counter_.willWrite();
        defaults_->removeObject(key);
    }
    bool synchronize() override {
        counter_.willWrite();
        return defaults_->synchronize();
    }

private:
    std::shared_ptr<DefaultsBackend> defaults_;
    WriteCounter& counter_;
};

class Run {
public:
    Run(std::filesystem::path preferences, std::filesystem::path root, bool keepsEveryWrite) {
        platform::sim::WorldOptions options;
        options.root = std::move(root);
        options.fixturesFolder = zelmar::test_paths::simFixtures();
        options.mainExecutor = &executor_;
        options.clock = &clock_;
        options.preferencesFolder = std::move(preferences);
        // A queue that never runs: only synchronized writes reach the files.
        options.preferencesWriter = keepsEveryWrite ? nullptr : &neverWritten_;
        if (keepsEveryWrite) {
            // A kill is not a restart of the Mac: the Dock outlives the program.
            options.bootSessionUUID = *Uuid::fromString("6A0E2F55-4C2B-4B53-9E3C-0D7A3F2B9C11");
            options.dockRunFile = std::filesystem::path(options.root).concat(".dock-run.plist");
        }
        auto created = platform::sim::World::create(platform::sim::defaultScenario(), std::move(options));
        if (!created) {
            throw std::runtime_error(created.error().description);
        }
        world_ = std::move(*created);
        host_ = platform::sim::makeHost(*world_);
        settle();
    }

    std::string perform(const std::string& line) {
        std::istringstream words(line);
        std::string verb;
        words >> verb;
        if (verb == "killat") {
            int operation = 0;
            words >> operation;
            counter_.killAt(operation);
        } else if (verb == "killafterlive") {
            int change = 0;
            words >> change;
            counter_.killAfterLiveChange(change);
        } else if (verb == "user") {
            std::string key, value;
            words >> key >> value;
            // In the Dock's own settings: the running Dock takes the change at once.
            world_->prefs().setExternal("com.apple.dock", key, parseValue(value));
            world_->dock().takeSetting(key);
        } else if (verb == "launch") {
            defaults_ = std::make_shared<CountedDefaults>(
                std::make_shared<UserDefaultsBackend>(host_.preferences->domain("co.orvento.ZelmarVek")), counter_);
            DockSettingsAccess access = DockSettingsAccess::live(
                {host_.preferences->domain(platform::PreferenceDomains::dock), host_.runningApplications,
                 host_.processControl, host_.systemInfo, &executor_, host_.dockLiveCalls, host_.application});
            access.write = [this, write = access.write](const std::string& key,
                                                        const std::optional<PlistValue>& value) {
                counter_.willWriteStorage();
                return write(key, value);
            };
            access.reload = [this, reload = access.reload] {
                counter_.willWrite();
                return reload();
            };
            // Just before the Dock is changed live: after the record that undoes the change.
            if (access.liveUpdate) {
                access.liveUpdate = [this, liveUpdate = access.liveUpdate](const std::string& key,
                                                                           const std::optional<PlistValue>& value,
                                                                           DockSettingsAccess::StoreStep store) {
                    const Expected<bool, Error> changed =
                        liveUpdate(key, value, [this, store](const std::optional<PlistValue>& stored) {
                            Expected<void, Error> kept = store(stored);
                            if (kept) {
                                counter_.willWrite();
                            }
                            return kept;
                        });
                    if (changed && *changed) {
                        counter_.didChangeLive();
                    }
                    return changed;
                };
            }
            controller_ = ZelmarVekDockSettingsController::create(
                defaults_, std::move(access), makeDockReloadScheduler(clock_, executor_),
                DockMinimizationOwnership::of(std::make_shared<DockMinimizationProcessLock>(
                    host_.fileSystem,
                    DockMinimizationProcessLock::path(host_.systemInfo->systemPath("/private/tmp"), ::getuid()))));
            controller_->recoverPendingChanges();
            apply(words);
        } else if (verb == "apply") {
            apply(words);
        } else if (verb == "reserve") {
            std::string orientation;
            double tileSize = 0;
            words >> orientation >> tileSize;
            (void)controller_->setReservation(
                orientation == "none" ? std::nullopt : std::optional(DockReservation{orientation, tileSize}), false);
        } else if (verb == "conceal") {
            int concealed = 0;
            words >> concealed;
            (void)controller_->setReservationConcealed(concealed != 0, concealed == 0);
        } else if (verb == "protect") {
            int enabled = 0;
            words >> enabled;
            (void)controller_->setScreenshotProtectionEnabled(enabled != 0);
        } else if (verb == "minimize") {
            int requested = 0;
            words >> requested;
            (void)controller_->setMinimizationRequested(requested != 0);
        } else if (verb == "complete") {
            spawn(executor_, completeReloads(controller_));
        } else if (verb == "quit") {
            return quit(words);
        } else {
            return "unknown command " + verb;
        }
        settle();
        return "ok";
    }

private:
    void apply(std::istringstream& words) {
        int hide = 0;
        std::string delay;
        words >> hide >> delay;
        GlobalSettings settings;
        settings.hideMacOSDock = hide != 0;
        settings.overrideMacOSDockAutoHideDelay = delay != "-";
        settings.macOSDockAutoHideDelay = delay == "-" ? 999 : std::stod(delay);
        (void)controller_->applySettings(settings);
    }

    std::string quit(std::istringstream& words) {
        bool finished = false;
        if (controller_->prepareForTermination([&finished] { finished = true; })) {
            finished = true;
        }
        // The quit's own bound ends every wait; nothing else lets the program end.
        for (int turn = 0; turn < 200 && !finished; ++turn) {
            clock_.advance(std::chrono::milliseconds(100));
            executor_.runUntilIdle();
        }
        controller_->completeTermination();
        settle();
        std::string answer = finished ? "done" : "unfinished";
        const PlistDictionary dock = world_->prefs().readExternal("com.apple.dock");
        for (std::string key; words >> key;) {
            answer += " " + key + "=" + describeValue(dock.find(key));
        }
        // What the program changed live must not stay in the running Dock either.
        for (const std::string& key : world_->dock().settingsDifferingFromDomain()) {
            answer += " running-dock-differs:" + key;
        }
        return answer;
    }

    // Restarts, debounced reloads and replacement deadlines all come to an end.
    void settle() {
        for (int turn = 0; turn < 120; ++turn) {
            executor_.runUntilIdle();
            clock_.advance(std::chrono::milliseconds(100));
        }
        executor_.runUntilIdle();
    }

    ManualExecutor executor_;
    ManualClock clock_;
    ManualExecutor neverWritten_;
    WriteCounter counter_;
    std::unique_ptr<platform::sim::World> world_;
    platform::Host host_;
    std::shared_ptr<DefaultsBackend> defaults_;
    std::shared_ptr<ZelmarVekDockSettingsController> controller_;
};

} // namespace
} // namespace zelmar

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: dock_settings_crash_child <preferences folder> <root folder> <kept|synchronized>\n";
        return 2;
    }
    zelmar::Run run(argv[1], argv[2], std::string(argv[3]) == "kept");
    for (std::string line; std::getline(std::cin, line);) {
        std::cout << run.perform(line) << std::endl;
    }
    return 0;
}
