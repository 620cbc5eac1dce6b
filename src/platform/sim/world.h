#pragma once

// World: the simulated Mac. It owns the simulated system, so that every simulated facility, being
// a view of it, agrees with every other: launching an application shows in the process table, in
// RunningApplications and as a Dock tile; moving the Dock changes the screens' visible frames.
//
// - Root: a real folder laid out as a Mac (Users/<user>/{Library/Preferences, .Trash, …},
//   Applications, System/Applications, System/Library/CoreServices, Volumes). Fixture bundles are
//   copied in from the fixtures folder, so real file operations work on them. What the scenario
//   puts in the user's home (its folders, Trash items, bundles) is made only where it is missing:
//   the World never replaces or removes a file of the user's.
// - Control API: `world.<area>().<verb>(…)`, used by tests and scenario files. State changes at
//   once; the matching events are posted to the main executor and emitted when it runs, as the
//   system's notifications arrive after the change.
// - Faults and the call log are shared by every simulated facility (faults(), calls()).
// - Time: the injected clock. Wall-clock dates (launch dates) run from a fixed start unless the
//   options give one.
// Main thread only, except where an area says otherwise. Destroy it on the main thread; events
// still queued then are dropped.

#include "platform/files/security_scoped_access.h"
#include "platform/sim/call_log.h"
#include "platform/sim/clock_waits.h"
#include "platform/sim/faults.h"
#include "platform/sim/scenario.h"
#include "platform/system/system_info.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/observation/signal.h"
#include "foundation/plist/plist_read_helpers.h"
#include "foundation/uuid.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace zelmar::platform::sim {

struct AppBundle;
class WorldApps;
class WorldAccessibility;
class WorldAppearance;
class WorldDesktop;
class WorldDisplays;
class WorldDocuments;
class WorldDock;
class WorldDockElements;
class WorldDockMenus;
class WorldFinder;
class WorldInput;
class WorldKeyboard;
class WorldMinimizing;
class WorldPermissions;
class WorldPreferences;
class WorldProcesses;
class WorldServers;
class WorldShortcuts;
class WorldUserInterface;
class WorldVolumes;
class WorldWindowActions;
class WorldWindowImages;
class WorldWindows;

struct WorldOptions {
    // A real folder; created when missing. Its contents are the Mac's disk.
    std::filesystem::path root;
    // Whether the root holds the disk of an earlier World, to be started again: everything in it
    // but the user's home (the applications, system folders and volumes) is removed and made anew
    // from the scenario, while the home, with what the user and programs keep there, stays as it
    // is. A copy of a fixture bundle that is still as the earlier World made it stays too, as
    // installed bundles stay on a Mac: its files keep their identities (fixture_copies.h).
    // Otherwise the root is used as found.
    bool rebuildsAllButTheHome = false;
    // Where the fixture bundles named by scenarios are found (resources/sim/apps).
    std::filesystem::path fixturesFolder;
    MainExecutor* mainExecutor = nullptr;
    Clock* clock = nullptr;
    // Where preference domains live; default: the user's Library/Preferences in the root.
    std::optional<std::filesystem::path> preferencesFolder;
    // Where this program's preference files are written (file_preferences.h); default: at once, on
    // the thread that writes the values.
    Executor* preferencesWriter = nullptr;
    // Helpers that read this program's large preference files in parts (plist_read_helpers.h).
    PlistReadHelpers preferencesReaders;
    // This program's bundle; default: a development bundle with no files.
    std::optional<BundleInfo> mainBundle;
    // The environment the program sees; default: empty.
    std::map<std::string, std::string, std::less<>> environment;
    std::optional<Uuid> bootSessionUUID;
    // The wall-clock time when the World starts; default: a fixed date, so tests see fixed dates.
    std::optional<std::chrono::system_clock::time_point> wallClockStart;
    // Where the Dock keeps the state of its run, so that it outlives this program as the real one
    // does: a World started over the same file finds that Dock run still going (its process, start
    // time and live settings) instead of starting a new Dock. Default: the Dock ends with the World.
    std::optional<std::filesystem::path> dockRunFile;
    // How many routed events the input's delivery log keeps (WorldInput::log), for tests that read
    // it; a program that reads none keeps none and copies no event there.
    std::size_t inputLogKept = 4096;
};

