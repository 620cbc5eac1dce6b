#include "app/core/app_components.h"

#include "app/core/composition/minimize/minimized_windows_enable_composition.h"
#include "app/core/composition/release_updates.h"
#include "app/core/screenshot_protection_access.h"

#include "app/core/composition/central_model_subgraph.h"
#include "app/core/composition/composition_support.h"
#include "app/core/composition/dock_mirror_composition.h"
#include "app/core/composition/icon_composer_composition.h"
#include "app/core/composition/icon_subgraph.h"
#include "app/core/composition/item_service_subgraph.h"
#include "app/core/composition/minimize/dock_minimization_ownership_composition.h"
#include "app/core/composition/minimize/dock_tap_diagnostics.h"
#include "app/core/composition/palette_window_subgraph.h"
#include "app/core/composition/running_application_subgraph.h"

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
#include "editor/windows/qt_editor_window.h"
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

// Item actions tell the Trash monitor of drops under way and of emptying, so the Trash item shows
// them before the Finder's record follows.
TrashStateUpdates trashStateUpdates(const std::shared_ptr<TrashStateMonitor>& monitor) {
    const std::weak_ptr<TrashStateMonitor> weak = monitor;
    return TrashStateUpdates{[weak] {
                                 const std::shared_ptr<TrashStateMonitor> trash = weak.lock();
                                 return trash ? trash->beginDrop() : Uuid::random();
                             },
                             [weak](const Uuid& drop, const std::optional<Error>& error) {
                                 if (const std::shared_ptr<TrashStateMonitor> trash = weak.lock()) {
                                     trash->finishDrop(drop, error.has_value());
                                 }
                             },
                             [weak] {
                                 if (const std::shared_ptr<TrashStateMonitor> trash = weak.lock()) {
                                     trash->noteTrashEmptied();
                                 }
                             }};
}

// The router every item action of the central model goes through, on the live item services.
ItemInteractionRouter itemInteractionRouter(const platform::Host& host, const AppComponents& c, AppQueues& queues,
                                            MainExecutor& main) {
    ItemInteractionRouter router;
    router.shortcutService = c.items.itemServices.shortcutService;
    router.access = c.items.itemServices.access;
    router.fileOperations = c.items.itemServices.fileOperations;
    router.openURL = [workspace = host.workspace](const Url& url) { return workspace->open(url); };
    router.bookmarks = c.items.itemServices.bookmarks;
    router.moveDirectoryPolicy = c.directMovePolicy;
    router.directMoves = DirectMoveEnvironment{host.fileSystem.get(), &queues.fileWork};
    router.queues = ItemActionQueues{&main, &queues.fileWork};
    router.trashState = trashStateUpdates(c.trashStateMonitor);
    return router;
}

