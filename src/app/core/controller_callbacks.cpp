/*
 * Wires a controller's components to each other by assigning functions to their hooks and
 * connecting to the settled-screens signal. Hooks that need the controller capture it weakly and
 * lock it on each call: they sit in objects reached through the controller, where a strong capture
 * would form a cycle. Once it is gone they do nothing or answer a fallback. Requests from the
 * models travel this way to palette windows and editors, while a settled display change goes
 * through the display directory, the palette windows, the reservation, the first launch and the
 * editors, in that order.
 */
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

#include <memory>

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

// Failure changes form twice on the way: the operation's Error is thrown so that the coordinator
// sees it, then caught here and turned back into an Expected. The coordinator is locked for the
// whole operation, so it cannot go away while its masks are in use.
Task<Expected<void, Error>> concealedDockMenuOperation(std::weak_ptr<ZelmarVekDockReservationCoordinator> reservation,
                                                       std::function<Task<Expected<void, Error>>()> operation) {
    const std::shared_ptr<ZelmarVekDockReservationCoordinator> coordinator = reservation.lock();
    if (!coordinator) {
        co_return co_await operation();
    }
    // The lambda is not a coroutine itself: it copies the operation into the parameter of
    // runDockMenuOperation, whose frame then owns it. A coroutine lambda would read its captures
    // from the closure, which may be gone after a suspension.
    std::function<Task<void>()> command = [operation] { return runDockMenuOperation(operation); };
    try {
        co_await coordinator->performConcealedDockMenuOperation(std::move(command));
    } catch (const CancellationError&) {
        // Cancellation arrives as its own exception type and becomes an ordinary Error, so callers
        // have one failure type to look at.
        co_return unexpected(Error::cancelled());
    } catch (const Error& error) {
        // The operation's own failure, or a mask that could not be shown.
        co_return unexpected(error);
    }
    co_return Expected<void, Error>();
}

// A callback body that runs with the controller's components while the controller lives, and
// answers `fallback` once it is gone.
template <typename Result, typename Body>
std::function<Result()> whileAlive(const std::weak_ptr<AppController>& weak, Result fallback, Body body) {
    return [weak, fallback, body]() -> Result {
        // The strong pointer lives until the body returns, so the controller cannot be destroyed
        // halfway through, even if the body drops another owner.
        const std::shared_ptr<AppController> controller = weak.lock();
        return controller ? body(*controller) : fallback;
    };
}

// The variant without an answer; it takes no arguments, so hooks that pass some use
// withSubgraphsDo or lock the controller themselves.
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
    // The result type comes from the fallback, not from the body: a fallback of false makes the
    // callback return bool. The pack expands to references into the components, so with Parts =
    // &AppComponents::store and one Uuid argument the call is body(c.store, uuid).
    return [weak, fallback, body](auto&&... arguments) -> Result {
        const std::shared_ptr<AppController> controller = weak.lock();
        if (!controller) {
            return fallback;
        }
        AppComponents& c = controller->components();
        return body((c.*Parts)..., std::forward<decltype(arguments)>(arguments)...);
    };
}

