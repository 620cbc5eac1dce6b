/*
 * Builds a simulated Mac from a scenario, as a folder tree on disk and a set of parts in memory
 * that each hold a reference to the World. Creation first clears what an earlier run left under
 * the root, when asked to, then constructs the parts and populates them. Populating goes from what
 * others depend on to what depends on it: folders, applications, displays, preferences and the
 * Dock, then processes, then the windows and Accessibility answers that look those processes up.
 * Files in the home folder and unchanged bundle copies outlive a rebuild. Signals leave as jobs on
 * the main executor, dropped while populating and ignored once the World is gone.
 */
#include "platform/sim/world.h"

#include "platform/sim/input/world_input.h"
#include "platform/sim/input/world_keyboard.h"

#include "platform/sim/apps/fixture_copies.h"
#include "platform/sim/apps/world_apps.h"
#include "platform/sim/apps/world_documents.h"
#include "platform/sim/apps/world_processes.h"
#include "platform/sim/dock/dock_geometry.h"
#include "platform/sim/dock/world_dock.h"
#include "platform/sim/dock/world_dock_elements.h"
#include "platform/sim/dock/world_dock_menus.h"
#include "platform/sim/files/world_finder.h"
#include "platform/sim/files/world_servers.h"
#include "platform/sim/files/world_volumes.h"
#include "platform/sim/system/permissions/world_permissions.h"
#include "platform/sim/system/preferences/world_prefs.h"
#include "platform/sim/system/world_appearance.h"
#include "platform/sim/system/world_shortcuts.h"
#include "platform/sim/ui/world_user_interface.h"
#include "platform/sim/windows/world_accessibility.h"
#include "platform/sim/windows/world_desktop.h"
#include "platform/sim/windows/world_displays.h"
#include "platform/sim/windows/world_minimizing.h"
#include "platform/sim/windows/world_window_actions.h"
#include "platform/sim/windows/world_window_images.h"
#include "platform/sim/windows/world_windows.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fstream>
#include <set>

