#include "app/core/controller_callbacks.h"

#include "app/core/customization/item_customization_popovers.h"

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

template <typename Body> std::function<void()> whileAliveDo(const std::weak_ptr<AppController>& weak, Body body) {
    return [weak, body] {
        if (const std::shared_ptr<AppController> controller = weak.lock()) {
            body(*controller);
        }
    };
}

// A callback body that runs with the subgraphs it names (then the callback's arguments) while the
// controller lives, and answers `fallback` once it is gone.
template <auto... Parts, typename Result, typename Body>
auto withSubgraphs(const std::weak_ptr<AppController>& weak, Result fallback, Body body) {
    return [weak, fallback, body](auto&&... arguments) -> Result {
        const std::shared_ptr<AppController> controller = weak.lock();
        if (!controller) {
            return fallback;
        }
        AppComponents& c = controller->components();
        return body((c.*Parts)..., std::forward<decltype(arguments)>(arguments)...);
    };
}

template <auto... Parts, typename Body> auto withSubgraphsDo(const std::weak_ptr<AppController>& weak, Body body) {
    return [weak, body](auto&&... arguments) {
        if (const std::shared_ptr<AppController> controller = weak.lock()) {
            AppComponents& c = controller->components();
            body((c.*Parts)..., std::forward<decltype(arguments)>(arguments)...);
        }
    };
}

void onScreensUnsettled(const PaletteWindowSubgraph& paletteWindows, const DockSubgraph& dock) {
    if (paletteWindows.coordinator) {
        paletteWindows.coordinator->beginWaitingForDisplayConfiguration();
    }
    dock.spaceReservation->setNeedsUpdate(false, true);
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
        withSubgraphs<&AppComponents::dockObservation, &AppComponents::store>(
            weak, std::optional<DockPosition>(),
            [](const DockObservationSubgraph& dock, const StoreSubgraph& store,
               platform::DisplayID display) -> std::optional<DockPosition> {
                if (!dock.reservationEnvironment->isActive()) {
                    return std::nullopt;
                }
                for (const DisplayDirectory::AttachedDisplay& attached : store.displayDirectory->attachedDisplays()) {
                    if (attached.snapshot.directDisplayID == display) {
                        const std::optional<DockGeometry> geometry =
                            dock.reservationDockMonitor->currentGeometry(attached.snapshot);
                        return geometry ? std::optional<DockPosition>(geometry->position) : std::nullopt;
                    }
                }
                return std::nullopt;
            });
    c.dockObservation.reservationEnvironment->onMaskFramesChange = withSubgraphsDo<&AppComponents::paletteWindows>(
        weak, [](const PaletteWindowSubgraph& windows, const std::vector<Rect>& frames) {
            if (windows.coordinator) {
                windows.coordinator->setDockMaskFrames(frames);
            }
        });
    c.dockObservation.reservationEnvironment->onChange =
        withSubgraphsDo<&AppComponents::paletteWindows, &AppComponents::dockObservation>(
            weak, [](const PaletteWindowSubgraph& windows, const DockObservationSubgraph& dock) {
                windows.watcher->screensChanged();
                dock.reservationDockMonitor->notifyChange();
            });
}

// The palette instances for which `flag` holds.
auto instancesWhere(const std::weak_ptr<AppController>& weak, bool PaletteInstance::*flag) {
    return withSubgraphs<&AppComponents::central>(
        weak, std::set<PaletteInstanceID>{}, [flag](const CentralModelSubgraph& central) {
            std::set<PaletteInstanceID> instances;
            for (const PaletteInstance& instance : central.model->paletteInstances()) {
                if (instance.*flag) {
                    instances.insert(instance.instanceID);
                }
            }
            return instances;
        });
}

