#include "app/core/composition/subgraphs/editor_subgraph.h"

#include "app/core/composition/composition_support.h"
#include "editor/windows/qt_editor_window.h"
#include "platform/host.h"

namespace zelmar::app {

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
    if (windows) {
        editors.makeWindow = editor::makeQtEditorWindowFactory(windows);
    }
    editors.activateApplication = [application = host.application] {
        if (application) {
            application->activate(true);
        }
    };
    graph.editorWindows = editor::PalettesEditorWindowsController::create(std::move(editors));
    // An editor stays clear of the palettes of its display when they move or grow; while their icons
    // are being sized its refit waits for the sizing to end.
    graph.paletteFrameRefits = paletteWindows.coordinator->displayPaletteFramesChanged().connect(
        [editors =
             std::weak_ptr<editor::PalettesEditorWindowsController>(graph.editorWindows)](const Uuid& displayRecordID) {
            if (const std::shared_ptr<editor::PalettesEditorWindowsController> editorWindows = editors.lock()) {
                editorWindows->paletteFramesChanged(displayRecordID);
            }
        });
    graph.persistenceAbandoned = paletteWindows.watcher->persistenceConfirmationAbandoned().connect(
        [editors = std::weak_ptr<editor::PalettesEditorWindowsController>(graph.editorWindows)] {
            if (const std::shared_ptr<editor::PalettesEditorWindowsController> editorWindows = editors.lock()) {
                editorWindows->clearPresentationWhenClosed();
            }
        });
    return graph;
}

} // namespace zelmar::app