namespace zelmar::platform::sim {

namespace {

// The simulated wall clock starts here: 2026-06-15 09:41:00 UTC.
constexpr std::chrono::system_clock::time_point kWallStart{std::chrono::seconds(1781516460)};

// Relative to the home folder. A leading slash would make the joined path absolute and drop the
// home in front of it.
constexpr std::array kUserFolders = {"Library/Preferences",
                                     "Library/Application Support",
                                     "Library/Group Containers",
                                     "Library/Caches",
                                     ".Trash",
                                     "Desktop",
                                     "Documents",
                                     "Downloads",
                                     "Movies",
                                     "Music",
                                     "Pictures",
                                     "Public"};
// Relative to the root, and made before anything is installed. The system bundles rely on that: a
// recursive copy creates the bundle's own folder but not missing parents such as
// System/Library/CoreServices.
constexpr std::array kSystemFolders = {"Applications", "System/Applications/Utilities", "System/Library/CoreServices",
                                       "Volumes", "private/tmp"};

// Fixtures every Mac has, installed when the scenario does not name them.
constexpr std::array kSystemApplications = {
    std::pair{"Finder.app", "/System/Library/CoreServices/Finder.app"},
    std::pair{"Dock.app", "/System/Library/CoreServices/Dock.app"},
    std::pair{"System Settings.app", "/System/Applications/System Settings.app"}};

// Bundles every Mac has that are no applications: copied in place, registered nowhere.
constexpr std::array kSystemBundles = {std::pair{"CoreTypes.bundle", "/System/Library/CoreServices/CoreTypes.bundle"}};

// Guards names that are joined to a folder and then written or removed. With "..", the joined path
// would be the folder's parent; with a name starting with a slash, it would leave the folder
// altogether.
bool isPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

// Whether `path` lies inside `folder`, both as the World maps them (absolute, without "..").
bool isInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    // Works on the text of the paths and never reads the disk, so links are not followed. Against
    // "/r/Apps", the path "/r/Apps/A.app" gives "A.app" and is inside, "/r/Apps" gives "." and
    // "/r/Other" gives "../Other", and both of those are not. Whole names are compared, so
    // "/r/Apps2" is not inside either.
    const std::filesystem::path relative = path.lexically_relative(folder);
    return !relative.empty() && relative != "." && *relative.begin() != "..";
}

// Everything in `folder` but the entry named `kept` and the entries in `keptCopies` (bundle copies,
// kept files); a folder holding one of those is entered, and the rest of it removed.
Expected<void, Error> removeEntries(const std::filesystem::path& folder, const std::string& kept,
                                    const std::set<std::filesystem::path>& keptCopies) {
    // Errors of the walk itself gather here, apart from those of a single removal. A folder that
    // cannot be opened gives the end iterator, so the loop is skipped and the check after it
    // decides.
    std::error_code status;
    std::filesystem::directory_iterator entries(folder, status);
    for (; !status && entries != std::filesystem::directory_iterator(); entries.increment(status)) {
        const std::filesystem::path& entry = entries->path();
        // A kept entry is passed over whole, with everything below it. An empty `kept` matches
        // nothing, since an entry's name is never empty.
        if (entry.filename() == kept || keptCopies.contains(entry)) {
            continue;
        }
        std::error_code removal;
        // With "System/Library/CoreServices/Finder.app" kept, "System" is not kept itself but
        // holds something that is, so it must be entered rather than removed. The type is read
        // without following links: a link to a folder is removed as a link, and its target is
        // never walked.
        const bool holdsAKeptCopy =
            std::any_of(keptCopies.begin(), keptCopies.end(),
                        [&](const std::filesystem::path& copy) { return isInside(copy, entry); }) &&
            entries->symlink_status(removal).type() == std::filesystem::file_type::directory;
        if (holdsAKeptCopy) {
            // The name to keep counts at the top level only. Passing it down would also spare a
            // folder of the same name deeper in the tree.
            if (Expected<void, Error> cleared = removeEntries(entry, {}, keptCopies); !cleared) {
                return cleared;
            }
            continue;
        }
        // Removes a link itself, not what it points to. An entry that has vanished in the meantime
        // is no error.
        std::filesystem::remove_all(entry, removal);
        if (removal) {
            return unexpected(
                Error::posix(removal.value(), "Could not clear the simulated Mac's folder", entry.string()));
        }
    }
    // A missing folder has nothing to clear, which is the case on the first run over a new root.
    // Other failures stop the rebuild, as old files could be left among the new ones.
    if (status && status != std::errc::no_such_file_or_directory) {
        return unexpected(Error::posix(status.value(), "Could not clear the simulated Mac's folder", folder.string()));
    }
    return {};
}

// Everything in the root but the home of `userName` and the entries in `keptCopies`.
Expected<void, Error> clearAllButTheHome(const std::filesystem::path& root, const std::string& userName,
                                         const std::set<std::filesystem::path>& keptCopies) {
    // "Users" is spared by name here and dealt with below, where the one home to keep is known.
    if (Expected<void, Error> cleared = removeEntries(root, "Users", keptCopies); !cleared) {
        return cleared;
    }
    const std::filesystem::path users = root / "Users";
    std::error_code status;
    // Only a real folder is entered: a link there leads off the simulated disk, and is removed itself.
    if (std::filesystem::symlink_status(users, status).type() != std::filesystem::file_type::directory) {
        // Also reached when nothing is there, in which case removing does nothing. No home is left
        // to look after, so the work ends here.
        std::filesystem::remove(users, status);
        return {};
    }
    // Other users' homes go, and the kept copies are not consulted, as this pass keeps a single
    // entry by its name.
    if (Expected<void, Error> cleared = removeEntries(users, userName, {}); !cleared) {
        return cleared;
    }
    // The home itself likewise: a link in its place would lead the World's writes off its disk.
    const std::filesystem::path home = users / userName;
    // Two outcomes are left alone: no home yet, which populating creates, and a real folder, which
    // holds the user's state. Anything else in that place, a link or a plain file, is removed so
    // that a folder can be made there.
    if (const auto type = std::filesystem::symlink_status(home, status).type();
        type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::directory) {
        std::filesystem::remove(home, status);
    }
    return {};
}

// Compares the fixture's name and not where it is installed, so a scenario that puts "Finder.app"
// at a path of its own replaces the default one instead of getting a second.
bool namesFixture(const Scenario& scenario, std::string_view fixture) {
    return std::any_of(scenario.applications.begin(), scenario.applications.end(),
                       [&](const ScenarioApplication& application) { return application.fixture == fixture; });
}

// The fixture bundles a World copies onto its disk, outside the home: the scenario's applications,
// the system applications it does not name and the system bundles, each with its Mac path.
std::vector<std::pair<std::string, std::string>> systemDiskCopies(const Scenario& scenario,
                                                                  const std::filesystem::path& fixtures) {
    std::vector<std::pair<std::string, std::string>> copies;
    for (const ScenarioApplication& application : scenario.applications) {
        copies.emplace_back(application.fixture, application.path);
    }
    for (const auto& [fixture, path] : kSystemApplications) {
        std::error_code status;
        // The same condition populating uses for these applications. The two must agree, or a copy
        // would be judged here that populating does not install, or the other way round.
        if (!namesFixture(scenario, fixture) && std::filesystem::exists(fixtures / fixture, status)) {
            copies.emplace_back(fixture, path);
        }
    }
    for (const auto& [fixture, path] : kSystemBundles) {
        copies.emplace_back(fixture, path);
    }
    // Applications under "~" are left out because the home is not cleared. Whether those are
    // copied again is decided by `installApplication` from what exists on disk.
    std::erase_if(copies, [](const auto& copy) { return copy.second == "~" || copy.second.starts_with("~/"); });
    return copies;
}

// The copies an earlier World made that are still as it made them: kept, with their files'
// identities, instead of being made anew.
std::set<std::filesystem::path> unchangedDiskCopies(const Scenario& scenario, const std::filesystem::path& root,
                                                    const std::filesystem::path& fixtures) {
    std::set<std::filesystem::path> kept;
    for (const auto& [fixture, path] : systemDiskCopies(scenario, fixtures)) {
        // The empty home is enough here, since the paths starting with "~" were dropped from the
        // list.
        const std::filesystem::path target = mapMacPath(path, root, {});
        // A target that is empty or the root itself is refused before it is compared: kept copies
        // steer what the clearing spares, and the root is no single bundle.
        if (isPlainName(fixture) && !target.empty() && target != root &&
            isUnchangedCopyOf(fixtures / fixture, target)) {
            kept.insert(target);
        }
    }
    return kept;
}

// A folder that already exists counts as made, which lets populating run over a home kept from an
// earlier World.
Expected<void, Error> makeFolder(const std::filesystem::path& folder) {
    std::error_code status;
    std::filesystem::create_directories(folder, status);
    if (status) {
        return unexpected(Error::posix(status.value(), {}, folder.string()));
    }
    return {};
}

} // namespace