ZelmarStore::Configuration storeConfiguration(const AppComponentInputs& inputs, AppQueues& queues,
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

std::optional<Url> homeFolderURL(const platform::Host& host) {
    const Expected<std::filesystem::path, Error> home = host.systemInfo->homeDirectory();
    return home ? std::optional<Url>(Url::fileURL(home->string(), DirectoryHint::isDirectory)) : std::nullopt;
}

// Once the custom icons are gone nothing holds an asset's renderings.
Task<void> iconComposerLetsGo(CustomIconAssetReference, ItemCustomizationController::References) {
    co_return;
}

// Whether an imported icon document's exporter can run, once the support's check under way ended.
Task<bool> resolvedIconComposerTool(std::weak_ptr<IconComposerCustomIcons> weak) {
    std::optional<Task<std::optional<Url>>> resolution;
    if (const std::shared_ptr<IconComposerCustomIcons> icons = weak.lock()) {
        resolution.emplace(icons->support().resolvedExecutable());
    } else {
        co_return false;
    }
    co_return (co_await std::move(*resolution)).has_value();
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
      folderContentsIcons("co.orvento.Zelmar.native-icons", 16, QualityOfService::userInitiated),
      folderIconTemplates(
          std::make_shared<ConcurrentQueue>("co.orvento.Zelmar.folder-icon-templates", 2, QualityOfService::utility)),
      minimizedWindowImages("co.orvento.Zelmar.minimized-window-images", 2, QualityOfService::userInitiated),
      processInspection("co.orvento.Zelmar.wine-icons", 2, QualityOfService::utility),
      desktopPictureCapture("com.tormel.Solvane.capture", QualityOfService::utility),
      wallpaperImageWork("co.orvento.Zelmar.wallpaper", 2, QualityOfService::utility),
      dockSnapshotSource("co.orvento.ZelmarVek.DockSnapshotSource", QualityOfService::userInitiated),
      dockBundleIdentifierResolver("co.orvento.ZelmarVek.DockBundleIdentifierResolver", QualityOfService::utility),
      dockBundleAvailability("co.orvento.Zelmar.DockBundleAvailability", QualityOfService::utility),
      handoffDiscovery("co.orvento.ZelmarVek.HandoffApplicationDiscovery", QualityOfService::utility),
      handoffDiscoveryEvents("co.orvento.ZelmarVek.HandoffDiscoveryEvents", QualityOfService::utility),
      assetWork(std::make_shared<SerialQueue>("co.orvento.Zelmar.custom-icon-assets", QualityOfService::utility)),
      permissionStatus("co.orvento.Zelmar.permissions", QualityOfService::userInitiated) {}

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
    // Template folders whose removal is queued are removed before the run ends; once the queue is
    // gone, a template released later removes its folder at once.
    if (folderIconTemplates) {
        const std::shared_ptr<ConcurrentQueue> templates = std::move(folderIconTemplates);
        templates->finishQueuedJobsAndStop();
    }
    // The reads first: a read dropped unrun still answers its entry, so an item resolution that
    // waits for it goes on, and the reads it starts from now on are dropped and answered the same
    // way. The completion queue, which hands out those answers, goes last.
    customAppIdentifierReads.stop();
    itemResolution.stop();
    runningWork.stop();
    items.stop();
    fileWork.stop();
    storeLoading.stop();
    processInspection.stop();
    minimizedWindowImages.stop();
    nativeIcons.stop();
    folderIconState.stop();
    folderContentsIcons.stop();
    desktopPictureCapture.stop();
    wallpaperImageWork.stop();
    dockSnapshotSource.stop();
    dockBundleIdentifierResolver.stop();
    dockBundleAvailability.stop();
    handoffDiscovery.stop();
    handoffDiscoveryEvents.stop();
    assetWork->stop();
    permissionStatus.stop();
    customAppIdentifierCompletion.stop();
}

std::unique_ptr<AppComponents> AppComponents::compose(AppComponentInputs inputs) {
    const platform::Host& host = *inputs.host;
    MainExecutor& main = *inputs.mainExecutor;
    std::unique_ptr<AppComponents> components(new AppComponents());
    AppComponents& c = *components;
    c.host_ = inputs.host;
    c.mainExecutor_ = inputs.mainExecutor;
    c.clock_ = inputs.clock;
    c.isTestHost = host.systemInfo->isTestHost();
    c.windowStack = inputs.windows;
    c.queues = inputs.queues ? inputs.queues : std::make_shared<AppQueues>();
    AppQueues& queues = *c.queues;

    logComposing("Accessibility permission coordinator");
    c.accessibilityPermission = AccessibilityPermission::compose(host, main, *inputs.clock, inputs.windows);
    logComposing("icon appearance theme observer");
    const std::shared_ptr<platform::PreferenceDomain> globalDomain =
        host.preferences->domain(platform::PreferenceDomains::global);
    c.iconAppearanceThemeObserver = std::make_unique<IconAppearanceThemeObserver>(globalDomain, main);
    c.liquidGlassSettings = std::make_unique<ZelmarVekLiquidGlassSettings>(globalDomain, main);
    logComposing("settings store");
    c.composeStore(inputs);
    // The first palette paint asks for the desktop pictures; what they need is made meanwhile.
    if (!c.store->palettes().empty()) {
        host.workspace->prepareDesktopImages(*queues.desktopPictureExecutor);
    }
    logComposing("display directory");
    c.displayRecords = std::make_unique<StoreDisplayRecords>(*c.store);
    c.displayDirectory = std::make_unique<DisplayDirectory>(*c.displayRecords);
    logComposing("item services");
    c.items = ItemServiceSubgraph::compose(inputs, queues, *c.store);
    logComposing("item customization controller");
    c.assetStore = CustomIconAssetStore::makeForApplication(host, queues.assetWork);
    c.iconComposerCustomIcons =
        composeIconComposerCustomIcons(host, main, *inputs.clock, queues.fileWork, *c.assetStore);
    ItemCustomizationControllerServices services;
    services.prepareForAssetCleanup =
        [weak = std::weak_ptr(c.iconComposerCustomIcons)](CustomIconAssetReference reference,
                                                          ItemCustomizationController::References inUse) {
            const std::shared_ptr<IconComposerCustomIcons> icons = weak.lock();
            return icons ? icons->prepareForAssetCleanup(std::move(reference), std::move(inUse))
                         : iconComposerLetsGo(std::move(reference), std::move(inUse));
        };
    services.resolveIconComposerTool = [weak = std::weak_ptr(c.iconComposerCustomIcons)] {
        return resolvedIconComposerTool(weak);
    };
    services.unmaskedIconFileURL = noUnmaskedIconFile;
    const auto assetMutations = std::make_shared<AssetMutationGate>();
    c.itemCustomizationController =
        ItemCustomizationController::create(*c.assetStore, *c.store, main, assetMutations, std::move(services));
    c.paletteTemplateTransfer = PaletteTemplateTransfer::create(
        *c.assetStore, *c.store, assetMutations, paletteTemplateTransferServices(host, c.iconComposerCustomIcons));
    logComposing("companion coordination");
    c.paravelCoordination = ParavelCoordination::create(paravelEnvironment(host), main, *inputs.clock);
    logComposing("Trash monitor");
    {
        const Expected<std::filesystem::path, Error> home = host.systemInfo->homeDirectory();
        c.trashStateMonitor = TrashStateMonitor::create(makeTrashStateOperations(
            host.preferences->domain(kFinderPreferenceDomain),
            home ? std::optional<std::filesystem::path>(*home) : std::nullopt, host.fileEvents, main, *inputs.clock));
    }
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
    c.dockBadgeAccess = c.isTestHost || !host.accessibility
                            ? std::shared_ptr<ZelmarVekDockBadgeAccessing>(ZelmarModel::makeDisabledDockBadgeAccess())
                            : dockBadgeSystemAccess(host, main, *inputs.clock, queues);
    c.dockBadgeMonitor = ZelmarVekDockBadgeMonitor::create(
        *c.dockBadgeAccess, main, 10, ZelmarVekDockBadgeMonitor::taskReconciliationScheduler(main, *inputs.clock));
    c.running = RunningApplicationSubgraph::compose(inputs, queues, c.items.customAppIdentifiers,
                                                    c.accessibilityPermission->coordinator);
    logComposing("Game Mode monitor");
    c.gameModeMonitor = GameModeMonitor::create(host.distributedNotifications, GameModeMonitor::kNotificationName);
    c.icons = IconSubgraph::compose(inputs, queues, *c.assetStore, c.iconComposerCustomIcons);
    c.central = CentralModelSubgraph::compose(inputs, queues, c);
    logComposing("window tracking");
    c.windowTracking = std::make_unique<WindowTracking>(host, main, *inputs.clock, queues.runningWork,
                                                        c.accessibilityPermission->coordinator);
    c.central.zelmarModel->restoreApplicationWindowsNatively =
        [restoration = c.windowTracking->restoration()](const RunningApplicationDescriptor& descriptor,
                                                        std::optional<TaskHandle<void>> restoring) mutable {
            return restoration.start(descriptor, std::move(restoring));
        };
    logComposing("palette window coordinator");
    c.paletteWindows = PaletteWindowSubgraph::compose(inputs, c);
    logComposing("display change watcher");
    // The watcher measures the screens as palettes will see them: with a reserved Dock strip
    // given back to the visible frame.
    ScreenSource adjusted{[environment = c.reservationEnvironment.get()] { return environment->adjustedSnapshots(); }};
    c.watcher =
        DisplayChangeWatcher::create(std::move(adjusted), host.screens->screenParametersChanged(), main, *inputs.clock);
    logComposing("editor windows controller");
    {
        editor::PalettesEditorWindowsController::Environment editors;
        editors.model = c.central.zelmarModel;
        editors.displays = c.displayDirectory.get();
        editors.store = c.store.get();
        editors.mainExecutor = &main;
        if (inputs.windows) {
            editors.makeWindow = editor::makeQtEditorWindowFactory(inputs.windows);
        }
        editors.activateApplication = [application = host.application] {
            if (application) {
                application->activate(true);
            }
        };
        c.editorWindows = editor::PalettesEditorWindowsController::create(std::move(editors));
    }
    logComposing("Dock preference controller");
    c.dockSettings = inputs.dockSettings
                         ? inputs.dockSettings
                         : ZelmarVekDockSettingsController::create(
                               inputs.dockSettingsBackend,
                               DockSettingsAccess::live({host.preferences->domain(platform::PreferenceDomains::dock),
                                                         host.runningApplications, host.processControl, host.systemInfo,
                                                         &main, host.dockLiveCalls, host.application}),
                               makeDockReloadScheduler(*inputs.clock, main), minimizationOwnership(host));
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
    c.paletteWindows.windows->setGlobalPointerMonitor(c.globalPointerMonitor);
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
    c.screenshotProtection = ZelmarVekScreenshotCoordinator::create(
        c.dockSettings,
        [reservation = std::weak_ptr<ZelmarVekDockReservationCoordinator>(c.spaceReservation)] {
            const auto alive = reservation.lock();
            return alive && alive->screenshotDemand && alive->screenshotDemand();
        },
        [applications = host.runningApplications] { return screenshotRunningApplications(*applications); },
        screenshotProtectionAccess(c.spaceReservation,
                                   makeScreenshotMonitor(host, c.dockSettings, *inputs.clock, main)),
        main);
    // Also while the store runs in memory, these live in the user's defaults.
    c.userDefaults = inputs.dockSettingsBackend ? inputs.dockSettingsBackend : inputs.backend;
    logComposing("minimized-windows enable coordinator");
    c.minimizedWindowsEnableCoordinator = makeMinimizedWindowsEnableCoordinator(c, host, main);
    logComposing("updater");
    if (inputs.updater) {
        c.updater = inputs.updater;
    } else {
        const platform::BundleInfo bundle = host.systemInfo->mainBundle();
        c.updater = settings::ZelmarVekUpdater::create(
            bundle.identifierOrDevelopment(), c.userDefaults,
            [dock = host.dock](std::optional<std::string> badge) {
                if (dock) {
                    dock->setOwnTileBadgeLabel(std::move(badge));
                }
            },
            bundle.identifierOrDevelopment() == platform::kReleaseBundleIdentifier
                ? releaseUpdaterFactory(bundle, host.alerts, *inputs.clock, main, c.userDefaults)
                : platform::UpdaterControllerFactory{});
    }
    return components;
}

PaletteViews& AppComponents::paletteViews() {
    if (!paletteViews_) {
        paletteViews_ =
            std::make_unique<PaletteViews>(*host_, *mainExecutor_, *clock_, *icons.iconCache, *icons.wallpaperSampler,
                                           central.zelmarModel, central.centralItemStore);
        if (liquidGlassSettings) {
            paletteViews_->liquidGlassTintAmount = [settings = liquidGlassSettings.get()] {
                return settings->tintAmount();
            };
        }
    }
    return *paletteViews_;
}

void AppComponents::releaseCentralModel() {
    // First: the central model would start the running-application monitor again on the next
    // change it sees. The palette windows go with the coordinator, which holds the model.
    if (central.model) {
        central.model->detachModel();
    }
    if (paletteWindows.coordinator) {
        paletteWindows.coordinator->endIconSizeInteractions();
    }
    paletteWindows.dragSessionEnds.disconnect();
    paletteWindows.coordinator.reset();
    if (central.zelmarModel) {
        central.zelmarModel->stop();
    }
    central.zelmarModel.reset();
}
void AppComponents::composeStore(const AppComponentInputs& inputs) {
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
void AppComponents::composeReservation(const AppComponentInputs& inputs) {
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

void AppComponents::composeSpaceReservation(const AppComponentInputs& inputs) {
    const platform::Host& host = *inputs.host;
    MainExecutor& main = *inputs.mainExecutor;
    const DockNativeAccess native = liveNativeAccess(*host.dockPrivate, *host.screens);
    dockProcessIdentity =
        ZelmarVekDockProcessIdentity::create(ZelmarVekDockProcessIdentity::live(host.runningApplications, main));
    dockMaskInputRouter = ZelmarVekDockMaskInputRouter::create(
        ZelmarVekDockMaskInputRouter::liveAccess(host.windowServer, host.eventTaps),
        ZelmarVekDockMaskInputRouter::liveTapAccess(host.eventTaps, iconSizingDockTapDiagnostics()),
        dockProcessIdentity, iconSizingDockTapDiagnostics());
    paletteWindows.windows->setDockMaskInputRouter(dockMaskInputRouter);
    privateCAFilter = std::make_unique<PrivateCAFilter>(*host.coreAnimationFilters);
    DockReservationLiveInputs live;
    live.mainExecutor = &main;
    live.clock = inputs.clock;
    live.maskFacilities = {host.windowRegistry.get(), host.coreAnimationFilters.get(), privateCAFilter.get()};
    live.dockWindowLevel = host.windowServer->dockWindowLevel();
    live.inputRouter = dockMaskInputRouter;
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
