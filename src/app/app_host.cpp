#include "app/app_host.h"

#include "app/core/palette_views.h"
#include "icons/cache/native/workspace_icons.h"
#include "platform/input/input_dispatcher.h"
#include "platform/linux/linux_file_events.h"
#include "platform/linux/linux_file_system.h"
#include "platform/qt/input/qt_cursors.h"
#include "platform/qt/qt_application.h"
#include "platform/qt/qt_pasteboard.h"
#include "platform/qt/qt_quick_look.h"
#include "platform/qt/ui/qt_alerts.h"
#include "platform/qt/ui/qt_drag_surface.h"
#include "platform/qt/ui/qt_file_panels.h"
#include "platform/qt/ui/qt_menus.h"
#include "platform/qt/ui/qt_status_bar.h"
#include "platform/qt/ui/qt_system_drag.h"
#include "platform/qt/windows/qt_miniaturizable_windows.h"
#include "platform/sim/apps/world_apps.h"
#include "platform/sim/input/world_input.h"
#include "platform/sim/sim_host.h"
#include "platform/sim/system/preferences/world_prefs.h"
#include "platform/sim/ui/sim_status_bar.h"
#include "platform/sim/windows/world_displays.h"

#include "foundation/logging/loggers.h"

#include <QSystemTrayIcon>

#include <cerrno>

extern char** environ;

namespace zelmar::app {

namespace {

std::map<std::string, std::string, std::less<>> processEnvironment() {
    std::map<std::string, std::string, std::less<>> variables;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        const std::size_t equals = text.find('=');
        if (equals != std::string_view::npos) {
            variables.emplace(text.substr(0, equals), text.substr(equals + 1));
        }
    }
    return variables;
}

std::shared_ptr<platform::StatusBar> makeStatusBar(platform::sim::World& world, AppHost::Desktop desktop,
                                                   std::shared_ptr<platform::Menus> menus) {
    if (desktop == AppHost::Desktop::simulated) {
        return std::make_shared<platform::sim::SimStatusBar>(world, std::move(menus));
    }
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        return std::make_shared<platform::qt::QtStatusBar>(*menus);
    }
    // Without a bar the menu-bar controller makes no item, so this is said here, once for the run.
    Loggers::app.error("Could not create the menu bar status button");
    return nullptr;
}

} // namespace

std::filesystem::path AppHost::worldsFolder(const platform::SystemInfo& realHost) {
    std::filesystem::path cache = realHost.environment("XDG_CACHE_HOME").value_or("");
    if (cache.empty() || cache.is_relative()) {
        cache = realHost.homeDirectory().value_or("/tmp") / ".cache";
    }
    return cache / "zelmarvek";
}

Expected<void, Error> AppHost::claimWorldFolder() {
    const std::filesystem::path worlds = worldsFolder(realHost_);
    platform::linux_host::LinuxFileSystem files;
    for (int number = 1; number <= kMaximumWorlds; ++number) {
        const std::string name = number == 1 ? "world" : "world-" + std::to_string(number);
        Expected<std::optional<InstanceLock>, Error> lock = InstanceLock::acquire(files, worlds / (name + ".lock"));
        if (!lock) {
            return unexpected(std::move(lock).error());
        }
        if (*lock) {
            worldLock_.emplace(std::move(**lock));
            worldRoot_ = worlds / name;
            return {};
        }
    }
    return unexpected(Error::posix(EBUSY, "Every simulated Mac's folder is in use", worlds.string()));
}

