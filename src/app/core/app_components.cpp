#include "app/core/app_components.h"

#include "app/core/customization/custom_icon_asset_states.h"

#include "app/core/item_icon_cache_preparation.h"
#include "app/core/name_line_breaking.h"
#include "icons/cache/composition/item_icon_cache_services.h"
#include "icons/folder_contents/folder_contents_icon_services.h"

#include "central/palette_states.h"

#include "app/pointer/event_tap_pointer_taps.h"
#include "app/pointer/pointer_monitor_environments.h"
#include "app/stored_direct_move_directories.h"

#include "app/core/folder_contents_loading_composition.h"
#include "display/dock_geometry.h"
#include "dock/preferences/zelmar_vek_dock_import.h"
#include "dock/reservation/dock_reservation_live_access.h"
#include "items/customization/identity/custom_app_identifier_cache_access.h"
#include "items/customization/identity/live_application_exclusion_identity_resolver.h"
#include "items/file_operations/moves/finder_move_request.h"
#include "items/file_operations/recovery/recovery_registry_folder.h"
#include "items/file_operations/views/file_move_window_factory.h"
#include "items/folder_contents/finder_sorting_preference.h"
#include "items/resolution/item_store.h"
#include "platform/files/file_url_location.h"
#include "running/monitor/identity/own_bundle_identifier.h"
#include "running/operations/live_running_application_operations.h"
#include "running/windows/running_application_window_source.h"
#include "running/windows/zelmar_vek_running_application_window_source.h"

#include "palette/root_view/markers/anchor_marker_geometry.h"

#include "foundation/async/clocks/sleep.h"
#include "foundation/logging/loggers.h"
#include "foundation/observation/observe.h"

#include <unistd.h>

#include <future>