void bindReservationProviders(const std::weak_ptr<AppController>& weak, AppComponents& c) {
    ZelmarVekDockReservationCoordinator& reservation = *c.dock.spaceReservation;
    reservation.candidates =
        withSubgraphs<&AppComponents::store, &AppComponents::central, &AppComponents::paletteWindows>(
            weak, std::vector<ReservationCandidate>{}, reservationCandidates);
    reservation.maskDisplayIDs = withSubgraphs<&AppComponents::central, &AppComponents::store>(
        weak, std::vector<platform::DisplayID>{},
        [](const CentralModelSubgraph& central, const StoreSubgraph& store, const Uuid& paletteID) {
            std::set<Uuid> records;
            for (const PaletteInstance& instance : central.model->paletteInstances()) {
                if (instance.configuration.id == paletteID) {
                    records.insert(instance.instanceID.displayRecordID);
                }
            }
            std::vector<platform::DisplayID> displays;
            for (const auto& attached : store.displayDirectory->attachedDisplays()) {
                if (records.contains(attached.id())) {
                    displays.push_back(attached.snapshot.directDisplayID);
                }
            }
            return displays;
        });
    reservation.snapshots =
        withSubgraphs<&AppComponents::store>(weak, std::vector<DisplaySnapshot>{}, [](const StoreSubgraph& store) {
            std::vector<DisplaySnapshot> snapshots;
            for (const auto& attached : store.displayDirectory->attachedDisplays()) {
                snapshots.push_back(attached.snapshot);
            }
            return snapshots;
        });
    reservation.screenshotDemand = withSubgraphs<&AppComponents::central>(
        weak, false, [](const CentralModelSubgraph& central) { return central.model->screenshotDemand(); });
    reservation.initialLayoutIsReady =
        withSubgraphs<&AppComponents::paletteWindows>(weak, true, [](const PaletteWindowSubgraph& windows) {
            const PaletteWindowCoordinator* coordinator = windows.coordinator.get();
            return !coordinator || (!coordinator->isWaitingForDisplayConfiguration() &&
                                    !coordinator->hasPendingInitialIconPreparation());
        });
    reservation.liveSizingInstanceIDs = instancesWhere(weak, &PaletteInstance::isSizingLive);
    reservation.editingInstanceIDs = instancesWhere(weak, &PaletteInstance::isEditing);
    const auto reservationNeedsUpdate = withSubgraphsDo<&AppComponents::dock>(
        weak, [](const DockSubgraph& dock) { dock.spaceReservation->setNeedsUpdate(true, true); });
    c.dock.dockPositionMonitor->setOnChange(reservationNeedsUpdate);
    c.dock.dockDisplaySelection->onChange = reservationNeedsUpdate;
    c.dock.pointerMonitor->setOnChange(withSubgraphsDo<&AppComponents::dock>(
        weak, [](const DockSubgraph& dock, Point location) { dock.dockDisplaySelection->pointerMoved(location); }));
    reservation.onInitialPreparationCompleted =
        withSubgraphsDo<&AppComponents::paletteWindows>(weak, [](const PaletteWindowSubgraph& windows) {
            if (windows.coordinator) {
                windows.coordinator->setInitialPresentationDeferred(false);
            }
        });
}

void bindScreenshotAndMinimization(const std::weak_ptr<AppController>& weak, AppComponents& c) {
    c.paletteWindows.coordinator->onSpaceReservationGeometryChanged = withSubgraphsDo<&AppComponents::dock>(
        weak, [](const DockSubgraph& dock) { dock.spaceReservation->setNeedsUpdate(false, true); });
    // Dock-menu commands run behind the reservation's masks, or directly once it is gone.
    c.running.backgroundStopCoordinator->setDockMenuConcealment(
        [reservation = std::weak_ptr<ZelmarVekDockReservationCoordinator>(c.dock.spaceReservation)](
            std::function<Task<Expected<void, Error>>()> operation) {
            return concealedDockMenuOperation(reservation, std::move(operation));
        });
    c.updater->onDockIconRequirementChanged = [weak](bool required) {
        if (const std::shared_ptr<AppController> controller = weak.lock()) {
            controller->setDockIconRequirement(DockIconRequirement::updateSession, required);
        }
    };
}

void bindWatcherAndEditors(const std::weak_ptr<AppController>& weak, AppComponents& c) {
    c.paletteWindows.watcher->persistenceCandidates =
        withSubgraphs<&AppComponents::store>(weak, std::vector<DisplaySnapshot>{}, [](const StoreSubgraph& store) {
            return store.displayDirectory->unsavedSnapshots();
        });
    c.paletteWindows.watcher->onPersistenceConfirmationAbandoned = withSubgraphsDo<&AppComponents::editor>(
        weak, [](const EditorSubgraph& editor) { editor.editorWindows->clearPresentationWhenClosed(); });
    c.paletteWindows.watcher->onScreensUnsettled =
        withSubgraphsDo<&AppComponents::paletteWindows, &AppComponents::dock>(weak, onScreensUnsettled);
    c.paletteWindows.watcher->onScreensSettled = [weak](const DisplaySettleResult& result) {
        if (const std::shared_ptr<AppController> controller = weak.lock()) {
            onScreensSettled(*controller, result);
        }
    };
}

void bindModelRequests(const std::weak_ptr<AppController>& weak, AppComponents& c) {
    CentralModelLink& model = *c.central.model;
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
    c.paletteWindows.coordinator->requests.toggleEditing = withSubgraphsDo<&AppComponents::central>(
        weak, [](const CentralModelSubgraph& central, const PaletteInstanceID& instance) {
            central.zelmarModel->requestToggleEditing(instance);
        });
    c.paletteWindows.coordinator->requests.raiseEditors = withSubgraphsDo<&AppComponents::central>(
        weak, [](const CentralModelSubgraph& central) { central.zelmarModel->requestRaiseEditors(); });
    c.paletteWindows.coordinator->requests.endEditing = withSubgraphsDo<&AppComponents::central>(
        weak, [](const CentralModelSubgraph& central) { central.zelmarModel->requestEndEditing(); });
    // An editor stays clear of the palettes of its display when they move or grow; while their icons
    // are being sized its refit waits for the sizing to end.
    c.paletteWindows.coordinator->onDisplayPaletteFramesChanged =
        withSubgraphsDo<&AppComponents::editor>(weak, [](const EditorSubgraph& editor, const Uuid& displayRecordID) {
            editor.editorWindows->paletteFramesChanged(displayRecordID);
        });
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
