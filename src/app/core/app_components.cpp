#include "app/core/app_components.h"

#include "app/core/composition/composition_support.h"
#include "app/core/composition/release_updates.h"

#include "foundation/async/executors/outside_calls.h"
#include "platform/qt/windows/qt_window_stack.h"

#include <future>

namespace zelmar::app {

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
      dockSnapshotSource("co.orvento.ZelmarVek.DockSnapshotSource", QualityOfService::userInitiated,
                         DueTimerJobs::runWhereTheyFallDue),
      dockBundleAvailability("co.orvento.Zelmar.DockBundleAvailability", QualityOfService::utility),
      handoffDiscovery("co.orvento.ZelmarVek.HandoffApplicationDiscovery", QualityOfService::utility),
      handoffDiscoveryEvents("co.orvento.ZelmarVek.HandoffDiscoveryEvents", QualityOfService::utility),
      wallpaperPoll("co.orvento.Zelmar.wallpaper-poll", QualityOfService::utility, DueTimerJobs::runWhereTheyFallDue),
      assetWork(std::make_shared<SerialQueue>("co.orvento.Zelmar.custom-icon-assets", QualityOfService::utility)),
      permissionStatus("co.orvento.Zelmar.permissions", QualityOfService::userInitiated),
      updateChecks("co.orvento.Zelmar.update-checks", QualityOfService::utility) {}

AppQueues::~AppQueues() {
    stop();
}

void AppQueues::stop() {
    if (assetWork->isStopped()) {
        return;
    }
    // A job that waits for a file that does not answer (a file system that hangs) gives it up at
    // once, so that no stop below waits on it.
    const QuittingScope quitting;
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
    wallpaperPoll.stop();
    dockSnapshotSource.stop();
    dockBundleAvailability.stop();
    handoffDiscovery.stop();
    handoffDiscoveryEvents.stop();
    assetWork->stop();
    permissionStatus.stop();
    updateChecks.stop();
    customAppIdentifierCompletion.stop();
}

namespace {

// The palette windows' port to the Dock's part, composed after them: empty until it is bound, and
// holding its monitor and router weakly so that it outlives them safely.
class PaletteWindowDockAdapter final : public PaletteWindowDockPort {
public:
    void bind(const DockSubgraph& dock) {
        globalPointerMonitor_ = dock.globalPointerMonitor;
        dockMaskInputRouter_ = dock.dockMaskInputRouter;
    }
    std::shared_ptr<GlobalPointerMonitor> globalPointerMonitor() const override { return globalPointerMonitor_.lock(); }
    std::weak_ptr<ZelmarVekDockMaskInputRouter> dockMaskInputRouter() const override { return dockMaskInputRouter_; }

private:
    std::weak_ptr<GlobalPointerMonitor> globalPointerMonitor_;
    std::weak_ptr<ZelmarVekDockMaskInputRouter> dockMaskInputRouter_;
};

} // namespace

std::unique_ptr<AppComponents> AppComponents::compose(AppComponentInputs inputs) {
    const platform::Host& host = *inputs.host;
    MainExecutor& main = *inputs.mainExecutor;
    std::unique_ptr<AppComponents> components(new AppComponents());
    AppComponents& c = *components;
    const CompositionRuntime runtime{host, main, *inputs.clock, c.mainThreadTicks};
    c.queues = inputs.queues ? inputs.queues : std::make_shared<AppQueues>();
    AppQueues& queues = *c.queues;

    logComposing("Accessibility permission coordinator");
    c.accessibilityPermission = AccessibilityPermission::compose(host, main, *inputs.clock, inputs.windows);
    c.store = StoreSubgraph::compose(runtime, queues, inputs.backend, inputs.dockSettingsBackend);
    c.items =
        ItemServiceSubgraph::compose(runtime, queues, *c.store.store, inputs.windows, inputs.customAppIdentifiers);
    c.dockObservation = DockObservationSubgraph::compose(runtime, queues);
    c.running =
        RunningApplicationSubgraph::compose(runtime, queues, inputs.runningApplicationMonitor,
                                            c.items.customAppIdentifiers, c.accessibilityPermission->coordinator);
    c.icons = IconSubgraph::compose(runtime, queues, *c.items.assetStore, c.items.iconComposerCustomIcons,
                                    *c.items.trashStateMonitor);
    c.central = CentralModelSubgraph::compose(runtime, queues, c.store, *c.accessibilityPermission, c.items,
                                              c.dockObservation, c.running, c.icons);
    c.minimization = MinimizationSubgraph::compose(runtime, queues, *c.accessibilityPermission, *c.central.zelmarModel);
    const auto dockPort = std::make_shared<PaletteWindowDockAdapter>();
    c.paletteWindows = PaletteWindowSubgraph::compose(runtime, inputs.windows, c.store, c.items, c.dockObservation,
                                                      c.icons, c.central, dockPort);
    c.editor = EditorSubgraph::compose(runtime, inputs.windows, c.store, c.central, c.paletteWindows);
    c.central.client->bindEditorWindows(c.editor.editorWindows);
    c.dock =
        DockSubgraph::compose(runtime, inputs.dockSettings, inputs.dockSettingsBackend, inputs.globalPointerMonitor,
                              c.dockObservation, c.store, c.central, c.paletteWindows);
    dockPort->bind(c.dock);
    c.running.dockMenuConcealment->bind(c.dock.spaceReservation);
    c.minimization.composeEnableCoordinator(runtime, queues, c.store, *c.accessibilityPermission);
    if (!c.dockObservation.isTestHost) {
        c.central.client->bindNewPaletteSettings(c.dock.dockSettings, c.minimization.minimizedWindowsEnableCoordinator);
    }
    logComposing("updater");
    if (inputs.updater) {
        c.updater = inputs.updater;
    } else {
        const platform::BundleInfo bundle = host.systemInfo->mainBundle();
        c.updater = settings::ZelmarVekUpdater::create(
            bundle.identifierOrDevelopment(), c.store.userDefaults,
            [dock = host.dock](std::optional<std::string> badge) {
                if (dock) {
                    dock->setOwnTileBadgeLabel(std::move(badge));
                }
            },
            bundle.identifierOrDevelopment() == platform::kReleaseBundleIdentifier
                ? releaseUpdaterFactory(bundle, host.alerts, *inputs.clock, main, *queues.updateChecksExecutor,
                                        c.store.userDefaults)
                : platform::UpdaterControllerFactory{});
    }
    return components;
}

std::shared_ptr<AppComponents> AppComponents::composeBy(const ComponentComposer& composer, AppComponentInputs inputs) {
    return composer ? composer(std::move(inputs)) : std::shared_ptr<AppComponents>(compose(std::move(inputs)));
}

PaletteViews& AppComponents::paletteViews() {
    return paletteWindows.views.views();
}

namespace {

// Palette windows that go together: one restack of what stays and one update of the pointer
// monitoring once they have gone, not one for each.
std::pair<std::shared_ptr<void>, std::shared_ptr<void>> holdForPaletteWindowsGoing(const AppComponents& c) {
    return {c.paletteWindows.windowStack ? c.paletteWindows.windowStack->holdRestacking() : nullptr,
            c.dock.globalPointerMonitor ? c.dock.globalPointerMonitor->holdUpdates() : nullptr};
}

} // namespace

void AppComponents::closePaletteWindowsForQuit() {
    if (paletteWindows.coordinator) {
        const auto held = holdForPaletteWindowsGoing(*this);
        paletteWindows.coordinator->closeWindowsForQuit();
    }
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
    {
        const auto held = holdForPaletteWindowsGoing(*this);
        paletteWindows.coordinator.reset();
    }
    if (central.zelmarModel) {
        central.zelmarModel->stop();
    }
    central.zelmarModel.reset();
}

AppComponents::~AppComponents() {
    // The minimization coordinator's engine flies over the palette views and reads the palettes'
    // sources: it goes before anything else.
    minimization.releaseCoordinator();
    releaseCentralModel();
    store.exclusionsObservation = {};
    store.exclusionIdentityInvalidations.clear();
    if (paletteWindows.watcher) {
        paletteWindows.watcher->stop();
    }
    // The running-application monitor stops itself when its last holder lets it go: a controller
    // that took it over keeps it running.
}

} // namespace zelmar::app
