/*
 * Builds the item services in dependency order and returns them as one graph: the recovery store,
 * the conflict presenter whose operations feed the item services, the identifier cache, the
 * identity service, and last the item store that joins them. Without a recovery store the rest of
 * the graph is still built. The item store is handed plain pointers to the palette store, the main
 * executor and a work queue, so these have to outlive the graph.
 */
#include "app/core/composition/item_service_subgraph.h"

#include <unistd.h>

#include "app/core/composition/composition_support.h"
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
        // Two failures end here. With a known home the registry folder itself could not be made
        // out, so that error is logged; otherwise it is the error of the home lookup.
        Loggers::items.error("Crash-safe moves are unavailable without a home folder: %{public}@",
                             home ? recoveryRegistryUnavailable() : home.error());
        return std::nullopt;
    }
    return FileMoveRecoveryStore(*registry, *host.fileSystem);
}

} // namespace

ItemServiceSubgraph ItemServiceSubgraph::compose(const AppComponentInputs& inputs, AppQueues& queues,
                                                 ZelmarStore& store) {
    ItemServiceSubgraph graph;
    const platform::Host& host = *inputs.host;
    MainExecutor& main = *inputs.mainExecutor;
    ConcurrentQueue& fileWork = queues.fileWork;
    graph.recoveryStore = recoveryStoreFor(host);
    // Captures its own copy of the workspace pointer, not the host reference, because the
    // presenter can call it long after compose has returned.
    const auto reveal = [workspace = host.workspace](std::vector<Url> urls) {
        workspace->revealInFileViewer(std::move(urls));
    };
    graph.conflictPresenter = FileMoveConflictPresenter::create(
        main, fileWork, *host.volumes,
        makeFileMoveWindowFactory(main, fileWork, *host.workspace, *host.pointerInput, inputs.windows),
        FileMoveConflictPresenter::standardOperations(*host.runningApplications, *inputs.clock, ::getpid(),
                                                      activateOwnWindows(host), reveal));
    FileOperationsSources sources;
    sources.finderMoveRequest =
        FinderMoveRequest::makeDefault(main, *inputs.clock, host.appleEvents, *host.runningApplications);
    // Both operations come from the presenter, so it has to exist before the sources are filled,
    // and the sources have to be complete before they are moved into the item services.
    sources.resolveMoveConflict = graph.conflictPresenter->resolveMoveConflictOperation();
    sources.reportTransferIssues = graph.conflictPresenter->reportTransferIssuesOperation();
    graph.itemServices = ItemServices::make(host, queues.items.queues(), std::move(sources), graph.recoveryStore);

    // A live cache is built only when none is handed over. Either way the resolver below shares
    // this one instance.
    graph.customAppIdentifiers =
        inputs.customAppIdentifiers
            ? inputs.customAppIdentifiers
            : ApplicationCustomAppIdentifierCache::live(host.extendedAttributes, queues.customAppIdentifierReads,
                                                        *inputs.clock, queues.customAppIdentifierCompletion);
    graph.itemIdentityService = std::make_unique<ApplicationCustomizationIdentityService>(
        store, ApplicationCustomizationIdentifierProbe::live(host),
        identityEnvironment(host, main, queues.runningWork));
    // Has to run last: it reads the item services, the identifier cache and the identity service
    // from the graph, and they are still empty before this point.
    graph.composeItemStore(host, main, queues, store);
    return graph;
}

void ItemServiceSubgraph::composeItemStore(const platform::Host& host, MainExecutor& main, AppQueues& queues,
                                           ZelmarStore& store) {
    // Part of the "item services" step: the item store comes with the file operations, the
    // identity service and the resolver.
    const ApplicationCustomizationIdentifierProbe probe = ApplicationCustomizationIdentifierProbe::live(host);
    // The record is filled field by field and then moved into the item store, so nothing may be
    // set on it after that.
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
    dependencies.resolution.background = &queues.itemResolution;
    dependencies.access = itemServices.access;
    dependencies.fileOperations = itemServices.fileOperations;
    dependencies.kindProbe = FileKindProbe::resourceValueKind(host.fileMetadata);
    // The same probe the resolver was given, so both read application identifiers in one way.
    dependencies.applicationIdentifierProbe = probe;
    itemStore = std::make_unique<ItemStore>(std::move(dependencies));
}

} // namespace zelmar::app