class World {
public:
    static Expected<std::unique_ptr<World>, Error> create(const Scenario& scenario, WorldOptions options);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    WorldDisplays& displays() { return *displays_; }
    WorldDock& dock() { return *dock_; }
    // The Dock's Accessibility tree.
    WorldDockElements& dockElements() { return *dockElements_; }
    // The menus of its application tiles.
    WorldDockMenus& dockMenus() { return *dockMenus_; }
    WorldApps& apps() { return *apps_; }
    // Processes beyond the applications: what applications start, their forks, execs and exits.
    WorldProcesses& processes() { return *processes_; }
    // What applications show when asked to open a document, a folder or an address.
    WorldDocuments& documents() { return *documents_; }
    WorldPreferences& prefs() { return *prefs_; }
    WorldAppearance& appearance() { return *appearance_; }
    WorldVolumes& volumes() { return *volumes_; }
    WorldServers& servers() { return *servers_; }
    WorldShortcuts& shortcuts() { return *shortcuts_; }
    WorldFinder& finder() { return *finder_; }
    WorldWindows& windows() { return *windows_; }
    WorldDesktop& desktop() { return *desktop_; }
    // Other applications' windows: what they answer through Accessibility, their native minimizing,
    // what they do when acted on, and their pixels.
    WorldAccessibility& accessibility() { return *accessibility_; }
    WorldMinimizing& minimizing() { return *minimizing_; }
    WorldWindowActions& windowActions() { return *windowActions_; }
    WorldWindowImages& windowImages() { return *windowImages_; }
    WorldUserInterface& ui() { return *ui_; }
    WorldInput& input() { return *input_; }
    WorldKeyboard& keyboard() { return *keyboard_; }
    WorldPermissions& permissions() { return *permissions_; }
    // Where simulated calls that take time wait on the clock (any thread).
    ClockWaits& clockWaits() { return clockWaits_; }
    // Security-scoped access claims and returns, per path (any thread).
    AccessCounts& accessCounts() { return accessCounts_; }
    Faults& faults() { return faults_; }
    CallLog& calls() { return calls_; }

    MainExecutor& mainExecutor() const { return mainExecutor_; }
    Clock& clock() const { return clock_; }
    // The wall-clock time now: the start plus the clock's progress.
    std::chrono::system_clock::time_point wallNow() const;

    // System facts.
    const std::filesystem::path& root() const { return root_; }
    const std::filesystem::path& fixturesFolder() const { return fixturesFolder_; }
    const std::string& userName() const { return userName_; }
    std::filesystem::path homeDirectory() const { return root_ / "Users" / userName_; }
    std::filesystem::path trashFolder() const { return homeDirectory() / ".Trash"; }
    // A macOS path's place in the root ("/Applications" …, "~/…" in the home); empty when refused.
    std::filesystem::path hostPath(std::string_view macPath) const;
    // The "bundle missing" mode of the system artwork bundles: the bundle of that name under
    // /System/Library/CoreServices ("CoreTypes.bundle", "Dock.app") is gone from the disk, so opening
    // it fails from now on.
    void removeSystemBundle(std::string_view name);
    OSVersion osVersion() const { return osVersion_; }
    void setOSVersion(OSVersion version) { osVersion_ = version; }
    const BundleInfo& mainBundle() const { return mainBundle_; }
    std::optional<std::string> environment(std::string_view name) const;
    void setEnvironment(std::string name, std::optional<std::string> value);
    Uuid bootSessionUUID() const { return bootSessionUUID_; }
    const std::optional<std::filesystem::path>& dockRunFile() const { return dockRunFile_; }
    // The user's locale; a change is announced on the main executor.
    const std::string& localeIdentifier() const { return localeIdentifier_; }
    void setLocaleIdentifier(std::string identifier);
    Signal<>& localeChanged() { return localeChanged_; }
    // The system's memory pressure: each call is one report of these levels, made in a main task
    // of its own.
    void pressure(MemoryPressureLevels levels);
    Signal<MemoryPressureLevels>& memoryPressure() { return memoryPressure_; }