// Answers a World that is fully populated or an error. When populating fails, the half-built World
// is destroyed on the way out and the caller never sees it.
Expected<std::unique_ptr<World>, Error> World::create(const Scenario& scenario, WorldOptions options) {
    // Must come before the constructor, which dereferences the executor and the clock in its
    // initialisers.
    if (options.mainExecutor == nullptr || options.clock == nullptr || options.root.empty()) {
        return unexpected(Error::posix(EINVAL, "A world needs a root folder, a main executor and a clock"));
    }
    std::set<std::filesystem::path> keptCopies;
    if (options.rebuildsAllButTheHome) {
        // Judged before the clearing, while the old copies are still on disk, and before `options`
        // is moved into the constructor.
        keptCopies = unchangedDiskCopies(scenario, options.root, options.fixturesFolder);
        // The built-in desktop pictures an earlier World drew stay too, while they are as it drew
        // them: the desktop then need not draw them again before its first frame.
        std::set<std::filesystem::path> kept = keptCopies;
        // Each picture is kept together with its stamp file. They go into `kept` and not into
        // `keptCopies`, because the latter is handed to the World to mean installed bundles.
        for (const auto& [macPath, dark] :
             {std::pair{kDefaultDesktopPicturePath, false}, std::pair{kDarkDesktopPicturePath, true}}) {
            const std::filesystem::path picture = mapMacPath(macPath, options.root, {});
            if (isDrawnBuiltInPicture(picture, dark)) {
                kept.insert(picture);
                kept.insert(drawnStampPath(picture));
            }
        }
        if (Expected<void, Error> cleared = clearAllButTheHome(options.root, scenario.userName, kept); !cleared) {
            return unexpected(std::move(cleared).error());
        }
    }
    std::unique_ptr<World> world(new World(scenario, std::move(options)));
    // Has to be set before populating, which reads it to tell which bundles need no new copy.
    world->keptCopies_ = std::move(keptCopies);
    if (Expected<void, Error> populated = world->populate(scenario); !populated) {
        return unexpected(std::move(populated).error());
    }
    return world;
}

