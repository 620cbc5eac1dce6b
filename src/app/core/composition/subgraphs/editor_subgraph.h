#pragma once

// EditorSubgraph: the palettes editor's part of the composition: the controller of the editor
// windows over the central model, the display directory and the store (Qt windows when there is a
// window stack; showing them activates the application). The central model's requests of the
// editor (edit, toggle, raise, end editing) and the end of an icon sizing reach the windows; the
// windows ask their client (`client`) for their content and the palettes they keep clear of, and
// closing editors writes the store's pending changes. An editor stays clear of the palettes of its
// display when they move or grow; once the confirmation of new displays is abandoned, the next
// display change reopens no closed editors.

#include "app/core/app_component_inputs.h"
#include "app/core/composition/subgraphs/central_model_subgraph.h"
#include "app/core/composition/subgraphs/palette_window_subgraph.h"
#include "app/core/composition/subgraphs/store_subgraph.h"
#include "app/core/editor/palettes_editor_windows_adapter.h"
#include "editor/windows/palettes_editor_windows_controller.h"

#include "foundation/observation/signal.h"

#include <memory>

namespace zelmar::app {

struct EditorSubgraph {
    // What the windows ask; its content is bound to the controller once that is made.
    std::shared_ptr<PalettesEditorWindowsAdapter> client;
    std::shared_ptr<editor::PalettesEditorWindowsController> editorWindows;
    ScopedConnections connections;

    static EditorSubgraph compose(const CompositionRuntime& runtime, platform::qt::QtWindowStack* windows,
                                  const StoreSubgraph& store, const CentralModelSubgraph& central,
                                  const PaletteWindowSubgraph& paletteWindows);
};

} // namespace zelmar::app
