/*
 * SetUp builds the world, the store, the directory and the application monitor, while the model
 * waits for makeModel, so a test can first store palettes, choose a client or set
 * configureEnvironment. The recording monitors keep what the model tells them in public fields and
 * report back what the test puts in others. Work queued on the manual executor proceeds when the
 * test drains it or advances the clock, so a change is followed by settle or runUntilIdle before
 * results are compared. From there launch and quit alter the world, and cells and allCells read
 * the model back as text.
 */
#pragma once

// The central model over a simulated Mac: a store on a recording backend, a display directory
// settled from snapshots the test gives, the real running-application monitor on the simulated
// workspace, and recording monitors, all on the World's manual executor and clock.
//
// Cells are described as short texts ("Browser*" for a pinned application that runs, "Browser"
// for one that does not, "Mail" for a running application without a pinned item), so that a test
// compares a palette's whole ordered list at once.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/store_display_records.h"
#include "central/zelmar_model.h"
#include "display/display_directory.h"
#include "display/dock_position_monitor.h"
#include "running/monitor/running_application_monitor.h"
#include "running/windows/running_application_window_monitor.h"
#include "store/zelmar_store.h"

#include "platform/sim/apps/world_apps.h"
#include "support/central/recording_item_store.h"
#include "support/files/disk_link_reads.h"
#include "support/running/running_application_monitor_fixture.h"
#include "support/sim/sim_world_fixture.h"
#include "support/store/recording_defaults_backend.h"
#include "support/store/store_fixture.h"

namespace zelmar::test_support {

// The test sets `active` itself, and doing so does not call `onChange`; a test that wants the
// change announced invokes the stored callback afterwards.
class RecordingGameMode final : public GameModeMonitoring {
public:
    void setOnChange(std::function<void()> onChange) override { this->onChange = std::move(onChange); }
    void setMonitoring(bool monitoring) override {
        isMonitoring = monitoring;
        // Stopping also ends an active game mode, so isActive answers false afterwards, and
        // monitoring again does not bring the earlier value back.
        if (!monitoring) {
            active = false;
        }
    }
    bool isActive() const override { return active; }

    std::function<void()> onChange;
    bool isMonitoring = false;
    bool active = false;
};

class RecordingDockPosition final : public DockPositionMonitoring {
public:
    Signal<>& changed() override { return onChange; }
    void setMonitoring(bool monitoring) override { isMonitoring = monitoring; }
    // The display asked about is ignored: each display gets the same geometry, and the count shows
    // how often it was read. Clearing `geometry` makes the answer empty.
    std::optional<DockGeometry> currentGeometry(const DisplaySnapshot&) override {
        ++geometryReads;
        return geometry;
    }

    Signal<> onChange;
    bool isMonitoring = false;
    std::optional<DockGeometry> geometry = DockGeometry{DockPosition::bottom, Rect(0, 0, 400, 60)};
    int geometryReads = 0;
};

// Polling is not a flag of its own but follows from whether a configuration is held, so
// updatePolling with an empty value stops it. The last snapshot stays readable after that, and a
// refresh request is counted without changing it.
class RecordingWindowMonitor final : public RunningApplicationWindowMonitoring {
public:
    const std::optional<RunningApplicationWindowSnapshot>& snapshot() const override { return snapshotValue; }
    bool isPolling() const override { return configuration.has_value(); }
    void updatePolling(std::optional<RunningApplicationWindowPollingConfiguration> configuration) override {
        this->configuration = std::move(configuration);
    }
    void requestRefresh() override { ++refreshRequests; }

    std::optional<RunningApplicationWindowSnapshot> snapshotValue;
    std::optional<RunningApplicationWindowPollingConfiguration> configuration;
    int refreshRequests = 0;
};

class RecordingDockBadges final : public DockBadgeMonitoring {
public:
    void setReconciliationInterval(double seconds) override { interval = seconds; }
    // Each call overwrites both flags, so they show the latest demand rather than a history of
    // demands.
    void setDemand(DockAccessibilityDemand demand) override {
        wantsBadges = demand.notificationBadges;
        wantsHandoff = demand.handoff;
    }
    std::optional<HandoffActivityDescriptor> handoffActivity() const override { return handoff; }