// The executor and the clock must not be null and must outlive the World, which keeps using them.
// Without a given boot session UUID a random one is drawn, so two such Worlds differ in it; a test
// that compares boots has to pass its own.
World::World(const Scenario& scenario, WorldOptions options)
    : root_(std::move(options.root)), fixturesFolder_(std::move(options.fixturesFolder)),
      mainExecutor_(*options.mainExecutor), clock_(*options.clock), start_(clock_.now()),
      wallClockStart_(options.wallClockStart.value_or(kWallStart)), userName_(scenario.userName),
      osVersion_(scenario.osVersion),
      mainBundle_(options.mainBundle.value_or(BundleInfo::fromInfoDictionary({}, PlistValue()))),
      environment_(std::move(options.environment)), bootSessionUUID_(options.bootSessionUUID.value_or(Uuid::random())),
      dockRunFile_(std::move(options.dockRunFile)), calls_(clock_), clockWaits_(clock_) {
    // The parts are built here but get the scenario's contents in `populate`. Each receives a
    // World still under construction: a part's constructor can rely on the parts made above it,
    // while the pointers to those below are not filled yet.
    permissions_ = std::make_unique<WorldPermissions>(*this);
    // The root, the fixtures folder, the environment and the Dock's run file were moved out of
    // `options` by the initialisers. Use the members for those from here on; the preference
    // options are still intact.
    prefs_ = std::make_unique<WorldPreferences>(
        *this, options.preferencesFolder.value_or(homeDirectory() / "Library" / "Preferences"),
        options.preferencesWriter, options.preferencesReaders);
    appearance_ = std::make_unique<WorldAppearance>(*this, scenario.appearance);
    apps_ = std::make_unique<WorldApps>(*this);
    processes_ = std::make_unique<WorldProcesses>(*this);
    documents_ = std::make_unique<WorldDocuments>(*this);
    displays_ = std::make_unique<WorldDisplays>(*this);
    dock_ = std::make_unique<WorldDock>(*this);
    volumes_ = std::make_unique<WorldVolumes>(*this);
    servers_ = std::make_unique<WorldServers>(*this);
    shortcuts_ = std::make_unique<WorldShortcuts>(*this);
    finder_ = std::make_unique<WorldFinder>(*this);
    windows_ = std::make_unique<WorldWindows>(*this);
    desktop_ = std::make_unique<WorldDesktop>(*this);
    accessibility_ = std::make_unique<WorldAccessibility>(*this);
    dockElements_ = std::make_unique<WorldDockElements>(*this);
    dockMenus_ = std::make_unique<WorldDockMenus>(*this);
    minimizing_ = std::make_unique<WorldMinimizing>(*this);
    windowActions_ = std::make_unique<WorldWindowActions>(*this);
    windowImages_ = std::make_unique<WorldWindowImages>(*this);
    ui_ = std::make_unique<WorldUserInterface>(*this);
    keyboard_ = std::make_unique<WorldKeyboard>(*this);
    input_ = std::make_unique<WorldInput>(*this, options.inputLogKept);
}