// Same expansion for hooks without an answer. The subgraphs are looked up on each call, so a body
// sees their present state rather than the one at binding time.
template <auto... Parts, typename Body> auto withSubgraphsDo(const std::weak_ptr<AppController>& weak, Body body) {
    return [weak, body](auto&&... arguments) {
        if (const std::shared_ptr<AppController> controller = weak.lock()) {
            AppComponents& c = controller->components();
            body((c.*Parts)..., std::forward<decltype(arguments)>(arguments)...);
        }
    };
}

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
    // Held weakly, so that an open editor does not keep the controller alive.
    services.attachedDisplayRecordIDs = [weak = controller.weak_from_this()] { return attachedDisplayRecordIDs(weak); };
    services.openHelp = [workspace = controller.host().workspace,
                         executor = &controller.mainExecutor()](std::string_view anchor) {
        // An anchor that gives no valid address, or a host without a workspace, makes the help
        // button do nothing.
        const Expected<Url, UrlParseError> url = Url::parse(helpPageURL(anchor));
        if (!url || !workspace) {
            return;
        }
        // Opening is asynchronous; the task is started on the main executor and the click does not
        // wait for it.
        spawn(*executor, editor::openExternalURL(*url, editor::openURLInWorkspace(*workspace)));
    };
    const platform::Host& host = controller.host();
    services.applications = applicationListServices(controller);
    // Read on each call, so a later change of the system's colors is picked up; without an
    // appearance service the default colors stand in.
    services.systemColors = [appearance = host.systemAppearance] {
        return appearance ? appearance->colors() : SystemColors{};
    };
    services.tamberlinVersion = currentTamberlinVersion(*host.systemInfo);
    // Answers false when the controller is gone, otherwise whatever the directory reports for that
    // record.
    services.forgetDisplayRecord = withSubgraphs<&AppComponents::store>(
        controller.weak_from_this(), false, [](const StoreSubgraph& store, const Uuid& displayRecordID) {
            return store.displayDirectory->forgetRecord(displayRecordID);
        });
    services.templates = paletteTemplateServices(controller.host(), c.queues, c.items);
    // Both makers receive openHelp, so it has to be assigned before this line, and services may be
    // moved only after them.
    services.makeSpaceReservationRow = spaceReservationRowMaker(controller, services.openHelp);
    services.makeMinimizedWindowsSection = minimizedWindowsSectionMaker(controller, services.openHelp);
    return std::make_unique<editor::PalettesEditorView>(request, std::move(services));
}