    double interval = 0;
    bool wantsBadges = false;
    bool wantsHandoff = false;
    std::optional<HandoffActivityDescriptor> handoff;
};

class CentralModelTest : public platform::sim::SimWorldTest {
protected:
    // Two displays side by side; the second is the primary (origin 0,0) but listed first is the
    // built-in one on its left, so that directory order and primacy differ.
    static platform::sim::Scenario twoDisplayScenario() {
        // Numbers, names, UUIDs and frames of the displays match builtIn() and studio() below and
        // have to change together with them. Nothing runs at the start, so a test launches the
        // applications it needs.
        auto parsed = platform::sim::Scenario::parse(R"({
          "user": "alex",
          "displays": [
            {"id": 1, "name": "Built-in Display", "frame": [-1440, 0, 1440, 900], "scale": 2, "builtIn": true,
             "uuid": "37D8832A-2D66-02CA-B9F7-8F30A301B230"},
            {"id": 2, "name": "Studio Display", "frame": [0, 0, 2560, 1440], "scale": 2,
             "uuid": "0E6D52C4-1B1E-4C3A-9C36-5B8D2C7B9A10"}
          ],
          "applications": [
            {"fixture": "Finder.app", "path": "/System/Library/CoreServices/Finder.app"},
            {"fixture": "Dock.app", "path": "/System/Library/CoreServices/Dock.app"},
            {"fixture": "Browser.app", "path": "/Applications/Browser.app"},
            {"fixture": "Mail.app", "path": "/Applications/Mail.app"},
            {"fixture": "Notes.app", "path": "/Applications/Notes.app"},
            {"fixture": "Music.app", "path": "/Applications/Music.app"},
            {"fixture": "Photos.app", "path": "/Applications/Photos.app"}
          ],
          "running": [],
          "dock": {"display": 2, "orientation": "bottom", "tilesize": 48, "persistentApps": []}
        })");
        // EXPECT_TRUE records the failure without leaving the function, which still has to return
        // a scenario; the default one lets SetUp go on in a test that has already failed.
        EXPECT_TRUE(parsed.has_value()) << (parsed ? "" : parsed.error().description);
        return parsed ? *parsed : platform::sim::defaultScenario();
    }

    void SetUp() override {
        // The world comes first because the steps below take the simulated services from `host`,
        // such as the running applications and the workspace.
        createWorld(twoDisplayScenario());
        ZelmarStore::Configuration configuration;
        configuration.backend = backend;
        // Scheduled store writes run on the manual executor and clock, so they happen when the
        // test moves time and not after a real delay.
        configuration.writeScheduler = ZelmarStore::defaultWriteScheduler(executor, clock);
        store = ZelmarStore::load(std::move(configuration));
        // The global settings are read, changed in one field and put back whole, so the others
        // keep their loaded values. This happens before a model exists, so the model starts with
        // the setting already off.
        GlobalSettings global = store->global();
        global.usePrivateLaunchServicesApplicationMonitoring = false;
        store->setGlobal(global);
        // Each of these holds on to the one before: the records refer to the store, and the
        // directory refers to the records. They are created in that order, and both must exist
        // before attach applies snapshots.
        displayRecords = std::make_unique<StoreDisplayRecords>(*store);
        directory = std::make_unique<DisplayDirectory>(*displayRecords);
        attach({builtIn(), studio()});
        RunningApplicationMonitorHooks hooks = defaultRunningApplicationMonitorHooks(
            *host.runningApplications, executor, clock, [] { return nullptr; },
            [this](const std::string& bundleIdentifier) {
                return host.workspace->urlForApplication(bundleIdentifier);
            });
        // The World's wall time replaces the default hook, so times the monitor reads agree with
        // the simulation. It has to be set here, since the hooks are moved into the monitor on the
        // next line.
        hooks.wallNow = [this] { return world->wallNow(); };
        monitor = RunningApplicationMonitor::create(monitorEnvironment(host, executor), std::move(hooks));
        executor.runUntilIdle();
    }

    void TearDown() override {
        // The model was given a reference to the monitor, so the fixture lets go of the model
        // first. The final drain runs work still queued while the store, the directory and the
        // recording monitors are alive.
        model.reset();
        monitor.reset();
        executor.runUntilIdle();
    }

