#include "app/core/composition/subgraphs/palette_window_subgraph.h"

#include "app/core/composition/composition_support.h"
#include "app/core/item_icon_cache_preparation.h"
#include "palette/root_view/markers/anchor_marker_geometry.h"

namespace zelmar::app {

namespace {

// The coordinator and the model are held weakly: a request after either is gone does nothing.
ScopedConnections connectCentralRequests(ZelmarModel& model, std::weak_ptr<PaletteWindowCoordinator> weak) {
    ScopedConnections connections;
    connections += model.paletteContextMenuTracking().connect([weak](const PaletteInstanceID& instance, bool isOpen) {
        const std::shared_ptr<PaletteWindowCoordinator> coordinator = weak.lock();
        if (!coordinator) {
            return;
        }
        if (PaletteWindowController* window = coordinator->controller(instance)) {
            window->contextMenuVisibilityChanged(isOpen);
        }
    });
    // A folder item's contents popup: the central model makes the session, the popup shows it under
    // the title its cell shows.
    connections += model.folderContentsRequested().connect(
        [weak, weakModel = model.weak_from_this()](const PaletteInstanceID& instance,
                                                   const PalettePresentationItemID& itemID, const Url& folder,
                                                   FolderContentsStyle style) {
            const std::shared_ptr<ZelmarModel> central = weakModel.lock();
            if (!central) {
                return;
            }
            std::optional<std::string> title;
            if (const std::shared_ptr<PaletteModel> palette =
                    central->paletteModel(instance.paletteID, instance.displayRecordID)) {
                for (const PalettePresentationItem& cell : palette->displayedPresentationItems()) {
                    if (cell.id == itemID) {
                        title = cell.displayTitle();
                        break;
                    }
                }
            }
            const std::optional<Uuid> pinnedItemID = itemID.paletteItemID();
            if (!pinnedItemID) {
                return;
            }
            if (std::shared_ptr<FolderContentsSession> session =
                    central->makeFolderContentsSession(*pinnedItemID, instance.paletteID, folder, style, title)) {
                if (const std::shared_ptr<PaletteWindowCoordinator> coordinator = weak.lock()) {
                    coordinator->showFolderContents(instance, itemID, std::move(session), style);
                }
            }
        });
    return connections;
}
// The reserved Dock's position on an attached display, from the reservation's environment and its
// Dock monitor.
class ReservationDockPositionsAdapter final : public ReservationDockPositions {
public:
    ReservationDockPositionsAdapter(const DockObservationSubgraph& dock, const StoreSubgraph& store)
        : dock_(dock), store_(store) {}

    std::optional<DockPosition> dockPosition(platform::DisplayID display) const override {
        if (!dock_.reservationEnvironment->isActive()) {
            return std::nullopt;
        }
        for (const DisplayDirectory::AttachedDisplay& attached : store_.displayDirectory->attachedDisplays()) {
            if (attached.snapshot.directDisplayID == display) {
                const std::optional<DockGeometry> geometry =
                    dock_.reservationDockMonitor->currentGeometry(attached.snapshot);
                return geometry ? std::optional<DockPosition>(geometry->position) : std::nullopt;
            }
        }
        return std::nullopt;
    }

private:
    const DockObservationSubgraph& dock_;
    const StoreSubgraph& store_;
};

// The watcher's persistence candidates: the display directory's snapshots without a stored record.
class StoredDisplayPersistenceCandidates final : public DisplayPersistenceCandidates {
public:
    explicit StoredDisplayPersistenceCandidates(const StoreSubgraph& store) : store_(store) {}