World::~World() {
    // Done first, before the parts are destroyed: jobs still queued on the executor test this
    // pointer and then do nothing.
    alive_.reset();
}

Expected<AppBundle, Error> World::installApplication(std::string_view fixture, std::string_view macPath) {
    const std::filesystem::path target = hostPath(macPath);
    std::error_code status;
    // Two cases need registering but no copying: a bundle already in the home, where the user's
    // copy wins over the fixture, and one that survived the rebuild unchanged. Once populating has
    // cleared `keptCopies_`, only the first can still apply.
    if ((isInside(target, homeDirectory()) && std::filesystem::exists(target, status)) ||
        keptCopies_.contains(target)) {
        return apps_->registerInstalled(macPath);
    }
    return apps_->install(fixture, macPath);
}

Expected<void, Error> World::populate(const Scenario& scenario) {
    // Holds back `post` and `pressure` until the end, so that setting up the starting state is not
    // announced as a series of changes. An early return leaves it set, which does not matter
    // because `create` then discards the World.
    populating_ = true;
    for (const auto& [name, state] : scenario.permissions) {
        permissions_->set(*permissionNamed(name), *permissionStateNamed(state));
    }
    keyboard_->select(scenario.keyboard.layout);
    keyboard_->setKeyboardType(scenario.keyboard.type);
    processes_->setCaptureDuration(
        std::chrono::duration_cast<Duration>(std::chrono::duration<double>(scenario.screenshots.captureSeconds)));
    for (const char* folder : kUserFolders) {
        if (Expected<void, Error> made = makeFolder(homeDirectory() / folder); !made) {
            return made;
        }
    }
    for (const char* folder : kSystemFolders) {
        if (Expected<void, Error> made = makeFolder(root_ / folder); !made) {
            return made;
        }
    }
    for (const ScenarioApplication& application : scenario.applications) {
        if (Expected<AppBundle, Error> installed = installApplication(application.fixture, application.path);
            !installed) {
            return unexpected(std::move(installed).error());
        }
    }
    for (const auto& [fixture, path] : kSystemApplications) {
        // A fixture the folder lacks is passed over, unlike an application the scenario names,
        // whose failure ends the creation.
        if (!namesFixture(scenario, fixture) && std::filesystem::exists(fixturesFolder_ / fixture)) {
            static_cast<void>(installApplication(fixture, path));
        }
    }
    for (const auto& [fixture, path] : kSystemBundles) {
        std::error_code status;
        // A kept bundle must be skipped: the copy is made without an overwrite option and would
        // fail on the files already there.
        if (!keptCopies_.contains(hostPath(path)) && std::filesystem::exists(fixturesFolder_ / fixture, status)) {
            std::filesystem::copy(fixturesFolder_ / fixture, hostPath(path), std::filesystem::copy_options::recursive,
                                  status);
        }
    }
    for (const std::string& item : scenario.trash) {
        if (!isPlainName(item)) {
            return unexpected(Error::posix(EINVAL, "Not a plain file name: " + item));
        }
        std::error_code status;
        // An item still in the Trash from an earlier run keeps its contents. A new one holds its
        // own name and a line break, so "a.txt" contains the line "a.txt".
        if (!std::filesystem::exists(trashFolder() / item, status)) {
            std::ofstream(trashFolder() / item) << item << '\n';
        }
    }
    for (const std::string& volume : scenario.volumes) {
        if (!isPlainName(volume)) {
            return unexpected(Error::posix(EINVAL, "Not a plain volume name: " + volume));
        }
        if (Expected<Url, Error> mounted = volumes_->mount(SimVolume{.name = volume}); !mounted) {
            return unexpected(std::move(mounted).error());
        }
    }
    std::vector<SimDisplay> displays;
    for (const ScenarioDisplay& display : scenario.displays) {
        displays.push_back(SimDisplay{display});
    }
    // Set before any window is opened, as window frames are converted with the primary display's
    // height.
    displays_->replaceAll(std::move(displays));
    for (const auto& [domain, values] : scenario.preferences) {
        const PlistDictionary stored = prefs_->readExternal(domain);
        WorldPreferences::ExternalValues missing;
        for (const auto& [key, value] : values) {
            // The scenario gives starting values and does not overrule stored ones. With a=1
            // stored and a=2, b=3 in the scenario, b alone is written and a stays 1, so
            // preferences changed in an earlier run survive.
            if (!stored.contains(key)) {
                missing.emplace_back(key, value);
            }
        }
        if (!missing.empty()) {
            prefs_->setExternal(domain, std::move(missing));
        }
    }
    // The Finder has a record of the Trash it starts with, unless the scenario gives its own.
    if (!prefs_->readExternal("com.apple.finder").contains("LastTrashState")) {
        // Comes after the Trash was filled and the scenario's preferences were written, since
        // either could change the answer.
        finder_->noteTrashChanged();
    }
    dock_->start(scenario.dock);
    dockElements_->start();
    dockMenus_->start(scenario.dock.menu);
    // Launching needs the applications installed above. The first one that fails ends the
    // creation.
    for (const std::string& identifier : scenario.running) {
        if (Expected<Pid, Error> launched = apps_->launch(identifier); !launched) {
            return unexpected(std::move(launched).error());
        }
    }
    for (const std::string& identifier : scenario.background) {
        Expected<Pid, Error> launched = apps_->launch(identifier);
        if (!launched) {
            return unexpected(std::move(launched).error());
        }
        apps_->runInBackground(*launched);
    }
    // Done after both groups of launches, so that a later launch cannot change which application
    // is in front. A name that matches no running process changes nothing.
    if (scenario.frontmost) {
        if (const auto application = apps_->process(*scenario.frontmost)) {
            apps_->bringToFront(application->processIdentifier);
        }
    }
    for (const ScenarioWindow& window : scenario.windows) {
        if (Expected<void, Error> opened = openScenarioWindow(window); !opened) {
            return opened;
        }
    }
    for (const ScenarioAccessibility& answers : scenario.accessibility) {
        // Latency and hanging are kept by process identifier, so the application has to be
        // launched by one of the lists above; being installed is not enough.
        const auto application = apps_->process(answers.application);
        if (!application) {
            return unexpected(Error::posix(EINVAL, "Accessibility answers of an application that does not run: " +
                                                       answers.application));
        }
        accessibility_->setLatency(application->processIdentifier, std::chrono::duration_cast<Duration>(
                                                                       std::chrono::duration<double>(answers.latency)));
        accessibility_->setHung(application->processIdentifier, answers.hung);
    }
    populating_ = false;
    // The list describes the disk as it was at creation. Kept longer, it would make a later
    // install skip a bundle that has since been changed or removed.
    keptCopies_.clear();
    return {};
}

