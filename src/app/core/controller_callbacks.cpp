#include "app/core/controller_callbacks.h"

#include "app/core/application_lists/application_lists.h"
#include "app/core/composition/palette_template_import_composition.h"
#include "app/core/composition/settings_rows_composition.h"
#include "app/core/customization/item_customization_popovers.h"
#include "app/core/editor/editor_palette_window_access.h"
#include "app/core/identity/application_description.h"

#include "editor/view/palettes_editor_view.h"
#include "editor/widgets/help/external_url.h"
#include "palette/material/tamberlin_current_version.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/spawn.h"

#include "foundation/logging/loggers.h"

#include <map>
#include <memory>
#include <set>

namespace zelmar::app {

namespace {

// A failed Dock-menu operation leaves the concealment as its Error, so that the concealment logs
// it and puts the Dock back; the Error comes back to the caller unchanged.
Task<void> runDockMenuOperation(std::function<Task<Expected<void, Error>>()> operation) {
    const Expected<void, Error> result = co_await operation();
    if (!result) {
        throw result.error();
    }
}

Task<Expected<void, Error>> concealedDockMenuOperation(std::weak_ptr<ZelmarVekDockReservationCoordinator> reservation,
                                                       std::function<Task<Expected<void, Error>>()> operation) {
    const std::shared_ptr<ZelmarVekDockReservationCoordinator> coordinator = reservation.lock();
    if (!coordinator) {
        co_return co_await operation();
    }
    std::function<Task<void>()> command = [operation] { return runDockMenuOperation(operation); };
    try {
        co_await coordinator->performConcealedDockMenuOperation(std::move(command));
    } catch (const CancellationError&) {
        co_return unexpected(Error::cancelled());
    } catch (const Error& error) {
        // The operation's own failure, or a mask that could not be shown.
        co_return unexpected(error);
    }
    co_return Expected<void, Error>();
}

using PresentationMode = PalettePresentationMode;

// The content of one editor window, bound to the program's model, store, live icon sizing and help.
std::unique_ptr<QWidget> makePalettesEditorView(AppController& controller,
                                                const editor::PalettesEditorViewRequest& request) {
    AppComponents& c = controller.components();
    editor::PalettesEditorServices services;
    services.model = c.central.zelmarModel;
    services.store = &controller.store();
    services.mainExecutor = &controller.mainExecutor();
    services.clock = &controller.clock();
    services.windows = c.editor.editorWindows;
    services.paletteWindows = std::make_shared<EditorPaletteWindowAccess>(c.paletteWindows.coordinator);
    services.attachedDisplayRecordIDs = [weak = controller.weak_from_this()] { return attachedDisplayRecordIDs(weak); };
    services.openHelp = [workspace = controller.host().workspace,
                         executor = &controller.mainExecutor()](std::string_view anchor) {
        const Expected<Url, UrlParseError> url = Url::parse(helpPageURL(anchor));
        if (!url || !workspace) {
            return;
        }
        spawn(*executor, editor::openExternalURL(*url, editor::openURLInWorkspace(*workspace)));
    };
    const platform::Host& host = controller.host();
    services.applications = applicationListServices(controller);
    services.systemColors = [appearance = host.systemAppearance] {
        return appearance ? appearance->colors() : SystemColors{};
    };
    services.tamberlinVersion = currentTamberlinVersion(*host.systemInfo);
    services.forgetDisplayRecord = [weak = controller.weak_from_this()](const Uuid& displayRecordID) {
        const std::shared_ptr<AppController> alive = weak.lock();
        return alive && alive->components().store.displayDirectory->forgetRecord(displayRecordID);
    };
    services.templates = paletteTemplateServices(controller.host(), c.queues, c.items);
    services.makeSpaceReservationRow = spaceReservationRowMaker(controller, services.openHelp);
    services.makeMinimizedWindowsSection = minimizedWindowsSectionMaker(controller, services.openHelp);
    return std::make_unique<editor::PalettesEditorView>(request, std::move(services));
}

// A callback body that runs with the controller's components while the controller lives, and
// answers `fallback` once it is gone.
template <typename Result, typename Body>
std::function<Result()> whileAlive(const std::weak_ptr<AppController>& weak, Result fallback, Body body) {
    return [weak, fallback, body]() -> Result {
        const std::shared_ptr<AppController> controller = weak.lock();
        return controller ? body(*controller) : fallback;
    };
}

template <typename Body> std::function<void()> whileAliveDo(const std::weak_ptr<AppController>& weak, Body body) {
    return [weak, body] {
        if (const std::shared_ptr<AppController> controller = weak.lock()) {
            body(*controller);
        }
    };
}

void onScreensUnsettled(AppController& controller) {
    AppComponents& c = controller.components();
    if (c.paletteWindows.coordinator) {
        c.paletteWindows.coordinator->beginWaitingForDisplayConfiguration();
    }
    c.dock.spaceReservation->setNeedsUpdate(false, true);
}

void onScreensSettled(AppController& controller, const DisplaySettleResult& result) {
    AppComponents& c = controller.components();
    c.store.displayDirectory->applySnapshots(result.snapshots, result.confirmedSnapshotIDs);
    if (c.paletteWindows.coordinator) {
        c.paletteWindows.coordinator->displayConfigurationDidSettle();
    }
    c.dock.spaceReservation->setNeedsUpdate(false, true);
    const bool firstLaunchWasPending = controller.firstLaunchIsPending();
    controller.completeFirstLaunch();
    if (const std::optional<editor::PalettesEditorPresentation> shown = c.editor.editorWindows->presentation()) {
        c.editor.editorWindows->showEditors(*shown, std::nullopt, std::nullopt, !c.editor.editorWindows->hasEditors());
    }
    // A confirmation pass only stores records of displays that had settled before, unless storing
    // them let the first launch make its palette.
    if (result.outcome != DisplaySettleResult::Outcome::confirmation ||
        (firstLaunchWasPending && !controller.firstLaunchIsPending())) {
        c.displaysSettled.emit();
    }
}

void bindDisplayCallbacks(const std::weak_ptr<AppController>& weak, AppComponents& c) {
    c.paletteWindows.coordinator->contextMenuReservationDockPosition =
        [weak](platform::DisplayID display) -> std::optional<DockPosition> {
        const std::shared_ptr<AppController> controller = weak.lock();
        if (!controller || !controller->components().dockObservation.reservationEnvironment->isActive()) {
            return std::nullopt;
        }
        for (const DisplayDirectory::AttachedDisplay& attached :
             controller->components().store.displayDirectory->attachedDisplays()) {
            if (attached.snapshot.directDisplayID == display) {
                const std::optional<DockGeometry> geometry =
                    controller->components().dockObservation.reservationDockMonitor->currentGeometry(attached.snapshot);
                return geometry ? std::optional<DockPosition>(geometry->position) : std::nullopt;
            }
        }
        return std::nullopt;
    };
    c.dockObservation.reservationEnvironment->onMaskFramesChange = [weak](const std::vector<Rect>& frames) {
        const std::shared_ptr<AppController> controller = weak.lock();
        if (controller && controller->components().paletteWindows.coordinator) {
            controller->components().paletteWindows.coordinator->setDockMaskFrames(frames);
        }
    };
    c.dockObservation.reservationEnvironment->onChange = whileAliveDo(weak, [](AppController& controller) {
        controller.components().paletteWindows.watcher->screensChanged();
        controller.components().dockObservation.reservationDockMonitor->notifyChange();
    });
    c.central.zelmarModel->didEndIconSizing = whileAliveDo(weak, [](AppController& controller) {
        controller.components().editor.editorWindows->performDeferredWindowRefits();
    });
}

void bindReservationProviders(const std::weak_ptr<AppController>& weak, AppComponents& c) {
    ZelmarVekDockReservationCoordinator& reservation = *c.dock.spaceReservation;
    reservation.candidates = whileAlive(weak, std::vector<ReservationCandidate>{}, [](AppController& controller) {
        const AppComponents& c = controller.components();
        return reservationCandidates(c.store, c.central, c.paletteWindows);
    });
    reservation.maskDisplayIDs = [weak](const Uuid& paletteID) {
        std::vector<platform::DisplayID> displays;
        const std::shared_ptr<AppController> controller = weak.lock();
        if (!controller) {
            return displays;
        }
        std::set<Uuid> records;
        for (const PaletteInstance& instance : controller->components().central.model->paletteInstances()) {
            if (instance.configuration.id == paletteID) {
                records.insert(instance.instanceID.displayRecordID);
            }
        }
        for (const auto& attached : controller->components().store.displayDirectory->attachedDisplays()) {
            if (records.contains(attached.id())) {
                displays.push_back(attached.snapshot.directDisplayID);
            }
        }
        return displays;
    };
    reservation.snapshots = whileAlive(weak, std::vector<DisplaySnapshot>{}, [](AppController& controller) {
        std::vector<DisplaySnapshot> snapshots;
        for (const auto& attached : controller.components().store.displayDirectory->attachedDisplays()) {
            snapshots.push_back(attached.snapshot);
        }
        return snapshots;
    });
    reservation.screenshotDemand = whileAlive(weak, false, [](AppController& controller) {
        return controller.components().central.model->screenshotDemand();
    });
    reservation.initialLayoutIsReady = whileAlive(weak, true, [](AppController& controller) {
        const PaletteWindowCoordinator* coordinator = controller.components().paletteWindows.coordinator.get();
        return !coordinator ||
               (!coordinator->isWaitingForDisplayConfiguration() && !coordinator->hasPendingInitialIconPreparation());
    });
    reservation.liveSizingInstanceIDs = whileAlive(weak, std::set<PaletteInstanceID>{}, [](AppController& controller) {
        std::set<PaletteInstanceID> instances;
        for (const PaletteInstance& instance : controller.components().central.model->paletteInstances()) {
            if (instance.isSizingLive) {
                instances.insert(instance.instanceID);
            }
        }
        return instances;
    });
    reservation.editingInstanceIDs = whileAlive(weak, std::set<PaletteInstanceID>{}, [](AppController& controller) {
        std::set<PaletteInstanceID> instances;
        for (const PaletteInstance& instance : controller.components().central.model->paletteInstances()) {
            if (instance.isEditing) {
                instances.insert(instance.instanceID);
            }
        }
        return instances;
    });
    c.dock.dockPositionMonitor->setOnChange(whileAliveDo(weak, [](AppController& controller) {
        controller.components().dock.spaceReservation->setNeedsUpdate(true, true);
    }));
    c.dock.dockDisplaySelection->onChange = whileAliveDo(weak, [](AppController& controller) {
        controller.components().dock.spaceReservation->setNeedsUpdate(true, true);
    });
    c.dock.pointerMonitor->setOnChange([weak](Point location) {
        if (const std::shared_ptr<AppController> controller = weak.lock()) {
            controller->components().dock.dockDisplaySelection->pointerMoved(location);
        }
    });
    reservation.onInitialPreparationCompleted = whileAliveDo(weak, [](AppController& controller) {
        if (controller.components().paletteWindows.coordinator) {
            controller.components().paletteWindows.coordinator->setInitialPresentationDeferred(false);
        }
    });
}

void bindScreenshotAndMinimization(const std::weak_ptr<AppController>& weak, AppComponents& c) {
    c.paletteWindows.coordinator->onSpaceReservationGeometryChanged = whileAliveDo(weak, [](AppController& controller) {
        controller.components().dock.spaceReservation->setNeedsUpdate(false, true);
    });
    // Dock-menu commands run behind the reservation's masks, or directly once it is gone.
    c.running.backgroundStopCoordinator->setDockMenuConcealment(
        [reservation = std::weak_ptr<ZelmarVekDockReservationCoordinator>(c.dock.spaceReservation)](
            std::function<Task<Expected<void, Error>>()> operation) {
            return concealedDockMenuOperation(reservation, std::move(operation));
        });
    if (!c.dockObservation.isTestHost) {
        c.central.model->minimizedWindowAnimationForNewPalette =
            whileAlive(weak, MinimizedWindowAnimation::genie, [](AppController& controller) {
                controller.dockSettings().refreshDefaultAnimation();
                return controller.dockSettings().defaultMinimizedWindowAnimation();
            });
        c.central.model->prepareMinimizedWindowsForNewPalette =
            [gate = c.minimization.minimizedWindowsEnableCoordinator.get()](PaletteConfiguration configuration) {
                return gate->gateImportedConfiguration(std::move(configuration));
            };
        c.central.model->forwardNewPaletteHooks();
    }
    c.updater->onDockIconRequirementChanged = [weak](bool required) {
        if (const std::shared_ptr<AppController> controller = weak.lock()) {
            controller->setDockIconRequirement(DockIconRequirement::updateSession, required);
        }
    };
}

void bindWatcherAndEditors(const std::weak_ptr<AppController>& weak, AppComponents& c) {
    c.paletteWindows.watcher->persistenceCandidates =
        whileAlive(weak, std::vector<DisplaySnapshot>{}, [](AppController& controller) {
            return controller.components().store.displayDirectory->unsavedSnapshots();
        });
    c.paletteWindows.watcher->onPersistenceConfirmationAbandoned = whileAliveDo(weak, [](AppController& controller) {
        controller.components().editor.editorWindows->clearPresentationWhenClosed();
    });
    c.paletteWindows.watcher->onScreensUnsettled = whileAliveDo(weak, onScreensUnsettled);
    c.paletteWindows.watcher->onScreensSettled = [weak](const DisplaySettleResult& result) {
        if (const std::shared_ptr<AppController> controller = weak.lock()) {
            onScreensSettled(*controller, result);
        }
    };
    c.editor.editorWindows->onEditorsClosed =
        whileAliveDo(weak, [](AppController& controller) { controller.store().flushPendingWrites(); });
    // The central model's editor requests reach the editor windows.
    ZelmarModel& model = *c.central.zelmarModel;
    model.onEndEditingRequested = whileAliveDo(
        weak, [](AppController& controller) { controller.components().editor.editorWindows->closeAllEditors(); });
    model.onToggleEditingRequested = [weak](const PaletteInstanceID& instance) {
        if (const std::shared_ptr<AppController> controller = weak.lock()) {
            controller->components().editor.editorWindows->toggleEditor(instance.paletteID, instance.displayRecordID);
        }
    };
    model.onRaiseEditorsRequested = whileAliveDo(weak, [](AppController& controller) {
        if (controller.components().editor.editorWindows->hasEditors()) {
            controller.components().editor.editorWindows->bringEditorsForward();
        }
    });
    model.onEditPaletteRequested = [weak](const PaletteInstanceID& instance) {
        if (const std::shared_ptr<AppController> controller = weak.lock()) {
            controller->components().editor.editorWindows->editPalette(instance.paletteID, instance.displayRecordID);
        }
    };
    model.isPalettesEditorOpen = [weak](const Uuid& displayRecordID) {
        const std::shared_ptr<AppController> controller = weak.lock();
        return controller && controller->components().editor.editorWindows->hasEditor(displayRecordID);
    };
}

void bindModelRequests(const std::weak_ptr<AppController>& weak, AppComponents& c) {
    CentralModelLink& model = *c.central.model;
    model.onPaletteContextMenuTracking = [weak](const PaletteInstanceID& instance, bool isOpen) {
        const std::shared_ptr<AppController> controller = weak.lock();
        if (controller && controller->components().paletteWindows.coordinator) {
            if (PaletteWindowController* window =
                    controller->components().paletteWindows.coordinator->controller(instance)) {
                window->contextMenuVisibilityChanged(isOpen);
            }
        }
    };
    // A folder item's contents popup: the central model makes the session, the popup shows it under
    // the title its cell shows.
    model.onFolderContentsRequested = [weak](const PaletteInstanceID& instance, const PalettePresentationItemID& itemID,
                                             const Url& folder, FolderContentsStyle style) {
        const std::shared_ptr<AppController> controller = weak.lock();
        if (!controller || !controller->components().central.zelmarModel) {
            return;
        }
        AppComponents& components = controller->components();
        std::optional<std::string> title;
        if (const std::shared_ptr<PaletteModel> palette =
                components.central.zelmarModel->paletteModel(instance.paletteID, instance.displayRecordID)) {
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
        if (std::shared_ptr<FolderContentsSession> session = components.central.zelmarModel->makeFolderContentsSession(
                *pinnedItemID, instance.paletteID, folder, style, title)) {
            if (components.paletteWindows.coordinator) {
                components.paletteWindows.coordinator->showFolderContents(instance, itemID, std::move(session), style);
            }
        }
    };
    model.onPaletteItemCustomizationRequested = [weak](const PaletteInstanceID& instance,
                                                       const PaletteItemCustomizationRequest& request) {
        const std::shared_ptr<AppController> controller = weak.lock();
        if (!controller) {
            return;
        }
        std::shared_ptr<ItemCustomizationPopoverSession> session =
            makeItemCustomizationPopoverSession(controller, request, instance);
        // The palette's window presents it (and refuses it outside edit mode).
        if (PaletteWindowCoordinator* coordinator = controller->components().paletteWindows.coordinator.get()) {
            if (PaletteWindowController* window = coordinator->controller(instance)) {
                window->presentItemCustomization(request.itemID, request.target, std::move(session),
                                                 request.anchorRect);
                return;
            }
        }
        Loggers::windows.error("Could not show an item-customization popover for missing palette window %{public}s",
                               instance.description());
        // Nothing may keep waiting for a popover that never appeared.
        session->dismiss();
    };
    model.onSquircleJailbreakRequested = [weak](const PaletteInstanceID& instance,
                                                const PaletteItemCustomizationRequest& request,
                                                const SquircleJailbreakCandidate& candidate) {
        const std::shared_ptr<AppController> controller = weak.lock();
        if (!controller) {
            return;
        }
        std::optional<ItemCustomizationTarget> recorded =
            customizationTarget(controller->store(), request.itemID, instance.paletteID);
        spawn(controller->mainExecutor(),
              performSquircleJailbreak(weak, candidate, request, instance, std::move(recorded)));
    };
    const std::weak_ptr<ParavelCoordination> paravel = c.items.paravelCoordination;
    model.onAppActivationHandled = [paravel] {
        if (const std::shared_ptr<ParavelCoordination> coordination = paravel.lock()) {
            coordination->postActivationHandled();
        }
    };
    c.paletteWindows.coordinator->onParavelPaletteFramesChanged =
        [paravel](const std::vector<ParavelPaletteFrame>& palettes) {
            if (const std::shared_ptr<ParavelCoordination> coordination = paravel.lock()) {
                coordination->updatePaletteFrames(palettes);
            }
        };
    c.paletteWindows.coordinator->resetPublishedPaletteFrames();
    // The palette windows' requests go where the central model's go.
    c.paletteWindows.coordinator->requests.toggleEditing = [weak](const PaletteInstanceID& instance) {
        if (const std::shared_ptr<AppController> controller = weak.lock()) {
            if (const auto& toggle = controller->components().central.zelmarModel->onToggleEditingRequested) {
                toggle(instance);
            }
        }
    };
    c.paletteWindows.coordinator->requests.raiseEditors = whileAliveDo(weak, [](AppController& controller) {
        if (const auto& raise = controller.components().central.zelmarModel->onRaiseEditorsRequested) {
            raise();
        }
    });
    c.paletteWindows.coordinator->requests.endEditing = whileAliveDo(weak, [](AppController& controller) {
        if (const auto& end = controller.components().central.zelmarModel->onEndEditingRequested) {
            end();
        }
    });
    c.editor.editorWindows->paletteExclusionFramesForDisplay = [weak](const Uuid& displayRecordID) {
        const std::shared_ptr<AppController> controller = weak.lock();
        if (!controller || !controller->components().paletteWindows.coordinator) {
            return std::vector<Rect>{};
        }
        return controller->components().paletteWindows.coordinator->paletteExclusionFrames(displayRecordID);
    };
    // An editor stays clear of the palettes of its display when they move or grow; while their icons
    // are being sized its refit waits for the sizing to end.
    c.paletteWindows.coordinator->onDisplayPaletteFramesChanged = [weak](const Uuid& displayRecordID) {
        const std::shared_ptr<AppController> controller = weak.lock();
        if (controller && controller->components().editor.editorWindows->hasEditor(displayRecordID)) {
            controller->components().editor.editorWindows->requestWindowRefit(displayRecordID, std::nullopt,
                                                                              "palettes");
        }
    };
    c.editor.editorWindows->makeEditorView = [weak](const editor::PalettesEditorViewRequest& request) {
        const std::shared_ptr<AppController> controller = weak.lock();
        return controller ? makePalettesEditorView(*controller, request) : nullptr;
    };
}

} // namespace

std::vector<ReservationCandidate> reservationCandidates(const StoreSubgraph& store, const CentralModelSubgraph& central,
                                                        const PaletteWindowSubgraph& paletteWindows) {
    std::vector<ReservationCandidate> candidates;
    if (!paletteWindows.coordinator || paletteWindows.coordinator->isWaitingForDisplayConfiguration()) {
        return candidates;
    }
    std::map<Uuid, DisplaySnapshot> snapshots;
    for (const auto& attached : store.displayDirectory->attachedDisplays()) {
        snapshots.emplace(attached.id(), attached.snapshot);
    }
    const PalettePresentation& presentation = central.model->palettePresentation();
    const GlobalSettings::FullScreenBehavior fullScreen = store.store->global().fullScreenBehavior;
    for (const PaletteInstance& instance : central.model->paletteInstances()) {
        const Uuid& record = instance.instanceID.displayRecordID;
        const bool showsFullScreen = presentation.fullScreenDisplayRecordIDs().contains(record);
        const auto snapshot = snapshots.find(record);
        const PaletteWindowController* window = paletteWindows.coordinator->controller(instance.instanceID);
        if (presentation.mode() == PresentationMode::hidden ||
            (instance.configuration.hideDuringGameMode && instance.isGameModeActive) ||
            (showsFullScreen && fullScreen == GlobalSettings::FullScreenBehavior::hide) ||
            snapshot == snapshots.end() || !window || !window->currentSolution()) {
            continue;
        }
        const bool autoHides = presentation.mode() == PresentationMode::autoHidden ||
                               (showsFullScreen && fullScreen == GlobalSettings::FullScreenBehavior::autoHide);
        const PaletteFrameSolution& solution = *window->currentSolution();
        const Rect background = solution.contentRect.offsetBy(solution.windowFrame.minX(), solution.windowFrame.minY());
        candidates.push_back({instance.instanceID, instance.configuration.name,
                              instance.configuration.reserveSpaceInMacOS,
                              autoHides ? PaletteVisibility::autoHide : instance.configuration.visibility,
                              instance.configuration.appearance.iconSize, instance.configuration.edge,
                              snapshot->second.directDisplayID, snapshot->second.frame, background});
    }
    return candidates;
}

void bindControllerCallbacks(const std::shared_ptr<AppController>& controller) {
    const std::weak_ptr<AppController> weak = controller;
    AppComponents& c = controller->components();
    c.items.trashStateMonitor->stateDidChange = [cache = c.icons.iconCache.get()](TrashState state) {
        cache->trashStateDidChange(state);
    };
    bindDisplayCallbacks(weak, c);
    bindReservationProviders(weak, c);
    bindScreenshotAndMinimization(weak, c);
    bindWatcherAndEditors(weak, c);
    bindModelRequests(weak, c);
}

} // namespace zelmar::app