// Runs on each settled pass. The directory takes the snapshots first, so that the steps after it
// work with the current display records.
void onScreensSettled(AppController& controller, const DisplaySettleResult& result) {
    AppComponents& c = controller.components();
    c.store.displayDirectory->applySnapshots(result.snapshots, result.confirmedSnapshotIDs);
    if (c.paletteWindows.coordinator) {
        c.paletteWindows.coordinator->displayConfigurationDidSettle();
    }
    c.dock.spaceReservation->setNeedsUpdate(false, true);
    // Read before completeFirstLaunch, because the condition at the end compares both states.
    // Pending before and done after emits displaysSettled even for a confirmation pass; pending
    // before and still pending after does not.
    const bool firstLaunchWasPending = controller.firstLaunchIsPending();
    controller.completeFirstLaunch();
    // Editors are shown again with the presentation they already have, and nothing happens when
    // there is none. The last argument is true just when a presentation exists but no editor
    // window does.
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

// Window refits that the editors put off are performed once icon sizing has ended.
void bindDisplayCallbacks(const std::weak_ptr<AppController>& weak, AppComponents& c) {
    c.central.zelmarModel->didEndIconSizing = withSubgraphsDo<&AppComponents::editor>(
        weak, [](const EditorSubgraph& editor) { editor.editorWindows->performDeferredWindowRefits(); });
}

void bindScreenshotAndMinimization(const std::weak_ptr<AppController>& weak, AppComponents& c) {
    // Dock-menu commands run behind the reservation's masks, or directly once it is gone.
    c.running.backgroundStopCoordinator->setDockMenuConcealment(
        [reservation = std::weak_ptr<ZelmarVekDockReservationCoordinator>(c.dock.spaceReservation)](
            std::function<Task<Expected<void, Error>>()> operation) {
            return concealedDockMenuOperation(reservation, std::move(operation));
        });
    // In a test host neither of the two hooks is set and nothing is forwarded.
    if (!c.dockObservation.isTestHost) {
        // The default is refreshed before it is read, so a new palette gets the current setting;
        // genie is the answer once the controller is gone.
        c.central.model->minimizedWindowAnimationForNewPalette =
            whileAlive(weak, MinimizedWindowAnimation::genie, [](AppController& controller) {
                controller.dockSettings().refreshDefaultAnimation();
                return controller.dockSettings().defaultMinimizedWindowAnimation();
            });
        // The hook keeps a bare pointer and does not check the controller, so the coordinator must
        // outlive any call of it.
        c.central.model->prepareMinimizedWindowsForNewPalette =
            [gate = c.minimization.minimizedWindowsEnableCoordinator.get()](PaletteConfiguration configuration) {
                return gate->gateImportedConfiguration(std::move(configuration));
            };
        // Comes last, so that both hooks are already set when they are forwarded.
        c.central.model->forwardNewPaletteHooks();
    }
    // Locked by hand, since whileAliveDo makes callbacks without arguments and this one receives a
    // flag. The requirement is filed under updateSession.
    c.updater->onDockIconRequirementChanged = [weak](bool required) {
        if (const std::shared_ptr<AppController> controller = weak.lock()) {
            controller->setDockIconRequirement(DockIconRequirement::updateSession, required);
        }
    };
}

void bindWatcherAndEditors(const std::weak_ptr<AppController>& weak, AppComponents& c, ScopedConnections& connections) {
    // A signal connection, unlike the assigned hooks around it, so it is added to the connections
    // the caller receives.
    connections += c.paletteWindows.watcher->screensSettled().connect([weak](const DisplaySettleResult& result) {
        if (const std::shared_ptr<AppController> controller = weak.lock()) {
            onScreensSettled(*controller, result);
        }
    });
    // The store holds writes back for 500 ms to merge them; closing the editors writes what is
    // pending at once.
    c.editor.editorWindows->onEditorsClosed =
        whileAliveDo(weak, [](AppController& controller) { controller.store().flushPendingWrites(); });
    // The central model's editor requests reach the editor windows.
    ZelmarModel& model = *c.central.zelmarModel;
    model.onEndEditingRequested = withSubgraphsDo<&AppComponents::editor>(
        weak, [](const EditorSubgraph& editor) { editor.editorWindows->closeAllEditors(); });
    model.onToggleEditingRequested = withSubgraphsDo<&AppComponents::editor>(
        weak, [](const EditorSubgraph& editor, const PaletteInstanceID& instance) {
            editor.editorWindows->toggleEditor(instance.paletteID, instance.displayRecordID);
        });
    // Without open editors the request is dropped; it does not open one.
    model.onRaiseEditorsRequested = withSubgraphsDo<&AppComponents::editor>(weak, [](const EditorSubgraph& editor) {
        if (editor.editorWindows->hasEditors()) {
            editor.editorWindows->bringEditorsForward();
        }
    });
    model.onEditPaletteRequested = withSubgraphsDo<&AppComponents::editor>(
        weak, [](const EditorSubgraph& editor, const PaletteInstanceID& instance) {
            editor.editorWindows->editPalette(instance.paletteID, instance.displayRecordID);
        });
    // The model asks by display record, and hears false once the controller is gone.
    model.isPalettesEditorOpen = withSubgraphs<&AppComponents::editor>(
        weak, false, [](const EditorSubgraph& editor, const Uuid& displayRecordID) {
            return editor.editorWindows->hasEditor(displayRecordID);
        });
}

void bindModelRequests(const std::weak_ptr<AppController>& weak, AppComponents& c) {
    CentralModelLink& model = *c.central.model;
    model.onPaletteContextMenuTracking = withSubgraphsDo<&AppComponents::paletteWindows>(
        weak, [](const PaletteWindowSubgraph& windows, const PaletteInstanceID& instance, bool isOpen) {
            if (!windows.coordinator) {
                return;
            }
            // The palette may have lost its window by the time its menu reports, so a missing
            // controller is passed over.
            if (PaletteWindowController* window = windows.coordinator->controller(instance)) {
                window->contextMenuVisibilityChanged(isOpen);
            }
        });
    // A folder item's contents popup: the central model makes the session, the popup shows it under
    // the title its cell shows.
    model.onFolderContentsRequested = withSubgraphsDo<&AppComponents::central, &AppComponents::paletteWindows>(
        weak,
        [](const CentralModelSubgraph& central, const PaletteWindowSubgraph& windows, const PaletteInstanceID& instance,
           const PalettePresentationItemID& itemID, const Url& folder, FolderContentsStyle style) {
            if (!central.zelmarModel) {
                return;
            }
            // Stays empty when the palette has no model or no displayed cell has this ID; the
            // session is then made without a title rather than refused.
            std::optional<std::string> title;
            if (const std::shared_ptr<PaletteModel> palette =
                    central.zelmarModel->paletteModel(instance.paletteID, instance.displayRecordID)) {
                for (const PalettePresentationItem& cell : palette->displayedPresentationItems()) {
                    if (cell.id == itemID) {
                        title = cell.displayTitle();
                        break;
                    }
                }
            }
            // A presentation item without a palette item ID has nothing to make a session for, so
            // the request ends here.
            const std::optional<Uuid> pinnedItemID = itemID.paletteItemID();
            if (!pinnedItemID) {
                return;
            }
            // The model may decline by returning null. A session made while there is no
            // coordinator is released as this block ends.
            if (std::shared_ptr<FolderContentsSession> session = central.zelmarModel->makeFolderContentsSession(
                    *pinnedItemID, instance.paletteID, folder, style, title)) {
                if (windows.coordinator) {
                    windows.coordinator->showFolderContents(instance, itemID, std::move(session), style);
                }
            }
        });
    // Uses the controller itself rather than chosen subgraphs, because making the session needs a
    // shared pointer to it.
    model.onPaletteItemCustomizationRequested = [weak](const PaletteInstanceID& instance,
                                                       const PaletteItemCustomizationRequest& request) {
        const std::shared_ptr<AppController> controller = weak.lock();
        if (!controller) {
            return;
        }
        // Made before the window is looked up, so a path that does not hand it to a window has to
        // dismiss it.
        std::shared_ptr<ItemCustomizationPopoverSession> session =
            makeItemCustomizationPopoverSession(controller, request, instance);
        // The palette's window presents it (and refuses it outside edit mode).
        if (PaletteWindowCoordinator* coordinator = controller->components().paletteWindows.coordinator.get()) {
            if (PaletteWindowController* window = coordinator->controller(instance)) {
                window->presentItemCustomization(request.itemID, request.target, std::move(session),
                                                 request.anchorRect);
                // Must return here: the session was moved into the window, and the lines below
                // would use an empty pointer.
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
        // Looked up before the task starts, so the task works with the target recorded at the time
        // of the request, or with none if there was none.
        std::optional<ItemCustomizationTarget> recorded =
            customizationTarget(controller->store(), request.itemID, instance.paletteID, controller->linkReads());
        // The task gets the weak pointer, so a long run does not by itself prolong the
        // controller's life.
        spawn(controller->mainExecutor(),
              performSquircleJailbreak(weak, candidate, request, instance, std::move(recorded)));
    };
    // Depends on the coordination's own lifetime instead of the controller's: once that object is
    // gone, the activation is not posted.
    const std::weak_ptr<ParavelCoordination> paravel = c.items.paravelCoordination;
    model.onAppActivationHandled = [paravel] {
        if (const std::shared_ptr<ParavelCoordination> coordination = paravel.lock()) {
            coordination->postActivationHandled();
        }
    };
    // No frames is the answer both when the controller is gone and when there is no window
    // coordinator.
    c.editor.editorWindows->paletteExclusionFramesForDisplay = withSubgraphs<&AppComponents::paletteWindows>(
        weak, std::vector<Rect>{}, [](const PaletteWindowSubgraph& windows, const Uuid& displayRecordID) {
            return windows.coordinator ? windows.coordinator->paletteExclusionFrames(displayRecordID)
                                       : std::vector<Rect>{};
        });
    // The view is built for each request; a null result means that the controller is gone, and the
    // editor windows have to expect it.
    c.editor.editorWindows->makeEditorView = [weak](const editor::PalettesEditorViewRequest& request) {
        const std::shared_ptr<AppController> controller = weak.lock();
        return controller ? makePalettesEditorView(*controller, request) : nullptr;
    };
}

} // namespace

// The components must already be composed, as the hooks are assigned straight into them. The
// caller has to keep the returned connections for as long as settled displays should reach the
// controller; the assigned hooks do not depend on them.
ScopedConnections bindControllerCallbacks(const std::shared_ptr<AppController>& controller) {
    const std::weak_ptr<AppController> weak = controller;
    ScopedConnections connections;
    AppComponents& c = controller->components();
    // Captures the icon cache by bare pointer without a check of the controller, so the cache must
    // outlive the monitor's calls.
    c.items.trashStateMonitor->stateDidChange = [cache = c.icons.iconCache.get()](TrashState state) {
        cache->trashStateDidChange(state);
    };
    bindDisplayCallbacks(weak, c);
    bindScreenshotAndMinimization(weak, c);
    bindWatcherAndEditors(weak, c, connections);
    bindModelRequests(weak, c);
    return connections;
}

} // namespace zelmar::app