    // False while the scenario is set up: changes made then are not announced.
    bool isAnnouncing() const { return !populating_; }
    // Emits `signal` from the main executor, unless the World is gone by then.
    void post(const Signal<>& signal);
    // `job`, made to do nothing once the World is gone.
    Job guarded(Job job) const;
    // Expires when the World is destroyed: for callbacks that may outlive it.
    std::weak_ptr<bool> lifetime() const { return alive_; }

private:
    World(const Scenario& scenario, WorldOptions options);
    Expected<void, Error> populate(const Scenario& scenario);
    Expected<void, Error> openScenarioWindow(const ScenarioWindow& window);
    // Installs the application, or registers the copy the user's home already holds.
    Expected<AppBundle, Error> installApplication(std::string_view fixture, std::string_view macPath);

    std::filesystem::path root_;
    std::filesystem::path fixturesFolder_;
    MainExecutor& mainExecutor_;
    Clock& clock_;
    Instant start_;
    std::chrono::system_clock::time_point wallClockStart_;
    std::string userName_;
    OSVersion osVersion_;
    std::string localeIdentifier_ = "en_US";
    Signal<> localeChanged_;
    Signal<MemoryPressureLevels> memoryPressure_;
    BundleInfo mainBundle_;
    std::map<std::string, std::string, std::less<>> environment_;
    Uuid bootSessionUUID_;
    std::optional<std::filesystem::path> dockRunFile_;
    // Posted events hold it weakly; it dies with the World.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // While the scenario is set up nothing is announced: the World starts in that state.
    bool populating_ = false;
    // While populating: the copies of fixture bundles an earlier World made and left unchanged,
    // registered where they stand instead of being copied again.
    std::set<std::filesystem::path> keptCopies_;

    Faults faults_;
    CallLog calls_;
    ClockWaits clockWaits_;
    std::unique_ptr<WorldPermissions> permissions_;
    std::unique_ptr<WorldPreferences> prefs_;
    std::unique_ptr<WorldAppearance> appearance_;
    std::unique_ptr<WorldApps> apps_;
    std::unique_ptr<WorldProcesses> processes_;
    std::unique_ptr<WorldDocuments> documents_;
    std::unique_ptr<WorldDisplays> displays_;
    std::unique_ptr<WorldDock> dock_;
    std::unique_ptr<WorldVolumes> volumes_;
    std::unique_ptr<WorldServers> servers_;
    std::unique_ptr<WorldShortcuts> shortcuts_;
    std::unique_ptr<WorldFinder> finder_;
    std::unique_ptr<WorldWindows> windows_;
    std::unique_ptr<WorldDesktop> desktop_;
    std::unique_ptr<WorldAccessibility> accessibility_;
    std::unique_ptr<WorldDockElements> dockElements_;
    std::unique_ptr<WorldDockMenus> dockMenus_;
    std::unique_ptr<WorldMinimizing> minimizing_;
    std::unique_ptr<WorldWindowActions> windowActions_;
    std::unique_ptr<WorldWindowImages> windowImages_;
    std::unique_ptr<WorldUserInterface> ui_;
    std::unique_ptr<WorldKeyboard> keyboard_;
    std::unique_ptr<WorldInput> input_;
    AccessCounts accessCounts_;
};

} // namespace zelmar::platform::sim
