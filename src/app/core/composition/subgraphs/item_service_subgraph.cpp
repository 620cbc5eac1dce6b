#include "app/core/composition/subgraphs/item_service_subgraph.h"

#include <unistd.h>

#include "app/core/composition/composition_support.h"
#include "app/core/composition/disk_item_file_reads.h"
#include "app/core/composition/icon_composer_composition.h"
#include "app/stored_direct_move_directories.h"
#include "items/customization/asset_mutation_gate.h"
#include "items/file_operations/moves/finder_move_request.h"
#include "items/file_operations/recovery/recovery_registry_folder.h"
#include "items/file_operations/views/file_move_window_factory.h"

namespace zelmar::app {

namespace {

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
ItemInteractionRouter itemInteractionRouter(const platform::Host& host, const ItemServiceSubgraph& items,
                                            AppQueues& queues, MainExecutor& main) {
    ItemInteractionRouter router;
    router.shortcutService = items.itemServices.shortcutService;
    router.access = items.itemServices.access;
    router.fileOperations = items.itemServices.fileOperations;
    router.openURL = [workspace = host.workspace](const Url& url) { return workspace->open(url); };
    router.bookmarks = items.itemServices.bookmarks;
    router.moveDirectoryPolicy = items.directMovePolicy;
    router.directMoves = DirectMoveEnvironment{host.fileSystem.get(), &queues.fileWork};
    router.queues = ItemActionQueues{&main, &queues.fileWork};
    router.trashState = trashStateUpdates(items.trashStateMonitor);
    return router;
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

ItemServiceSubgraph
ItemServiceSubgraph::compose(const CompositionRuntime& runtime, AppQueues& queues, ZelmarStore& store,
                             platform::qt::QtWindowStack* windows,
                             std::shared_ptr<ApplicationCustomAppIdentifierCache> customAppIdentifiers) {
    ItemServiceSubgraph graph;
    logComposing("item services");
    const platform::Host& host = runtime.host;
    MainExecutor& main = runtime.main;
    ConcurrentQueue& fileWork = queues.fileWork;
    graph.recoveryStore = recoveryStoreFor(host);
    const auto reveal = [workspace = host.workspace](std::vector<Url> urls) {
        workspace->revealInFileViewer(std::move(urls));
    };
    graph.conflictPresenter = FileMoveConflictPresenter::create(
        main, fileWork, *host.volumes,
        makeFileMoveWindowFactory(main, fileWork, *host.workspace, *host.pointerInput, windows),
        FileMoveConflictPresenter::standardOperations(*host.runningApplications, runtime.clock, ::getpid(),
                                                      activateOwnWindows(host), reveal));
    FileOperationsSources sources;
    sources.finderMoveRequest =
        FinderMoveRequest::makeDefault(main, runtime.clock, host.appleEvents, *host.runningApplications);
    sources.resolveMoveConflict = graph.conflictPresenter->resolveMoveConflictOperation();
    sources.reportTransferIssues = graph.conflictPresenter->reportTransferIssuesOperation();
    graph.itemServices = ItemServices::make(host, queues.items.queues(), std::move(sources), graph.recoveryStore);

    graph.customAppIdentifiers =
        customAppIdentifiers
            ? customAppIdentifiers
            : ApplicationCustomAppIdentifierCache::live(host.extendedAttributes, queues.customAppIdentifierReads,
                                                        runtime.clock, queues.customAppIdentifierCompletion);
    graph.itemIdentityService = std::make_unique<ApplicationCustomizationIdentityService>(
        store, ApplicationCustomizationIdentifierProbe::live(host),
        identityEnvironment(host, main, queues.runningWork));
    graph.composeItemStore(host, main, runtime.clock, queues, store);
    graph.composeCustomization(runtime, queues, store);
    return graph;
}

void ItemServiceSubgraph::composeItemStore(const platform::Host& host, MainExecutor& main, Clock& clock,
                                           AppQueues& queues, ZelmarStore& store) {
    // Part of the "item services" step: the item store comes with the file operations, the
    // identity service and the resolver.
    const ApplicationCustomizationIdentifierProbe probe = ApplicationCustomizationIdentifierProbe::live(host);
    ItemStore::Dependencies dependencies;
    dependencies.resolution.store = &store;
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
    dependencies.resolution.clock = &clock;
    dependencies.resolution.background = &queues.itemResolution;
    dependencies.resolution.fileReads = std::make_shared<DiskItemFileReads>(host.fileSystem);
    dependencies.access = itemServices.access;
    dependencies.fileOperations = itemServices.fileOperations;
    dependencies.kindProbe = FileKindProbe::resourceValueKind(host.fileMetadata);
    dependencies.applicationIdentifierProbe = probe;
    itemStore = std::make_unique<ItemStore>(std::move(dependencies));
}

void ItemServiceSubgraph::composeCustomization(const CompositionRuntime& runtime, AppQueues& queues,
                                               ZelmarStore& store) {
    const platform::Host& host = runtime.host;
    MainExecutor& main = runtime.main;
    logComposing("item customization controller");
    assetStore = CustomIconAssetStore::makeForApplication(host, queues.assetWork);
    iconComposerCustomIcons = composeIconComposerCustomIcons(host, main, runtime.clock, queues.fileWork, *assetStore);
    ItemCustomizationControllerServices services;
    services.prepareForAssetCleanup =
        [weak = std::weak_ptr(iconComposerCustomIcons)](CustomIconAssetReference reference,
                                                        ItemCustomizationController::References inUse) {
            const std::shared_ptr<IconComposerCustomIcons> icons = weak.lock();
            return icons ? icons->prepareForAssetCleanup(std::move(reference), std::move(inUse))
                         : iconComposerLetsGo(std::move(reference), std::move(inUse));
        };
    services.resolveIconComposerTool = [weak = std::weak_ptr(iconComposerCustomIcons)] {
        return resolvedIconComposerTool(weak);
    };
    services.unmaskedIconFileURL = noUnmaskedIconFile;
    const auto assetMutations = std::make_shared<AssetMutationGate>();
    itemCustomizationController =
        ItemCustomizationController::create(*assetStore, store, main, assetMutations, std::move(services));
    paletteTemplateTransfer = PaletteTemplateTransfer::create(
        *assetStore, store, assetMutations, paletteTemplateTransferServices(host, iconComposerCustomIcons));
    logComposing("companion coordination");
    paravelCoordination = ParavelCoordination::create(paravelEnvironment(host), main, runtime.clock);
    logComposing("Trash monitor");
    {
        const Expected<std::filesystem::path, Error> home = host.systemInfo->homeDirectory();
        trashStateMonitor = TrashStateMonitor::create(makeTrashStateOperations(
            host.preferences->domain(kFinderPreferenceDomain),
            home ? std::optional<std::filesystem::path>(*home) : std::nullopt, host.fileEvents, main, runtime.clock));
    }
    logComposing("direct-move policy");
    if (const std::optional<Url> home = homeFolderURL(host)) {
        directMovePolicy = std::make_shared<DirectMoveDirectoryPolicy>(
            *home, storedDirectMoveDirectories(store), DirectMoveEnvironment{host.fileSystem.get(), &queues.fileWork});
    }
    logComposing("item interaction router");
    router = itemInteractionRouter(host, *this, queues, main);
}

} // namespace zelmar::app