    std::vector<DisplaySnapshot> persistenceCandidates() override {
        return store_.displayDirectory->unsavedSnapshots();
    }

private:
    const StoreSubgraph& store_;
};

} // namespace

PaletteViewsOnDemand::PaletteViewsOnDemand(const CompositionRuntime& runtime, const StoreSubgraph& store,
                                           const IconSubgraph& icons, const CentralModelSubgraph& central,
                                           std::shared_ptr<const ReservationDockPositions> reservationDock)
    : host_(&runtime.host), mainExecutor_(&runtime.main), clock_(&runtime.clock), store_(&store), icons_(&icons),
      central_(&central), reservationDock_(std::move(reservationDock)) {}

PaletteViews& PaletteViewsOnDemand::views() {
    if (!views_) {
        std::function<double()> tintAmount;
        if (store_->liquidGlassSettings) {
            tintAmount = [settings = store_->liquidGlassSettings.get()] { return settings->tintAmount(); };
        }
        views_ = std::make_unique<PaletteViews>(*host_, *mainExecutor_, *clock_, *icons_->iconCache,
                                                *icons_->wallpaperSampler, central_->zelmarModel,
                                                central_->centralItemStore, reservationDock_, std::move(tintAmount));
    }
    return *views_;
}

PaletteWindowSubgraph PaletteWindowSubgraph::compose(const CompositionRuntime& runtime,
                                                     platform::qt::QtWindowStack* windows, const StoreSubgraph& store,
                                                     const ItemServiceSubgraph& items,
                                                     const DockObservationSubgraph& dockObservation,
                                                     const IconSubgraph& icons, const CentralModelSubgraph& central,
                                                     std::shared_ptr<const PaletteWindowDockPort> dock) {
    logComposing("palette window coordinator");
    PaletteWindowSubgraph graph;
    graph.windowStack = windows;
    graph.views = PaletteViewsOnDemand(runtime, store, icons, central,
                                       std::make_shared<ReservationDockPositionsAdapter>(dockObservation, store));
    const platform::Host& host = runtime.host;
    PaletteWindowComposition::Inputs windowInputs;
    windowInputs.host = &host;
    windowInputs.mainExecutor = &runtime.main;
    windowInputs.clock = &runtime.clock;
    windowInputs.windows = windows;
    windowInputs.presentation = central.palettePresentation;
    windowInputs.folderContentsIconCache = icons.folderContentsIconCache;
    windowInputs.activateApplication = activateOwnWindows(host);
    // A press on a palette brings the open file-move conflict and issue windows forward, only when
    // there are any (bringing them forward activates the application).
    windowInputs.restoreMoveWindows = [presenter = std::weak_ptr<FileMoveConflictPresenter>(items.conflictPresenter)] {
        if (const std::shared_ptr<FileMoveConflictPresenter> alive = presenter.lock();
            alive && alive->hasOpenWindows()) {
            alive->bringAllForward();
        }
    };
    // Qt windows host the palette views, which take the pointer's drags and drops; the palette
    // views need the Qt application, which a window stack implies.
    if (windows) {
        PaletteViews& views = graph.views.views();
        windowInputs.makeContent = views.contentFactory();
        windowInputs.animator = &views.animator();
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
    windowInputs.sampleWallpaperLuminance = [sampler = icons.wallpaperSampler](DisplaySnapshot display, Rect frame) {
        return sampler->luminance(frame, std::move(display));
    };
    // The Dock's part, composed after the windows, answers through the port when a window is made.
    windowInputs.dock = std::move(dock);
    graph.windows = PaletteWindowComposition::compose(std::move(windowInputs));
    graph.iconPreparation = std::make_shared<ItemIconCachePreparation>(*icons.iconCache);
    PaletteWindowCoordinatorServices services;
    services.mainExecutor = &runtime.main;
    services.clock = &runtime.clock;
    services.model = central.zelmarModel;
    services.displayDirectory = store.displayDirectory.get();
    services.store = store.store.get();
    services.presentation = central.palettePresentation;
    // Windows are made after the start, once the Dock's part the port answers for exists.
    services.makeController = [windows = graph.windows.get()](std::shared_ptr<PaletteModel> palette,
                                                              DisplaySnapshot screen) {
        return windows->factory(std::move(palette), std::move(screen));
    };
    services.icons = graph.iconPreparation;
    services.folderContentsPopups = graph.windows->folderContentsPopups;
    services.appearance = [appearance = host.systemAppearance] {
        return appearance && appearance->effectiveAppearance() == Appearance::darkAqua
                   ? ItemCustomizationAppearance::dark
                   : ItemCustomizationAppearance::light;
    };
    services.eventLoop = host.eventLoop.get();
    services.pointerInput = host.pointerInput.get();
    services.surfaces = graph.windows->surfaces.get();
    services.anchorMarkerTriangle = anchorMarkerTrianglePoints;
    graph.coordinator = PaletteWindowCoordinator::create(std::move(services));
    graph.centralRequests = connectCentralRequests(*central.zelmarModel, graph.coordinator);
    graph.companionFrames = graph.coordinator->paravelPaletteFramesChanged().connect(
        [paravel = std::weak_ptr<ParavelCoordination>(items.paravelCoordination)](
            const std::vector<ParavelPaletteFrame>& palettes) {
            if (const std::shared_ptr<ParavelCoordination> coordination = paravel.lock()) {
                coordination->updatePaletteFrames(palettes);
            }
        });
    const std::weak_ptr<ZelmarModel> model = central.zelmarModel;
    graph.editingRequests +=
        graph.coordinator->editingToggleRequested().connect([model](const PaletteInstanceID& instance) {
            if (const std::shared_ptr<ZelmarModel> alive = model.lock()) {
                alive->requestToggleEditing(instance);
            }
        });
    graph.editingRequests += graph.coordinator->editorsRaiseRequested().connect([model] {
        if (const std::shared_ptr<ZelmarModel> alive = model.lock()) {
            alive->requestRaiseEditors();
        }
    });
    graph.editingRequests += graph.coordinator->editingEndRequested().connect([model] {
        if (const std::shared_ptr<ZelmarModel> alive = model.lock()) {
            alive->requestEndEditing();
        }
    });
    if (windows) {
        // After a drag the pointer may rest over another palette than where it started: every
        // window looks at it again.
        graph.dragSessionEnds = graph.views.views().dragSessions().nativeDragSessionDidEnd().connect(
            [weak = std::weak_ptr<PaletteWindowCoordinator>(graph.coordinator)] {
                if (const std::shared_ptr<PaletteWindowCoordinator> alive = weak.lock()) {
                    alive->noteNativeDragSessionDidEnd();
                }
            });
    }
    logComposing("display change watcher");
    // The watcher measures the screens as palettes will see them: with a reserved Dock strip
    // given back to the visible frame.
    ScreenSource adjusted{
        [environment = dockObservation.reservationEnvironment.get()] { return environment->adjustedSnapshots(); }};
    graph.persistenceCandidates = std::make_shared<StoredDisplayPersistenceCandidates>(store);
    graph.watcher = DisplayChangeWatcher::create(std::move(adjusted), host.screens->screenParametersChanged(),
                                                 runtime.main, runtime.clock, graph.persistenceCandidates);
    ZelmarVekDockReservationEnvironment& environment = *dockObservation.reservationEnvironment;
    graph.dockMaskFrames = environment.maskFramesChanged().connect(
        [windows = std::weak_ptr<PaletteWindowCoordinator>(graph.coordinator)](const std::vector<Rect>& frames) {
            if (const std::shared_ptr<PaletteWindowCoordinator> coordinator = windows.lock()) {
                coordinator->setDockMaskFrames(frames);
            }
        });
    graph.reservationChanges =
        environment.changed().connect([watcher = std::weak_ptr<DisplayChangeWatcher>(graph.watcher),
                                       monitor = dockObservation.reservationDockMonitor.get()] {
            if (const std::shared_ptr<DisplayChangeWatcher> alive = watcher.lock()) {
                alive->screensChanged();
            }
            monitor->notifyChange();
        });
    return graph;
}

} // namespace zelmar::app