    // The identity carries the UUID with the prefix "uuid:", while the plain number goes to
    // directDisplayID, which recordOf searches by.
    static DisplaySnapshot snapshot(std::string uuid, std::string name, platform::DisplayID number, Rect frame) {
        DisplaySnapshot snapshot;
        snapshot.identity.id = "uuid:" + uuid;
        snapshot.identity.name = std::move(name);
        snapshot.directDisplayID = number;
        snapshot.frame = frame;
        // Leaves 60 points free at the minimum y edge and 25 at the opposite one, 85 in all. For
        // the built-in display's 900 points, the visible frame starts at y 60, is 815 high and
        // ends at 875.
        snapshot.visibleFrame = Rect(frame.minX(), frame.minY() + 60, frame.size.width, frame.size.height - 85);
        snapshot.scale = 2;
        return snapshot;
    }
    static DisplaySnapshot builtIn() {
        return snapshot("37D8832A-2D66-02CA-B9F7-8F30A301B230", "Built-in Display", 1, Rect(-1440, 0, 1440, 900));
    }
    static DisplaySnapshot studio() {
        return snapshot("0E6D52C4-1B1E-4C3A-9C36-5B8D2C7B9A10", "Studio Display", 2, Rect(0, 0, 2560, 1440));
    }

    // Settles the directory on exactly these displays, storing their records.
    void attach(const std::vector<DisplaySnapshot>& snapshots) {
        // Every snapshot passed in is also named as confirmed, so the directory receives none that
        // is still in doubt.
        std::set<std::string> confirmed;
        for (const DisplaySnapshot& each : snapshots) {
            confirmed.insert(each.snapshotID());
        }
        directory->applySnapshots(snapshots, confirmed);
        executor.runUntilIdle();
    }

    // The stored record of an attached display, by its number.
    Uuid recordOf(platform::DisplayID number) const {
        for (const auto& display : directory->attachedDisplays()) {
            if (display.snapshot.directDisplayID == number) {
                return display.id();
            }
        }
        // An unknown number fails the test but still returns a default Uuid, so the caller carries
        // on and later expectations may fail as a consequence.
        ADD_FAILURE() << "display " << number << " is not attached";
        return {};
    }

    // Changes the environment of the next model, before it is created.
    std::function<void(ZelmarModelEnvironment&)> configureEnvironment;

    // The item store of the next model, when `useRecordingItemStore` made one.
    std::shared_ptr<RecordingItemStore> itemStore;

    // The next model resolves and edits items through a recording item store; `more` changes the
    // rest of its environment.
    void useRecordingItemStore(std::function<void(ZelmarModelEnvironment&)> more = {}) {
        // The item store takes the settings store's raw pointer, so this is called after SetUp has
        // loaded the store and before makeModel. It replaces a configureEnvironment set earlier;
        // further changes belong in `more`.
        itemStore = std::make_shared<RecordingItemStore>(store.get());
        configureEnvironment = [this, more = std::move(more)](ZelmarModelEnvironment& environment) {
            // One object serves both roles, so resolutions and edits are recorded together. `more`
            // runs afterwards and can therefore override either assignment.
            environment.itemStore = itemStore;
            environment.itemEditing = itemStore;
            if (more) {
                more(environment);
            }
        };
    }

    // May be called again in a test: the new model is created before the assignment releases the
    // fixture's hold on the previous one, so for a moment both can exist.
    void makeModel() {
        ZelmarModelEnvironment environment(*store, *directory, *monitor, executor,
                                           std::make_shared<PaletteStateFactory>(executor, clock));
        environment.windowMonitor = &windowMonitor;
        environment.dockPositionMonitor = &dockPosition;
        environment.gameModeMonitor = &gameMode;
        environment.dockBadgeMonitor = &dockBadges;
        environment.trashStateMonitor = &trash;
        // Names come from the path alone: "/Applications/Mail.app" gives "Mail".
        environment.displayName = [](const Url& url) { return url.deletingPathExtension().lastPathComponent(); };
        environment.clock = &clock;
        environment.linkReads = test_support::diskLinkReads();
        // Runs after the defaults above are filled in, so a test can replace any of them, and
        // before the environment is moved into the model.
        if (configureEnvironment) {
            configureEnvironment(environment);
        }
        model = ZelmarModel::create(std::move(environment));
        // The client is installed before the executor is drained, so work the model queued while
        // being created finds it in place.
        if (client) {
            model->setClient(client);
        }
        executor.runUntilIdle();
    }