Expected<std::unique_ptr<AppHost>, Error>
AppHost::create(MainExecutor& mainExecutor, Clock& clock, std::optional<std::filesystem::path> resourcesFolder,
                Desktop desktop, std::shared_ptr<DescriptorPoller> descriptorPoller,
                std::optional<std::chrono::system_clock::time_point> wallClockStart) {
    std::unique_ptr<AppHost> app(new AppHost());
    if (!descriptorPoller) {
        descriptorPoller = std::make_shared<DescriptorPoller>();
    }
    // Another program may run with other settings on the same cache folder: each takes a folder
    // no running program holds, and only then rebuilds it.
    if (Expected<void, Error> claimed = app->claimWorldFolder(); !claimed) {
        return unexpected(std::move(claimed).error());
    }
    platform::sim::WorldOptions options;
    options.root = app->worldRoot_;
    // The Mac is made anew at every start from its fixtures, but the user's home, with what the user
    // and this program keep there (custom icons, recovery records), is the one of the last run, and
    // a bundle still as the last run left it stays, its files with the identities the items stored.
    options.rebuildsAllButTheHome = true;
    options.fixturesFolder = resourcesFolder.value_or(app->realHost_.mainBundle().resourcePath) / "sim" / "apps";
    options.mainExecutor = &mainExecutor;
    options.clock = &clock;
    options.preferencesFolder = app->realHost_.preferencesFolder();
    options.preferencesWriter = &app->preferencesWriter_;
    options.preferencesReaders = {&app->preferencesReaders_, kPreferencesReaders};
    options.mainBundle = app->realHost_.mainBundle();
    // The bundle's artwork and other resources are read where its resources are said to be.
    if (resourcesFolder) {
        options.mainBundle->resourcePath = *resourcesFolder;
    }
    options.environment = processEnvironment();
    options.wallClockStart = wallClockStart.value_or(std::chrono::system_clock::now());
    // Nothing in the program reads the input's delivery log: it would only copy every pointer
    // move into 4,096 kept events (800 kB).
    options.inputLogKept = 0;
    if (Expected<Uuid, Error> boot = app->realHost_.bootSessionUUID()) {
        options.bootSessionUUID = *boot;
    }
    // The World starts on the real screens, as a Mac starts on its displays: no change is reported
    // for them, and the application settles on what it finds at start.
    app->screens_ = std::make_unique<platform::qt::QtScreens>();
    platform::sim::Scenario scenario = platform::sim::defaultScenario();
    if (std::vector<platform::sim::SimDisplay> displays = app->realDisplays(); !displays.empty()) {
        scenario.displays.assign(displays.begin(), displays.end());
    }
    Expected<std::unique_ptr<platform::sim::World>, Error> world =
        platform::sim::World::create(std::move(scenario), std::move(options));
    if (!world) {
        return unexpected(std::move(world).error());
    }
    app->world_ = std::move(*world);
    // The call log is for tests and diagnosis; in a running program the latest calls are enough.
    app->world_->calls().keepLatest(kWorldCallsKept);
    app->world_->prefs().store().watchStorage(descriptorPoller);
    // Real pointer moves feed the World: the passive taps of the pointer monitors get their copies
    // without holding up the move, as on the real window server.
    app->world_->input().taps().setWaitsForListeners(false);
    app->host_ = platform::sim::makeHost(*app->world_);
    // The real disk's file events wait on the host's one poller thread.
    app->host_.fileEvents = std::make_shared<platform::linux_host::LinuxFileEvents>(descriptorPoller);
    // Memory is the real machine's: its pressure is what the icon caches must yield to.
    app->memoryPressure_ = std::make_shared<platform::linux_host::LinuxMemoryPressure>(
        mainExecutor, platform::linux_host::LinuxMemoryPressureOptions{}, descriptorPoller);
    app->host_.memoryPressure = app->memoryPressure_;
    // Text copied here is meant for the user's other applications.
    app->host_.pasteboard = std::make_shared<platform::qt::QtPasteboard>();
    // Pictures on the disk get thumbnails of their own; every other item shows the icon this system
    // shows for it.
    auto itemIcons = std::make_shared<WorkspaceIcons>(app->host_.fileSystem, app->host_.bundles, app->host_.imageCodec,
                                                      bundledItemArtwork(app->host_));
    app->host_.quickLook = std::make_shared<platform::qt::QtQuickLook>(
        app->quickLookWork_, app->host_.fileSystem,
        [itemIcons](const std::string& path, int pixels) -> std::optional<Image> {
            std::optional<WorkspaceIcon> icon = itemIcons->fileIcon(path, pixels);
            return icon ? std::optional(icon->image) : std::nullopt;
        });

    // Menus, the status item, alerts and file panels are the user's, on the real screens.
    auto menus = std::make_shared<platform::qt::QtMenus>(*app->screens_, app->host_.eventLoop.get());
    app->host_.statusBar = makeStatusBar(*app->world_, desktop, menus);
    app->host_.menus = std::move(menus);
    app->host_.alerts = std::make_shared<platform::qt::QtAlerts>();
    // Panels remember their folders among this program's own preferences, not in a folder Qt would
    // name for an organisation the program never sets.
    app->host_.filePanels = std::make_shared<platform::qt::QtFilePanels>(
        app->world_->homeDirectory(), app->host_.fileSystem,
        [file = app->realHost_.preferencesFolder() / "FilePanels.ini"] {
            return std::make_unique<QSettings>(QString::fromStdString(file.string()), QSettings::IniFormat);
        });
    // Drags run on the real pointer; files leave for the user's other applications.
    // Our windows stand in the simulated window server beside the other applications' windows.
    app->windowRegistry_ = app->host_.windowRegistry;
    app->windowStack_ = std::make_unique<platform::qt::QtWindowStack>(*app->windowRegistry_);
    app->host_.miniaturizableWindows = std::make_shared<platform::qt::QtMiniaturizableWindows>(*app->windowStack_);
    app->loopDriver_ = std::make_unique<platform::qt::QtNestedLoopDriver>(clock);
    if (auto dispatcher = std::dynamic_pointer_cast<platform::InputDispatcher>(app->host_.eventLoop)) {
        dispatcher->setLoopDriver(app->loopDriver_.get());
        dispatcher->setCursorSink(platform::qt::showCursor);
    }
    app->inputBridge_ = std::make_unique<platform::qt::QtInputBridge>(*app->world_);
    app->dragSurface_ = std::make_unique<platform::qt::QtDragSurface>(*app->windowStack_);
    app->systemDrag_ = std::make_unique<platform::qt::QtSystemDrag>();
    app->dragEngine_ = std::make_shared<platform::DragEngine>(
        *app->dragSurface_, *app->systemDrag_,
        [server = app->host_.windowServer, registry = app->windowRegistry_](Point location) {
            return platform::ownWindowAt(*server, *registry, location);
        });
    app->host_.dragSessions = app->dragEngine_;
    // The program's Dock tile, and its tile in palettes of running applications, are the simulated
    // Mac's to show: the policy starts as the World's record of the program says and goes there.
    auto application = std::make_shared<platform::qt::QtApplication>(
        app->world_->apps().self()->activationPolicy, [world = app->world_.get()](platform::ActivationPolicy policy) {
            world->apps().setOwnActivationPolicy(policy);
        });
    // A click on such a tile, or its Quit, reaches the program as on the Mac.
    app->ownActivationRequested_ =
        app->world_->apps().ownActivationRequested().connect([raw = application.get()] { raw->activate(true); });
    app->ownTerminationRequested_ =
        app->world_->apps().ownTerminationRequested().connect([raw = application.get()] { raw->terminate(); });
    app->host_.application = std::move(application);
    app->screensChanged_ =
        app->screens_->screenParametersChanged().connect([raw = app.get()] { raw->mirrorScreens(); });
    return app;
}

AppHost::~AppHost() {
    screensChanged_.disconnect();
    ownActivationRequested_.disconnect();
    ownTerminationRequested_.disconnect();
    if (memoryPressure_) {
        memoryPressure_->stop();
    }
    host_ = {};
    dragEngine_.reset();
}

std::vector<platform::sim::SimDisplay> AppHost::realDisplays() const {
    std::vector<platform::sim::SimDisplay> displays;
    for (const platform::ScreenInfo& screen : screens_->screens()) {
        if (screen.displayID) {
            displays.push_back(platform::sim::simDisplayFrom(screen));
        }
    }
    return displays;
}

void AppHost::mirrorScreens() {
    if (std::vector<platform::sim::SimDisplay> displays = realDisplays(); !displays.empty()) {
        world_->displays().replaceAll(std::move(displays));
    }
}

} // namespace zelmar::app
