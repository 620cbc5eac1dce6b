/*
 * Composes the controller of the editor windows and connects it in both directions. Requests from
 * the central model open, close, raise and refit editors; palette frame changes and an abandoned
 * confirmation arrive from the palette windows; and the closing of the editors makes the store
 * write what is pending. The client is set before the connections are made, so a request does not
 * find the controller without one. The store, the display directory and the executor are lent by
 * address and must outlive the graph.
 */
#include "app/core/composition/subgraphs/editor_subgraph.h"

#include "app/core/composition/composition_support.h"
#include "editor/windows/qt_editor_window.h"
#include "platform/host.h"

namespace zelmar::app {

namespace {

// The windows are held weakly: a request after they are gone does nothing.
void connectCentralRequests(ScopedConnections& centralRequests, ZelmarModel& model,
                            std::weak_ptr<editor::PalettesEditorWindowsController> weak) {
    // Wraps a body so that it fits a signal whatever its arguments: the returned handler takes
    // them, locks the windows and passes them on after the controller. For toggleEditingRequested
    // it receives one PaletteInstanceID and calls body(windows, instance); for endEditingRequested
    // it receives nothing and calls body(windows). The lock is held through the call, so the
    // controller cannot be destroyed in the middle of it.
    const auto withWindows = [weak](auto body) {
        return [weak, body](const auto&... arguments) {
            if (const std::shared_ptr<editor::PalettesEditorWindowsController> windows = weak.lock()) {
                body(*windows, arguments...);
            }
        };
    };
    centralRequests += model.endEditingRequested().connect(
        withWindows([](editor::PalettesEditorWindowsController& windows) { windows.closeAllEditors(); }));
    centralRequests += model.toggleEditingRequested().connect(
        withWindows([](editor::PalettesEditorWindowsController& windows, const PaletteInstanceID& instance) {
            windows.toggleEditor(instance.paletteID, instance.displayRecordID);
        }));
    centralRequests +=
        model.raiseEditorsRequested().connect(withWindows([](editor::PalettesEditorWindowsController& windows) {
            // A raise request with no editor open does nothing.
            if (windows.hasEditors()) {
                windows.bringEditorsForward();
            }
        }));
    centralRequests += model.editPaletteRequested().connect(
        withWindows([](editor::PalettesEditorWindowsController& windows, const PaletteInstanceID& instance) {
            windows.editPalette(instance.paletteID, instance.displayRecordID);
        }));
    // An editor that waited for an icon sizing to end refits now.
    centralRequests += model.iconSizingEnded().connect(
        withWindows([](editor::PalettesEditorWindowsController& windows) { windows.performDeferredWindowRefits(); }));
}

} // namespace

EditorSubgraph EditorSubgraph::compose(const CompositionRuntime& runtime, platform::qt::QtWindowStack* windows,
                                       const StoreSubgraph& store, const CentralModelSubgraph& central,
                                       const PaletteWindowSubgraph& paletteWindows) {
    const platform::Host& host = runtime.host;
    EditorSubgraph graph;
    logComposing("editor windows controller");
    editor::PalettesEditorWindowsController::Environment editors;
    editors.model = central.zelmarModel;
    editors.displays = store.displayDirectory.get();
    editors.store = store.store.get();
    editors.mainExecutor = &runtime.main;
    // Without a Qt window stack no factory is set, and the environment keeps its default.
    if (windows) {
        editors.makeWindow = editor::makeQtEditorWindowFactory(windows);
    }
    // The check is made at each call, so with no application object in the host this does nothing.
    editors.activateApplication = [application = host.application] {
        if (application) {
            application->activate(true);
        }
    };
    graph.editorWindows = editor::PalettesEditorWindowsController::create(std::move(editors));
    graph.client = std::make_shared<PalettesEditorWindowsAdapter>(paletteWindows.coordinator);
    graph.editorWindows->setClient(graph.client);
    // Whatever the editors changed is written out when they close.
    graph.connections += graph.editorWindows->editorsClosed().connect(
        [settings = store.store.get()] { settings->flushPendingWrites(); });
    // The shared pointer turns into a weak one at this call, so the connections stored in the
    // graph do not keep the controller alive.
    connectCentralRequests(graph.connections, *central.zelmarModel, graph.editorWindows);
    // An editor stays clear of the palettes of its display when they move or grow; while their icons
    // are being sized its refit waits for the sizing to end.
    graph.connections += paletteWindows.coordinator->displayPaletteFramesChanged().connect(
        [editors =
             std::weak_ptr<editor::PalettesEditorWindowsController>(graph.editorWindows)](const Uuid& displayRecordID) {
            if (const std::shared_ptr<editor::PalettesEditorWindowsController> editorWindows = editors.lock()) {
                editorWindows->paletteFramesChanged(displayRecordID);
            }
        });
    graph.connections += paletteWindows.watcher->persistenceConfirmationAbandoned().connect(
        [editors = std::weak_ptr<editor::PalettesEditorWindowsController>(graph.editorWindows)] {
            if (const std::shared_ptr<editor::PalettesEditorWindowsController> editorWindows = editors.lock()) {
                editorWindows->clearPresentationWhenClosed();
            }
        });
    return graph;
}

} // namespace zelmar::app