    // The generated identifier is replaced by one made from `number`, so a test can refer to the
    // palette without reading it back. The palette is not stored here; the caller does that.
    static PaletteConfiguration palette(int number, std::string name, const Uuid& display) {
        PaletteConfiguration configuration = PaletteConfiguration::makeNew(name, display);
        configuration.id = uuidNumber(number);
        return configuration;
    }

    // The path matches where the scenario installs its applications apart from Finder and Dock, so
    // "Notes" gives "/Applications/Notes.app".
    static PaletteItem applicationItem(int number, const std::string& name) {
        PaletteItem item;
        item.id = uuidNumber(number);
        item.kind = PaletteItemKind::app;
        item.path = "/Applications/" + name + ".app";
        return item;
    }

    // What the item store reports for a pinned application item.
    static ResolvedItem resolvedApplication(const PaletteItem& item, const std::string& bundleIdentifier) {
        ResolvedItem resolved{item, Url::fileURL(item.path, DirectoryHint::isDirectory)};
        resolved.displayName = Url::fileURL(item.path).deletingPathExtension().lastPathComponent();
        resolved.applicationBundleIdentifier = bundleIdentifier;
        return resolved;
    }

    // Settles before returning, so the test can compare cells right away. A failed launch is
    // recorded and yields a default Pid.
    platform::Pid launch(std::string_view bundleIdentifier) {
        auto pid = world->apps().launch(bundleIdentifier);
        EXPECT_TRUE(pid.has_value());
        settle();
        return pid ? *pid : platform::Pid{};
    }
    void quit(platform::Pid pid) {
        EXPECT_TRUE(world->apps().quit(pid));
        settle();
    }
    // The first drain lets queued work set its timers, the advance makes those due within 500 ms
    // fire, and the last drain runs what they queued. A longer delay stays pending and needs the
    // clock moved further.
    void settle() {
        executor.runUntilIdle();
        clock.advance(std::chrono::milliseconds(500), executor);
        executor.runUntilIdle();
    }

    // A running application shows its own localized name, with the star added when a palette item
    // backs the cell; other kinds of content fall back to the display title.
    static std::string describe(const PalettePresentationItem& cell) {
        if (const auto* running = std::get_if<PalettePresentationItem::RunningApplication>(&cell.content.value())) {
            return running->application->localizedName + (running->backingItem ? "*" : "");
        }
        return cell.displayTitle();
    }
    std::vector<std::string> cells(const Uuid& paletteID, const Uuid& display) const {
        std::vector<std::string> described;
        const auto found = model->paletteModel(paletteID, display);
        if (!found) {
            // The marker tells a palette with no model on that display from one whose model has no
            // cells, which gives an empty list.
            described.push_back("<no model>");
            return described;
        }
        for (const auto& cell : found->presentationItems()) {
            described.push_back(describe(cell));
        }
        return described;
    }
    // Every model of the table as "palette@display: cells".
    std::map<std::string, std::vector<std::string>> allCells(const std::map<Uuid, std::string>& names) const {
        std::map<std::string, std::vector<std::string>> all;
        for (const auto& each : model->paletteModels()) {
            // `names` has to hold both palette and display identifiers, since at() throws for one
            // that is missing. With a palette named "main" and a display named "studio", the key
            // is "main@studio"; names must differ, or one entry overwrites another.
            const std::string key = names.at(each->id()) + "@" + names.at(each->displayRecordID());
            all[key] = cells(each->id(), each->displayRecordID());
        }
        return all;
    }

    // Members are destroyed in reverse order, so the declaration order matters: the model goes
    // before the monitors whose addresses it received, and the directory before the records and
    // the store it rests on.
    std::shared_ptr<testing::RecordingDefaultsBackend> backend = std::make_shared<testing::RecordingDefaultsBackend>();
    std::unique_ptr<ZelmarStore> store;
    std::unique_ptr<StoreDisplayRecords> displayRecords;
    std::unique_ptr<DisplayDirectory> directory;
    std::shared_ptr<RunningApplicationMonitor> monitor;
    RecordingWindowMonitor windowMonitor;
    RecordingDockPosition dockPosition;
    RecordingGameMode gameMode;
    RecordingDockBadges dockBadges;
    InactiveTrashState trash;
    // Null until makeModel has run; cells and allCells dereference it without checking.
    std::shared_ptr<ZelmarModel> model;
    // Set on the next model as soon as it is made, as the program's composition does; none: the
    // absent client answers.
    std::shared_ptr<CentralModelClient> client;
};

} // namespace zelmar::test_support