namespace zelmar::app {

namespace {

// The pointer rests this long on a display before the Dock is asked to serve it.
Task<void> pointerDwell(Clock& clock) {
    co_await sleepUntil(clock, clock.continuousNow() + std::chrono::seconds(1));
}

constexpr Duration kWriteCoalescingDelay = std::chrono::milliseconds(500);

// What the Trash holds now, read from its folder; nothing when it cannot be read.
std::optional<stand_in::TrashState> readTrashState(const platform::Host& host) {
    const std::optional<Url> folder = host.trash ? host.trash->trashDirectory() : std::nullopt;
    if (!folder || !host.fileSystem) {
        return std::nullopt;
    }
    const Expected<std::vector<std::string>, Error> names = host.fileSystem->listDirectory(folder->path());
    if (!names) {
        return std::nullopt;
    }
    const bool holdsItems = std::any_of(names->begin(), names->end(), [](const std::string& name) {
        return name != "." && name != ".." && name != ".DS_Store";
    });
    return holdsItems ? stand_in::TrashState::full : stand_in::TrashState::empty;
}

// Item actions show a drop onto the Trash at once and otherwise publish only what the Trash's
// folder says.
TrashStateUpdates trashStateUpdates(const platform::Host& host, stand_in::TrashStateMonitor* monitor) {
    auto publish = [monitor](stand_in::TrashState state) {
        if (monitor->stateDidChange) {
            monitor->stateDidChange(state);
        }
    };
    auto verify = [&host, publish] {
        if (const std::optional<stand_in::TrashState> state = readTrashState(host)) {
            publish(*state);
        }
    };
    return TrashStateUpdates{[publish] {
                                 publish(stand_in::TrashState::full);
                                 return Uuid::random();
                             },
                             [verify](const Uuid&, const std::optional<Error>&) { verify(); }, verify};
}

// The router every item action of the central model goes through, on the live item services.
ItemInteractionRouter itemInteractionRouter(const platform::Host& host, const AppComponents& c, AppQueues& queues,
                                            MainExecutor& main) {
    ItemInteractionRouter router;
    router.shortcutService = c.itemServices.shortcutService;
    router.access = c.itemServices.access;
    router.fileOperations = c.itemServices.fileOperations;
    router.openURL = [workspace = host.workspace](const Url& url) { return workspace->open(url); };
    router.bookmarks = c.itemServices.bookmarks;
    router.moveDirectoryPolicy = c.directMovePolicy;
    router.directMoves = DirectMoveEnvironment{host.fileSystem.get(), &queues.fileWork};
    router.queues = ItemActionQueues{&main, &queues.fileWork};
    router.trashState = trashStateUpdates(host, c.trashStateMonitor.get());
    return router;
}

// The process a customization of a running application is made from; none when the application
// can be told apart neither by serial number nor by launch date, or has no bundle.
std::function<std::optional<RunningApplicationCustomizationProvenance>(const RunningApplicationDescriptor&)>
runningApplicationProvenance(std::shared_ptr<const platform::FileSystem> files) {
    return [files](const RunningApplicationDescriptor& descriptor)
               -> std::optional<RunningApplicationCustomizationProvenance> {
        if ((!descriptor.id.applicationSerialNumber && !descriptor.launchDate) || !descriptor.bundleURL) {
            return std::nullopt;
        }
        return RunningApplicationCustomizationProvenance{
            descriptor.id.processIdentifier, descriptor.id.applicationSerialNumber, descriptor.launchDate,
            files->resolvingSymlinks(descriptor.bundleURL->standardized().path())};
    };
}

void logComposing(std::string_view component) {
    Loggers::app.debug("Composing %{public}s", component);
}

ZelmarStore::Configuration storeConfiguration(const AppComponents::Inputs& inputs, AppQueues& queues,
                                              ApplicationExclusionIdentityResolver exclusionIdentityResolver) {
    ZelmarStore::Configuration configuration;
    configuration.backend = inputs.backend;
    configuration.writeCoalescingDelay = kWriteCoalescingDelay;
    configuration.writeScheduler = ZelmarStore::defaultWriteScheduler(*inputs.mainExecutor, *inputs.clock);
    configuration.homeFolder = [systemInfo = inputs.host->systemInfo]() -> std::optional<Url> {
        Expected<std::filesystem::path, Error> home = systemInfo->homeDirectory();
        return home ? std::optional<Url>(Url::fileURL(home->string(), DirectoryHint::isDirectory)) : std::nullopt;
    };
    configuration.applicationExclusionIdentityResolver = std::move(exclusionIdentityResolver);
    configuration.loadingHelpers = {&queues.storeLoading, AppQueues::kStoreLoadingHelpers};
    return configuration;
}

// The live resolver behind a memory of the applications it could not find; the memory resolves
// bookmarks itself and hands the live resolver plain paths.
std::shared_ptr<ExclusionIdentityFailures> liveExclusionIdentityFailures(const platform::Host& host) {
    const BookmarkServices bookmarks = BookmarkServices::standard(host.bookmarks, true);
    return std::make_shared<ExclusionIdentityFailures>(
        bookmarks, liveApplicationExclusionIdentityResolver(
                       bookmarks, SecurityScopedResourceAccess::system(host.securityScopedAccess),
                       ApplicationCustomizationIdentifierProbe::live(host)));
}

// The palettes that exclude applications, with what they exclude.
ExclusionIdentityFailures::Exclusions effectiveExclusions(const ZelmarStore& store) {
    ExclusionIdentityFailures::Exclusions exclusions;
    for (const PaletteConfiguration& palette : store.palettes()) {
        std::set<std::string> excluded = effectiveExcludedApplicationIdentifiers(
            palette, store.global().excludedRunningApplicationBundleIdentifiers);
        if (!excluded.empty()) {
            exclusions.emplace(palette.id, std::move(excluded));
        }
    }
    return exclusions;
}

// None without a home folder: records then have no private place, and crash-safe moves are refused.
std::optional<FileMoveRecoveryStore> recoveryStoreFor(const platform::Host& host) {
    const Expected<std::filesystem::path, Error> home = host.systemInfo->homeDirectory();
    const std::optional<Url> registry =
        recoveryRegistryFolder(home ? std::optional(*home) : std::nullopt, host.systemInfo->mainBundle().identifier);
    if (!registry) {
        Loggers::items.error("Crash-safe moves are unavailable without a home folder: %{public}@",
                             home ? recoveryRegistryUnavailable() : home.error());
        return std::nullopt;
    }
    return FileMoveRecoveryStore(*registry, *host.fileSystem);
}

std::optional<Url> homeFolderURL(const platform::Host& host) {
    const Expected<std::filesystem::path, Error> home = host.systemInfo->homeDirectory();
    return home ? std::optional<Url>(Url::fileURL(home->string(), DirectoryHint::isDirectory)) : std::nullopt;
}

ApplicationCustomizationIdentityService::Environment identityEnvironment(const platform::Host& host, MainExecutor& main,
                                                                         Executor& inspection) {
    ApplicationCustomizationIdentityService::Environment environment;
    environment.main = &main;
    environment.inspection = &inspection;
    environment.resolveApplicationBundleURL = [](const std::optional<Url>& bundleURL,
                                                 const std::optional<Url>& executableURL) -> std::optional<Url> {
        return bundleURL ? bundleURL : executableURL;
    };
    environment.resolvingSymlinks = [fileSystem = host.fileSystem](const std::string& path) {
        return fileSystem->resolvingSymlinks(path);
    };
    return environment;
}

Task<void> iconComposerLetsGo(CustomIconAssetReference, ItemCustomizationController::References) {
    co_return;
}

// Stopping applications that run in the background needs the Dock's menu, which nothing drives yet.
Task<Expected<void, Error>> refuseBackgroundStop(RunningApplicationDescriptor) {
    co_return unexpected(Error::cocoa(CocoaError::featureUnsupported));
}

Task<Expected<Url, Error>> noUnmaskedIconFile(Url) {
    co_return unexpected(Error::cocoa(CocoaError::fileNoSuchFile));
}

// The companion coordination on the host: the shared suite, the running applications and their
// launch and termination messages, and the Darwin centre.
ParavelCoordination::Environment paravelEnvironment(const platform::Host& host) {
    ParavelCoordination::Environment environment;
    environment.defaults = host.preferences->suite(ParavelCoordination::kSuiteName);
    std::shared_ptr<platform::RunningApplications> running = host.runningApplications;
    environment.isApplicationRunning = [running](const std::string& bundleIdentifier) {
        const std::vector<platform::RunningApplicationRef> applications =
            running->runningApplications(bundleIdentifier);
        return std::any_of(
            applications.begin(), applications.end(),
            [](const platform::RunningApplicationRef& application) { return !application->isTerminated; });
    };
    environment.notificationPoster = [notifications = host.distributedNotifications](const std::string& name) {
        notifications->postDarwin(name);
    };
    environment.observeApplicationLaunchesAndTerminations = [running](std::function<void()> changed) {
        platform::ApplicationMessages& messages = running->applicationMessages();
        auto connections = std::make_shared<ScopedConnections>();
        connections->add(messages.didLaunch.connect([changed](const platform::RunningApplicationRef&) { changed(); }));
        connections->add(
            messages.didTerminate.connect([changed](const platform::RunningApplicationRef&) { changed(); }));
        return ParavelCoordination::Environment::Token(connections);
    };
    return environment;
}

// Brings this program's windows in front of the other applications' ones.
std::function<void()> activateOwnWindows(const platform::Host& host) {
    return [application = host.application] {
        if (application) {
            application->activate(true);
        }
    };
}

} // namespace

AppQueues::AppQueues()
    : fileWork("co.orvento.Zelmar.file-operations", 4, QualityOfService::userInitiated),
      customAppIdentifierCompletion("co.orvento.Zelmar.custom-app-identifier-completion", QualityOfService::utility),
      customAppIdentifierReads("co.orvento.Zelmar.custom-app-identifier-reads", 4, QualityOfService::utility),
      runningWork("co.orvento.Zelmar.running-applications", 2, QualityOfService::utility),
      itemResolution("co.orvento.Zelmar.item-resolution", 4, QualityOfService::utility),
      storeLoading("co.orvento.Zelmar.store-loading", kStoreLoadingHelpers, QualityOfService::userInitiated),
      nativeIcons("co.orvento.Zelmar.native-icons", 16, QualityOfService::userInitiated),
      folderIconState("Folder icon state", 2, QualityOfService::utility),
      desktopPictureCapture("com.tormel.Solvane.capture", QualityOfService::utility),
      wallpaperImageWork("co.orvento.Zelmar.wallpaper", 2, QualityOfService::utility),
      assetWork(std::make_shared<SerialQueue>("co.orvento.Zelmar.custom-icon-assets", QualityOfService::utility)) {}

AppQueues::~AppQueues() {
    stop();
}

void AppQueues::stop() {
    if (assetWork->isStopped()) {
        return;
    }
    std::promise<void> drained;
    std::future<void> done = drained.get_future();
    assetWork->post([&drained] { drained.set_value(); });
    done.wait();
    // The reads first: a read dropped unrun still answers its entry, so an item resolution that
    // waits for it goes on, and the reads it starts from now on are dropped and answered the same
    // way. The completion queue, which hands out those answers, goes last.
    customAppIdentifierReads.stop();
    itemResolution.stop();
    runningWork.stop();
    items.stop();
    fileWork.stop();
    storeLoading.stop();
    desktopPictureCapture.stop();
    wallpaperImageWork.stop();
    assetWork->stop();
    customAppIdentifierCompletion.stop();
}

std::unique_ptr<AppComponents> AppComponents::compose(Inputs inputs) {
    const platform::Host& host = *inputs.host;
    MainExecutor& main = *inputs.mainExecutor;
    std::unique_ptr<AppComponents> components(new AppComponents());
    AppComponents& c = *components;
    c.host_ = inputs.host;
    c.mainExecutor_ = inputs.mainExecutor;
    c.clock_ = inputs.clock;
    c.isTestHost = host.systemInfo->isTestHost();
    c.queues = inputs.queues ? inputs.queues : std::make_shared<AppQueues>();
    AppQueues& queues = *c.queues;

    logComposing("icon appearance theme observer");
    c.iconAppearanceThemeObserver = std::make_unique<stand_in::IconAppearanceThemeObserver>();
    logComposing("settings store");
    c.composeStore(inputs);
    logComposing("display directory");
    c.displayRecords = std::make_unique<StoreDisplayRecords>(*c.store);
    c.displayDirectory = std::make_unique<DisplayDirectory>(*c.displayRecords);
    logComposing("item services");
    c.composeItemServices(inputs);
    logComposing("item customization controller");
    c.assetStore = CustomIconAssetStore::makeForApplication(host, queues.assetWork);
    ItemCustomizationControllerServices services;
    services.prepareForAssetCleanup = iconComposerLetsGo;
    services.iconComposerToolAvailable = [] { return false; };
    services.unmaskedIconFileURL = noUnmaskedIconFile;
    c.itemCustomizationController = ItemCustomizationController::create(
        *c.assetStore, *c.store, main, std::make_shared<AssetMutationGate>(), std::move(services));
    logComposing("companion coordination");
    c.paravelCoordination = ParavelCoordination::create(paravelEnvironment(host), main, *inputs.clock);
    logComposing("Trash monitor");
    c.trashStateMonitor = std::make_unique<stand_in::TrashStateMonitor>();
    logComposing("direct-move policy");
    if (const std::optional<Url> home = homeFolderURL(host)) {
        c.directMovePolicy =
            std::make_shared<DirectMoveDirectoryPolicy>(*home, storedDirectMoveDirectories(*c.store),
                                                        DirectMoveEnvironment{host.fileSystem.get(), &queues.fileWork});
    }
    logComposing("item interaction router");
    c.router = itemInteractionRouter(host, c, queues, main);
    c.composeReservation(inputs);
    logComposing("Dock badge access");
    // A test host never observes the Dock; the badge monitor reconciles every 10 seconds.
    c.dockBadgeAccess = c.isTestHost || !host.dock
                            ? ZelmarModel::makeDisabledDockBadgeAccess()
                            : std::make_unique<stand_in::DockBadgeAccess>(host.accessibility, host.dock);
    c.dockBadgeMonitor = std::make_unique<stand_in::DockBadgeMonitor>(*c.dockBadgeAccess, main, 10);
    c.composeRunningApplications(inputs);
    logComposing("Game Mode monitor");
    c.gameModeMonitor = std::make_unique<stand_in::GameModeMonitor>();
    logComposing("icon caches");
    c.iconComposerCustomIcons = std::make_shared<stand_in::IconComposerCustomIcons>();
    const ItemIconCacheServices iconServices{
        .fileSystem = host.fileSystem,
        .bundles = host.bundles,
        .imageCodec = host.imageCodec,
        .workspace = host.workspace,
        .systemInfo = host.systemInfo,
        .systemAppearance = host.systemAppearance,
        .readArtwork = bundledItemArtwork(host),
        .workQueue = &queues.nativeIcons,
        .mainExecutor = &main,
        .clock = inputs.clock,
        .resourceAccess = SecurityScopedResourceAccess::system(host.securityScopedAccess),
        .customIconAssetURL = nullptr,
        .customIconAssetState = customIconAssetStates(
            *c.assetStore, c.iconComposerCustomIcons,
            host.systemAppearance ? systemIconAppearance(host.systemAppearance).currentVariant : nullptr,
            host.systemInfo->osVersion().major),
        .extendedAttributes = host.extendedAttributes,
        .fileMetadata = host.fileMetadata,
        .fileEvents = host.fileEvents,
        .folderStateQueue = &queues.folderIconState,
        .supportsFolderIconState = host.systemInfo->isAtLeast(26, 0),
        .hasSpecialProviders = true,
        .mainBundleIdentifier = host.systemInfo->mainBundle().identifier,
        .xpcServicesFolder = host.systemInfo->mainBundle().bundlePath / "Contents" / "XPCServices",
        .dockTileRenderer = nullptr};
    c.iconCache = ItemIconCache::create(itemIconCacheEnvironment(iconServices));
    c.iconPresentation = std::make_unique<IconCachePresentation>(*c.iconCache);
    c.folderContentsIconCache = FolderContentsIconCache::create(folderContentsIconServices(iconServices));
    c.folderContentsIconPresentation = std::make_unique<FolderContentsIconPresentation>(*c.folderContentsIconCache);
    WallpaperSampler::Services wallpaper;
    wallpaper.main = &main;
    wallpaper.imageWork = queues.wallpaperImageExecutor;
    wallpaper.clock = inputs.clock;
    wallpaper.sources = WallpaperSampler::currentSources(host.screens, host.workspace);
    wallpaper.capture = WallpaperSampler::captureWallpaper(
        DesktopPictureEnvironment::make(host, *queues.desktopPictureExecutor, *queues.wallpaperImageExecutor));
    c.wallpaperSampler = WallpaperSampler::create(std::move(wallpaper));
    logComposing("central model");
    c.modelIdentityService = std::make_unique<ApplicationCustomizationIdentityService>(
        *c.store, ApplicationCustomizationIdentifierProbe::live(host),
        identityEnvironment(host, main, queues.runningWork));
    ZelmarModelEnvironment central(*c.store, *c.displayDirectory, *c.runningApplicationMonitor, main,
                                   std::make_shared<PaletteStateFactory>(main, *inputs.clock));
    c.palettePresentation = central.palettePresentation;
    central.windowMonitor = c.windowMonitor.get();
    central.dockPositionMonitor = c.reservationDockMonitor.get();
    central.gameModeMonitor = c.gameModeMonitor.get();
    central.dockBadgeMonitor = c.dockBadgeMonitor.get();
    c.displayScopeSelection = std::make_unique<stand_in::AccessibilityDisplayScopeSelection>(host.permissions, main);
    central.displayScopeSelection = c.displayScopeSelection.get();
    central.trashStateMonitor = c.trashStateMonitor.get();
    central.iconPresentation = c.iconPresentation.get();
    central.folderContentsIconPresentation = c.folderContentsIconPresentation.get();
    central.supportsFolderIconState = host.systemInfo->isAtLeast(26, 0);
    central.applicationLaunchFeedback = c.launchFeedback.get();
    c.nameLineBreaker = programNameLineBreaker();
    central.nameLineBreaker = c.nameLineBreaker;
    c.centralItemStore = std::make_shared<CentralItemStore>(*c.itemStore);
    central.itemStore = c.centralItemStore;
    central.itemEditing = c.centralItemStore;
    if (host.localization) {
        central.observeLocaleChanges = [localization = host.localization](std::function<void()> onChange) {
            return localization->currentLocaleDidChange().connect(std::move(onChange));
        };
    }
    central.applicationCustomizationIdentities = c.modelIdentityService.get();
    central.runningApplicationOperations = *c.runningApplicationOperations;
    central.clock = inputs.clock;
    if (host.fileMetadata) {
        central.displayName = [metadata = host.fileMetadata](const Url& url) {
            return metadata->displayName(url.path());
        };
    }
    central.router = c.router;
    central.fileURLsReferToSameItem = [files = host.fileSystem](const Url& a, const Url& b) {
        return fileURLsReferToSameItem(*files, a, b);
    };
    central.beginFinderItemAction = [presenter = c.conflictPresenter](bool activatesFinder) {
        return presenter->beginFinderItemAction(activatesFinder ? FinderActivation::activatesFinder
                                                                : FinderActivation::leavesActivation);
    };
    central.folderContents = {[preferences = host.preferences] { return finderSortsFoldersFirst(*preferences); },
                              c.itemServices.access, c.itemServices.fileOperations,
                              makeFolderContentsLoader(host, *inputs.clock, queues.fileWork)};
    c.zelmarModel = ZelmarModel::create(std::move(central));
    c.zelmarModel->makeRunningApplicationProvenance = runningApplicationProvenance(host.fileSystem);
    c.zelmarModel->paletteCreation().dockImportForNewPalette = [preferences = host.preferences] {
        return ZelmarVekDockImport::readFromDock(*preferences);
    };
    c.model = std::make_unique<stand_in::CentralModelLink>(*c.store, *c.displayDirectory, *c.dockBadgeMonitor,
                                                           *c.palettePresentation, main, c.zelmarModel.get());
    logComposing("palette window coordinator");
    c.composeCoordinator(inputs);
    logComposing("display change watcher");
    // The watcher measures the screens as palettes will see them: with a reserved Dock strip
    // given back to the visible frame.
    ScreenSource adjusted{[environment = c.reservationEnvironment.get()] { return environment->adjustedSnapshots(); }};
    c.watcher =
        DisplayChangeWatcher::create(std::move(adjusted), host.screens->screenParametersChanged(), main, *inputs.clock);
    logComposing("editor windows controller");
    c.editorWindows = std::make_unique<stand_in::PalettesEditorWindowsController>();
    logComposing("Dock preference controller");
    c.dockSettings =
        inputs.dockSettings
            ? inputs.dockSettings
            : ZelmarVekDockSettingsController::create(
                  inputs.dockSettingsBackend,
                  DockSettingsAccess::live({host.preferences->domain(platform::PreferenceDomains::dock),
                                            host.runningApplications, host.processControl, host.systemInfo, &main}),
                  makeDockReloadScheduler(*inputs.clock, main));
    logComposing("Dock position monitor, display selection and pointer monitor");
    c.dockPositionMonitor = std::make_shared<DockPositionMonitor>(liveNativeAccess(*host.dockPrivate, *host.screens),
                                                                  *host.dockPrivate, *host.screens, main);
    c.dockDisplaySelection =
        std::make_shared<ZelmarVekDockDisplaySelection>(main, [clock = inputs.clock] { return pointerDwell(*clock); });
    c.globalPointerMonitor =
        inputs.globalPointerMonitor
            ? inputs.globalPointerMonitor
            : GlobalPointerMonitor::create(
                  globalPointerMonitorEnvironment(
                      host, host.eventTaps ? std::make_shared<EventTapPointerTaps>(host.eventTaps) : nullptr),
                  main, *inputs.clock);
    c.paletteWindows->setGlobalPointerMonitor(c.globalPointerMonitor);
    c.globalPointerScreenChanges = host.screens->screenParametersChanged().connect(
        [monitor = std::weak_ptr<GlobalPointerMonitor>(c.globalPointerMonitor)] {
            if (const std::shared_ptr<GlobalPointerMonitor> alive = monitor.lock()) {
                alive->screenParametersChanged();
            }
        });
    if (host.menus) {
        c.globalPointerMenuTracking = connectMenuTracking(*host.menus, c.globalPointerMonitor);
    }
    c.pointerMonitor = ZelmarVekSpaceReservationPointerMonitor::create(*c.globalPointerMonitor,
                                                                       spaceReservationPointerEnvironment(host));
    logComposing("space reservation");
    c.composeSpaceReservation(inputs);
    logComposing("screenshot protection");
    c.screenshotProtection = std::make_unique<stand_in::ScreenshotCoordinator>(main);
    c.accessibilityPermissionHook = std::make_unique<stand_in::AccessibilityPermissionHook>();
    c.minimizedWindowsEnableCoordinator =
        std::make_unique<stand_in::MinimizedWindowsEnableCoordinator>(host.permissions);
    c.minimizedWindowsEnableCoordinator->enableMinimizedWindows = [store = c.store.get()](const Uuid& paletteID) {
        if (std::optional<PaletteConfiguration> palette = store->palette(paletteID)) {
            palette->showsMinimizedWindows = true;
            store->updatePalette(std::move(*palette));
        }
    };
    if (!c.isTestHost) {
        logComposing("minimized-window hooks");
        c.backgroundStopCoordinator = std::make_unique<stand_in::BackgroundStopCoordinator>();
    }
    logComposing("updater");
    c.updater = inputs.updater
                    ? inputs.updater
                    : std::make_shared<stand_in::Updater>(host.systemInfo->mainBundle().identifierOrDevelopment());
    return components;
}

PaletteViews& AppComponents::paletteViews() {
    if (!paletteViews_) {
        paletteViews_ = std::make_unique<PaletteViews>(*host_, *mainExecutor_, *clock_, *iconCache, *wallpaperSampler,
                                                       zelmarModel, centralItemStore);
    }
    return *paletteViews_;
}

void AppComponents::releaseCentralModel() {
    // First: the central model would start the running-application monitor again on the next
    // change it sees. The palette windows go with the coordinator, which holds the model.
    if (model) {
        model->detachModel();
    }
    if (coordinator) {
        coordinator->endIconSizeInteractions();
    }
    coordinator.reset();
    if (zelmarModel) {
        zelmarModel->stop();
    }
    zelmarModel.reset();
}

void AppComponents::composeCoordinator(const Inputs& inputs) {
    const platform::Host& host = *inputs.host;
    PaletteWindowComposition::Inputs windowInputs;
    windowInputs.host = &host;
    windowInputs.mainExecutor = inputs.mainExecutor;
    windowInputs.clock = inputs.clock;
    windowInputs.windows = inputs.windows;
    windowInputs.presentation = palettePresentation;
    windowInputs.activateApplication = activateOwnWindows(host);
    // A press on a palette brings the open file-move conflict and issue windows forward, only when
    // there are any (bringing them forward activates the application).
    windowInputs.restoreMoveWindows = [presenter = std::weak_ptr<FileMoveConflictPresenter>(conflictPresenter)] {
        if (const std::shared_ptr<FileMoveConflictPresenter> alive = presenter.lock();
            alive && alive->hasOpenWindows()) {
            alive->bringAllForward();
        }
    };
    // Qt windows host the palette views, which take the pointer's drags and drops; the palette
    // views need the Qt application, which a window stack implies.
    if (inputs.windows) {
        PaletteViews& views = paletteViews();
        windowInputs.makeContent = views.contentFactory();
        windowInputs.isDragSessionActive = [registry = &views.dragSessions()] {
            return registry->active().has_value();
        };
        windowInputs.dropLayout = [&views](const PaletteModel& palette) {
            PaletteDropLayout layout;
            const std::shared_ptr<PaletteDropState> drop = views.dropState({palette.id(), palette.displayRecordID()});
            if (const auto& gap = drop->gapPresentation()) {
                layout.gap = gap->gap;
                layout.gapScale = gap->scale;
            }
            layout.hiddenItem = drop->hiddenItemID();
            return layout;
        };
        // The root views sample what lies behind their names themselves.
        windowInputs.baselineSamplingAvailable = true;
    }
    windowInputs.sampleWallpaperLuminance = [sampler = wallpaperSampler](DisplaySnapshot display, Rect frame) {
        return sampler->luminance(frame, std::move(display));
    };
    // The pointer monitor joins once it is composed, before any window is made.
    paletteWindows = PaletteWindowComposition::compose(std::move(windowInputs));
    iconPreparation = std::make_shared<ItemIconCachePreparation>(*iconCache);
    PaletteWindowCoordinatorServices services;
    services.mainExecutor = inputs.mainExecutor;
    services.clock = inputs.clock;
    services.model = zelmarModel;
    services.displayDirectory = displayDirectory.get();
    services.store = store.get();
    services.presentation = palettePresentation;
    // Windows are made after the start, once the pointer monitor composed below exists.
    services.makeController = [windows = paletteWindows.get()](std::shared_ptr<PaletteModel> palette,
                                                               DisplaySnapshot screen) {
        return windows->factory(std::move(palette), std::move(screen));
    };
    services.icons = iconPreparation;
    services.folderContentsPopups = paletteWindows->folderContentsPopups;
    services.appearance = [appearance = host.systemAppearance] {
        return appearance && appearance->effectiveAppearance() == Appearance::darkAqua
                   ? ItemCustomizationAppearance::dark
                   : ItemCustomizationAppearance::light;
    };
    services.eventLoop = host.eventLoop.get();
    services.pointerInput = host.pointerInput.get();
    services.surfaces = paletteWindows->surfaces.get();
    services.anchorMarkerTriangle = anchorMarkerTrianglePoints;
    coordinator = PaletteWindowCoordinator::create(std::move(services));
    if (inputs.windows) {
        paletteViews().contextMenuReservationDockPosition =
            [weak = std::weak_ptr<PaletteWindowCoordinator>(coordinator)](
                platform::DisplayID display) -> std::optional<DockPosition> {
            const std::shared_ptr<PaletteWindowCoordinator> alive = weak.lock();
            return alive && alive->contextMenuReservationDockPosition
                       ? alive->contextMenuReservationDockPosition(display)
                       : std::nullopt;
        };
    }
}

void AppComponents::composeStore(const Inputs& inputs) {
    const platform::Host& host = *inputs.host;
    exclusionIdentityFailures = liveExclusionIdentityFailures(host);
    ZelmarStore::Configuration configuration =
        storeConfiguration(inputs, *queues, ExclusionIdentityFailures::resolver(exclusionIdentityFailures));
    // The load's migrations and repairs reach the settings file as one write: a start cut short
    // leaves the old settings or all of the repairs, never a part of them.
    inputs.backend->performBatch([&] { store = ZelmarStore::load(std::move(configuration)); });

    ExclusionIdentityFailures* failures = exclusionIdentityFailures.get();
    exclusionIdentityInvalidations += host.volumes->notices().connect([failures](const platform::VolumeNotice& notice) {
        if (notice.kind == platform::VolumeNoticeKind::didMount) {
            failures->forgetFailures();
        }
    });
    exclusionIdentityInvalidations += host.runningApplications->applicationMessages().didLaunch.connect(
        [failures](const platform::RunningApplicationRef&) { failures->forgetFailures(); });
    exclusionsObservation = observe(
        *inputs.mainExecutor, [this] { exclusionIdentityFailures->noteExclusions(effectiveExclusions(*store)); },
        [] {});
}

void AppComponents::composeItemServices(const Inputs& inputs) {
    const platform::Host& host = *inputs.host;
    MainExecutor& main = *inputs.mainExecutor;
    ConcurrentQueue& fileWork = queues->fileWork;
    recoveryStore = recoveryStoreFor(host);
    const auto reveal = [workspace = host.workspace](std::vector<Url> urls) {
        workspace->revealInFileViewer(std::move(urls));
    };
    conflictPresenter = FileMoveConflictPresenter::create(
        main, fileWork, *host.volumes,
        makeFileMoveWindowFactory(main, fileWork, *host.workspace, *host.pointerInput, inputs.windows),
        FileMoveConflictPresenter::standardOperations(*host.runningApplications, *inputs.clock, ::getpid(),
                                                      activateOwnWindows(host), reveal));
    FileOperationsSources sources;
    sources.finderMoveRequest =
        FinderMoveRequest::makeDefault(main, *inputs.clock, host.appleEvents, *host.runningApplications);
    sources.resolveMoveConflict = conflictPresenter->resolveMoveConflictOperation();
    sources.reportTransferIssues = conflictPresenter->reportTransferIssuesOperation();
    itemServices = ItemServices::make(host, queues->items.queues(), std::move(sources), recoveryStore);

    customAppIdentifiers =
        inputs.customAppIdentifiers
            ? inputs.customAppIdentifiers
            : ApplicationCustomAppIdentifierCache::live(host.extendedAttributes, queues->customAppIdentifierReads,
                                                        *inputs.clock, queues->customAppIdentifierCompletion);
    itemIdentityService = std::make_unique<ApplicationCustomizationIdentityService>(
        *store, ApplicationCustomizationIdentifierProbe::live(host),
        identityEnvironment(host, main, queues->runningWork));
    composeItemStore(host, main);
}

void AppComponents::composeItemStore(const platform::Host& host, MainExecutor& main) {
    // Part of the "item services" step: the item store comes with the file operations, the
    // identity service and the resolver.
    const ApplicationCustomizationIdentifierProbe probe = ApplicationCustomizationIdentifierProbe::live(host);
    ItemStore::Dependencies dependencies;
    dependencies.resolution.store = store.get();
    dependencies.resolution.resolver = ItemResolver::live(host, itemServices.access, itemServices.bookmarks, probe,
                                                          customAppIdentifiers, itemServices.volumeProbe);
    dependencies.resolution.bookmarks = itemServices.bookmarks;
    dependencies.resolution.resolveCustomization =
        [identities = itemIdentityService.get()](
            const PaletteItem& stored, PaletteItem updated, bool continuityIsProven, bool recordsDestinationPath,
            const std::optional<ApplicationCustomizationIdentityEvidence>& evidence) {
            return identities->resolveCustomization(stored, std::move(updated), continuityIsProven,
                                                    recordsDestinationPath, evidence);
        };
    dependencies.resolution.diagnostics = ItemResolutionDiagnostics::live();
    dependencies.resolution.main = &main;
    dependencies.resolution.background = &queues->itemResolution;
    dependencies.access = itemServices.access;
    dependencies.fileOperations = itemServices.fileOperations;
    dependencies.kindProbe = FileKindProbe::resourceValueKind(host.fileMetadata);
    dependencies.applicationIdentifierProbe = probe;
    itemStore = std::make_unique<ItemStore>(std::move(dependencies));
}

void AppComponents::composeReservation(const Inputs& inputs) {
    const platform::Host& host = *inputs.host;
    logComposing("Dock reservation environment");
    reservationEnvironment = std::make_unique<ZelmarVekDockReservationEnvironment>(
        ScreenSource::live(*host.screens), liveNativeAccess(*host.dockPrivate, *host.screens));
    logComposing("reservation Dock monitor");
    reservationDockMonitor = std::make_unique<ZelmarVekReservationDockMonitor>(
        std::make_unique<DockPositionMonitor>(liveNativeAccess(*host.dockPrivate, *host.screens), *host.dockPrivate,
                                              *host.screens, *inputs.mainExecutor),
        *reservationEnvironment);
}

void AppComponents::composeSpaceReservation(const Inputs& inputs) {
    const platform::Host& host = *inputs.host;
    MainExecutor& main = *inputs.mainExecutor;
    const DockNativeAccess native = liveNativeAccess(*host.dockPrivate, *host.screens);
    DockReservationLiveInputs live;
    live.clock = inputs.clock;
    live.nativeAccess = native;
    live.screens = ScreenSource::live(*host.screens);
    live.dockService = host.dockService;
    live.pointer = [pointer = host.pointerInput] { return pointer ? pointer->mouseLocation() : Point(); };
    live.mover = ZelmarVekDockDisplayMover::create(
        main, liveMoverAccess(live),
        std::make_shared<DockPositionMonitor>(native, *host.dockPrivate, *host.screens, main));
    ZelmarVekDockReservationCoordinator::Collaborators collaborators;
    collaborators.mainExecutor = &main;
    collaborators.clock = inputs.clock;
    // The Dock settings controller is the one writer of the Dock's preferences, the reservation's too.
    collaborators.dock = dockSettings;
    collaborators.environment = reservationEnvironment.get();
    collaborators.monitor = dockPositionMonitor;
    collaborators.displaySelection = dockDisplaySelection;
    collaborators.setPointerTracking =
        [monitor = std::weak_ptr<ZelmarVekSpaceReservationPointerMonitor>(pointerMonitor)](bool enabled) {
            if (const auto alive = monitor.lock()) {
                alive->setEnabled(enabled);
            }
        };
    collaborators.access = makeLiveAccess(std::move(live));
    spaceReservation = ZelmarVekDockReservationCoordinator::create(std::move(collaborators));
}

void AppComponents::composeRunningApplications(const Inputs& inputs) {
    const platform::Host& host = *inputs.host;
    MainExecutor& main = *inputs.mainExecutor;
    logComposing("running-application monitor");
    RunningApplicationMonitorHooks hooks = defaultRunningApplicationMonitorHooks(
        *host.runningApplications, main, *inputs.clock,
        launchServicesApplicationSourceFactory(*host.privateApplicationServices, main, queues->runningWork),
        [workspace = host.workspace](const std::string& bundleIdentifier) {
            return workspace->urlForApplication(bundleIdentifier);
        });
    const ApplicationCustomizationIdentifierProbe bundleProbe = ApplicationCustomizationIdentifierProbe::live(host);
    RunningApplicationMonitorEnvironment environment{
        *host.runningApplications,
        *host.volumes,
        main,
        queues->runningWork,
        ownBundleIdentifier(*host.systemInfo),
        makeCustomAppIdentifierCacheAccess(customAppIdentifiers),
        RunningApplicationIdentityProbe::overBundleEvidence(
            bundleProbe.initialEvidence, bundleProbe.evidence,
            [fileSystem = host.fileSystem](const std::string& path) { return fileSystem->resolvingSymlinks(path); })};
    // Built not preferring private application monitoring; the central model applies the stored
    // preference when it takes the monitor over.
    runningApplicationMonitor = inputs.runningApplicationMonitor
                                    ? inputs.runningApplicationMonitor
                                    : RunningApplicationMonitor::create(std::move(environment), std::move(hooks));
    logComposing("running-application operations");
    LiveRunningApplicationOperationsFacilities facilities;
    facilities.runningApplications = host.runningApplications;
    facilities.workspace = host.workspace;
    facilities.privateApplicationServices = host.privateApplicationServices;
    facilities.processControl = host.processControl;
    facilities.mainExecutor = &main;
    facilities.isCurrentApplication =
        [pid = static_cast<platform::Pid>(::getpid())](const platform::RunningApplication& application) {
            return application.processIdentifier == pid;
        };
    facilities.yieldActivationToApplication = [](const platform::RunningApplicationRef&) {};
    facilities.stopRunningInBackground = refuseBackgroundStop;
    runningApplicationOperations =
        std::make_unique<RunningApplicationOperations>(makeLiveRunningApplicationOperations(std::move(facilities)));
    logComposing("window monitor");
    ZelmarVekRunningApplicationWindowSource::Dependencies dependencies;
    dependencies.inner =
        std::make_shared<CoreGraphicsRunningApplicationWindowSource>(host.windowServer, queues->runningWork);
    dependencies.accessibility = host.accessibility;
    dependencies.runningApplications = host.runningApplications;
    dependencies.queue = &queues->runningWork;
    dependencies.ownProcessIdentifier = static_cast<platform::Pid>(::getpid());
    windowMonitor = RunningApplicationWindowMonitor::create(
        main, queues->runningWork, std::make_shared<ZelmarVekRunningApplicationWindowSource>(std::move(dependencies)),
        RunningApplicationWindowMonitor::continuousSleep(*inputs.clock));
    logComposing("launch feedback");
    ApplicationLaunchFeedback::Environment feedback;
    feedback.main = &main;
    feedback.clock = inputs.clock;
    feedback.wallNow = [] { return std::chrono::system_clock::now(); };
    feedback.files = host.fileSystem;
    feedback.runningApplications = host.runningApplications;
    launchFeedback = ApplicationLaunchFeedback::make(std::move(feedback));
}

AppComponents::~AppComponents() {
    releaseCentralModel();
    exclusionsObservation = {};
    exclusionIdentityInvalidations.clear();
    if (watcher) {
        watcher->stop();
    }
    // The running-application monitor stops itself when its last holder lets it go: a controller
    // that took it over keeps it running.
}

} // namespace zelmar::app