Expected<void, Error> World::openScenarioWindow(const ScenarioWindow& window) {
    const auto application = apps_->process(window.application);
    if (!application) {
        return unexpected(Error::posix(EINVAL, "A window of an application that does not run: " + window.application));
    }
    SimWindowOptions options;
    // Turns AppKit's y, which goes up from the bottom, into one that goes down from the top. On a
    // primary display 900 high, a frame with y 100 and height 200 gets its top at 900 - 100 - 200
    // = 600.
    options.frame = windowServerRectFromAppKit(window.frame, windows_->primaryHeight());
    options.title = window.title;
    options.subrole = window.subrole;
    options.content.color = window.color;
    switch (window.style) {
    case ScenarioWindowStyle::standard:
        options.style = SimWindowStyle::standard();
        break;
    case ScenarioWindowStyle::utility:
        options.style = SimWindowStyle{true, true, false, false};
        break;
    case ScenarioWindowStyle::borderless:
        // Keeps the style that `SimWindowOptions` starts with.
        break;
    }
    if (options.style.titled) {
        // An application keeps a new window's title bar below the menu bar of its screen: a frame
        // kept for a taller display would otherwise open under the menu bar, out of the user's reach.
        const Rect screen = displays_->screenFrameUnder(Point(options.frame.midX(), options.frame.midY()));
        // The screen is the one under the frame's middle, so a window on a second display is held
        // below that display's own top edge. The origin moves and the size stays: a frame already
        // lower is untouched, one too high slides down whole.
        options.frame.origin.y = std::max(options.frame.minY(), screen.minY() + kMenuBarHeight);
    }
    if (window.picture) {
        // Without a registered bundle the picture is left out and the window shows its colour.
        if (const AppBundle* bundle = apps_->bundle(window.application)) {
            options.content.picture = bundle->path / "Contents" / "Resources" / *window.picture;
        }
    }
    // Handled apart so that the registry announces one change instead of one for each window.
    if (window.count > 1) {
        // The hostile application's many windows, opened at once; they stay on screen.
        windows_->openMany(application->processIdentifier, options, window.count);
        return {};
    }
    const WindowNumber number = windows_->open(application->processIdentifier, options);
    if (window.minimized) {
        // The Dock is told first, because `setMinimized` emits its change at once and listeners
        // should find the window in the Dock already.
        dock_->addMinimizedWindow(number);
        windows_->setMinimized(number, true);
    }
    return {};
}

