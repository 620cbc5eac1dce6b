/*
 * Builds the central model and what surrounds it, in three stages. First one environment is filled
 * with handles from the subgraphs composed earlier, with callbacks that ask the platform when
 * called, and with a few objects made here and kept in the returned graph. Then the model is
 * created from that environment, which is moved away, and is given its client and the controller's
 * link. Last come two connections: handled activations go out to the companion's coordination, and
 * changed folders come in from the icon cache to the link. Many handles are plain pointers, so the
 * earlier subgraphs must outlive this one.
 */
#include "app/core/composition/subgraphs/central_model_subgraph.h"
#include "items/resolution/file_system_link_reads.h"
#include "items/resolution/turn_cached_link_reads.h"

#include "app/core/composition/composition_support.h"
#include "app/core/folder_contents_loading_composition.h"
#include "app/core/name_line_breaking.h"
#include "central/palette_states.h"
#include "dock/preferences/zelmar_vek_dock_import.h"
#include "items/folder_contents/finder_sorting_preference.h"
#include "platform/files/file_url_location.h"

namespace zelmar::app {

namespace {

// The process a customization of a running application is made from; none when the application
// can be told apart neither by serial number nor by launch date, or has no bundle.
std::function<std::optional<RunningApplicationCustomizationProvenance>(const RunningApplicationDescriptor&)>
runningApplicationProvenance(std::shared_ptr<const platform::FileSystem> files) {
    return [files](const RunningApplicationDescriptor& descriptor)
               -> std::optional<RunningApplicationCustomizationProvenance> {
        // A bundle URL is required, and beside it either a serial number or a launch date is
        // enough. A descriptor with a launch date but no serial number passes, and the result
        // carries an empty serial number; one with both but no bundle URL gives none. The process
        // identifier alone does not count, since the system can give it to a later process.
        if ((!descriptor.id.applicationSerialNumber && !descriptor.launchDate) || !descriptor.bundleURL) {
            return std::nullopt;
        }
        // The path is standardized first and then has its symlinks resolved, so an application
        // started through a link and one started from its real folder yield the same path.
        return RunningApplicationCustomizationProvenance{
            descriptor.id.processIdentifier, descriptor.id.applicationSerialNumber, descriptor.launchDate,
            files->resolvingSymlinks(descriptor.bundleURL->standardized().path())};
    };
}

} // namespace

CentralModelSubgraph
CentralModelSubgraph::compose(const CompositionRuntime& runtime, AppQueues& queues, const StoreSubgraph& store,
                              const AccessibilityPermission& accessibility, const ItemServiceSubgraph& items,
                              const DockObservationSubgraph& dockObservation, const RunningApplicationSubgraph& running,
                              const IconSubgraph& icons) {
    const platform::Host& host = runtime.host;
    MainExecutor& main = runtime.main;
    CentralModelSubgraph graph;
    logComposing("central model");
    graph.modelIdentityService = std::make_unique<ApplicationCustomizationIdentityService>(
        *store.store, ApplicationCustomizationIdentifierProbe::live(host),
        identityEnvironment(host, main, queues.runningWork));
    ZelmarModelEnvironment central(*store.store, *store.displayDirectory, *running.runningApplicationMonitor, main,
                                   std::make_shared<PaletteStateFactory>(main, runtime.clock));
    // The presentation is taken out here because the environment is moved into the model below;
    // the link later gets the same object.
    graph.palettePresentation = central.palettePresentation;
    central.windowMonitor = running.windowMonitor.get();
    central.dockPositionMonitor = dockObservation.reservationDockMonitor.get();
    central.gameModeMonitor = running.gameModeMonitor.get();
    central.dockBadgeMonitor = dockObservation.dockBadgeMonitor.get();
    graph.displayScopeSelection = accessibility.makeDisplayScopeSelection(main);
    central.displayScopeSelection = graph.displayScopeSelection.get();
    central.trashStateMonitor = items.trashStateMonitor.get();
    central.iconPresentation = icons.iconPresentation.get();
    central.folderContentsIconPresentation = icons.folderContentsIconPresentation.get();
    central.supportsFolderIconState = host.systemInfo->isAtLeast(26, 0);
    central.applicationLaunchFeedback = running.launchFeedback.get();
    graph.nameLineBreaker = programNameLineBreaker();
    central.nameLineBreaker = graph.nameLineBreaker;
    // The palettes' passes of one turn read each application's folders once between them.
    central.linkReads =
        std::make_shared<TurnCachedLinkReads>(std::make_shared<FileSystemLinkReads>(host.fileSystem), main);
    // One object serves as both itemStore and itemEditing, so the model reads items through the
    // same store it edits them through.
    graph.centralItemStore = std::make_shared<CentralItemStore>(*items.itemStore);
    central.itemStore = graph.centralItemStore;
    central.itemEditing = graph.centralItemStore;
    // The connection is returned to whoever calls this, who thereby decides how long to listen.
    // With no localization service the callback is not set.
    if (host.localization) {
        central.observeLocaleChanges = [localization = host.localization](std::function<void()> onChange) {
            return localization->currentLocaleDidChange().connect(std::move(onChange));
        };
    }
    central.applicationCustomizationIdentities = graph.modelIdentityService.get();
    central.runningApplicationOperations = *running.runningApplicationOperations;
    central.clock = &runtime.clock;
    if (host.fileMetadata) {
        central.displayName = [metadata = host.fileMetadata](const Url& url) {
            return metadata->displayName(url.path());
        };
    }
    central.router = items.router;
    central.fileURLsReferToSameItem = [files = host.fileSystem](const Url& a, const Url& b) {
        return fileURLsReferToSameItem(*files, a, b);
    };
    central.beginFinderItemAction = [presenter = items.conflictPresenter](bool activatesFinder) {
        return presenter->beginFinderItemAction(activatesFinder ? FinderActivation::activatesFinder
                                                                : FinderActivation::leavesActivation);
    };
    central.folderContents = {[preferences = host.preferences] { return finderSortsFoldersFirst(*preferences); },
                              items.itemServices.access, items.itemServices.fileOperations,
                              makeFolderContentsLoader(host, runtime.clock, queues.fileWork, main)};
    central.makeRunningApplicationProvenance = runningApplicationProvenance(host.fileSystem);
    central.systemPath = [system = host.systemInfo](const std::string& path) {
        return system->systemPath(path).string();
    };
    // The Dock's preferences are read when this is called, not at composition, so changes made to
    // the Dock in between are picked up.
    central.dockImportForNewPalette = [preferences = host.preferences] {
        return ZelmarVekDockImport::readFromDock(*preferences);
    };
    // The environment is given up here, so whatever the model takes from it must be set above.
    graph.zelmarModel = ZelmarModel::create(std::move(central));
    graph.client = std::make_shared<CentralModelClientAdapter>();
    graph.zelmarModel->setClient(graph.client);
    graph.model =
        std::make_unique<CentralModelLink>(*store.store, *store.displayDirectory, *dockObservation.dockBadgeMonitor,
                                           *graph.palettePresentation, main, graph.zelmarModel.get());
    graph.appActivationNotices = graph.zelmarModel->appActivationHandled().connect(
        [paravel = std::weak_ptr<ParavelCoordination>(items.paravelCoordination)] {
            if (const std::shared_ptr<ParavelCoordination> coordination = paravel.lock()) {
                coordination->postActivationHandled();
            }
        });
    // The link is captured as a plain pointer and used without a check, so this connection must
    // not outlast it. Members are destroyed in reverse order of declaration, and
    // watchedDirectoryChanges is declared after model, so it goes first.
    graph.watchedDirectoryChanges = icons.iconCache->watchedDirectoryChanged().connect(
        [link = graph.model.get()](const std::string& path) { link->refreshItemsAtPath(path); });
    return graph;
}

} // namespace zelmar::app