void World::removeSystemBundle(std::string_view name) {
    // The name is joined to a folder that is then removed with all its contents, so one such as
    // ".." is ignored. A bundle that is not there is no error.
    if (!isPlainName(name)) {
        return;
    }
    std::error_code status;
    std::filesystem::remove_all(hostPath("/System/Library/CoreServices") / name, status);
}

// The wall clock runs on the World's own clock, counted from its creation: started at 09:41:00, it
// reads 09:42:30 once that clock has moved 90 seconds. The system's time is never read, which
// keeps runs repeatable.
std::chrono::system_clock::time_point World::wallNow() const {
    return wallClockStart_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(clock_.now() - start_);
}

std::filesystem::path World::hostPath(std::string_view macPath) const {
    // Most paths lie outside the home folder, whose path is made only for those inside it.
    const bool inHome = macPath == "~" || macPath.starts_with("~/");
    // Only "~" itself and paths starting with "~/" get the home. A path such as "~other/file" is
    // mapped with an empty one.
    return mapMacPath(macPath, root_, inHome ? homeDirectory() : std::filesystem::path());
}

std::optional<std::string> World::environment(std::string_view name) const {
    const auto found = environment_.find(name);
    // A variable set to an empty string gives an empty string; nullopt means it is not set.
    return found == environment_.end() ? std::nullopt : std::optional(found->second);
}

// Passing nullopt unsets the variable, while an empty string leaves it set and empty.
void World::setEnvironment(std::string name, std::optional<std::string> value) {
    if (value) {
        environment_[std::move(name)] = std::move(*value);
    } else {
        environment_.erase(name);
    }
}

void World::setLocaleIdentifier(std::string identifier) {
    if (identifier == localeIdentifier_) {
        return;
    }
    // Stored before the signal is posted, so receivers read the new identifier. Setting the same
    // one again announces nothing.
    localeIdentifier_ = std::move(identifier);
    post(localeChanged_);
}

void World::pressure(MemoryPressureLevels levels) {
    if (populating_) {
        return;
    }
    // The levels are copied into the job, which runs later. Receivers are called from the
    // executor, not from within this call.
    mainExecutor_.post(guarded([this, levels] { memoryPressure_.emit(levels); }));
}

void World::post(const Signal<>& signal) {
    if (populating_) {
        return;
    }
    // The job refers to the signal and does not copy it, so pass a signal that lives as long as
    // the World. The guard covers the World's lifetime and nothing beyond it.
    mainExecutor_.post(guarded([&signal] { signal.emit(); }));
}

// Wraps a job so that it does nothing once the World is destroyed. The weak pointer is tested just
// before the job and is not held during it, so the World has to be destroyed on the thread that
// runs these jobs.
Job World::guarded(Job job) const {
    return [alive = std::weak_ptr<bool>(alive_), job = std::move(job)] {
        if (alive.lock()) {
            job();
        }
    };
}

} // namespace zelmar::platform::sim
