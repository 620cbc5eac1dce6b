#pragma once

// PalettesEditorWindowsAdapter: the editor windows' asks, answered by the palette windows and the
// program's controller. The editor's part of the composition holds it and the windows hold it
// weakly. The palette windows are composed before the editor, so their frames are answered from
// the start; a window's content is made over what the controller hands out, which is made after its
// components: until `bindViewSources`, and once the controller is gone, windows stay empty. Once the palette
// window coordinator is gone, windows keep clear of nothing.
// Main thread only.

#include "app/core/application_lists/application_lists.h"
#include "app/core/composition/settings_rows_composition.h"
#include "editor/windows/palettes_editor_windows_client.h"

#include <memory>

namespace zelmar {
class PaletteWindowCoordinator;
}

namespace zelmar::app {

struct AppQueues;
struct CentralModelSubgraph;
struct EditorSubgraph;
struct ItemServiceSubgraph;

// What an editor window's content reads. The application controller owns it.
struct PalettesEditorViewSources {
    const platform::Host& host;
    MainExecutor& mainExecutor;
    Clock& clock;
    const std::shared_ptr<AppQueues>& queues;
    const StoreSubgraph& store;
    const ItemServiceSubgraph& items;
    const CentralModelSubgraph& central;
    const EditorSubgraph& editor;
    const PaletteWindowSubgraph& paletteWindows;
    ApplicationListSources applicationLists;
    std::weak_ptr<const SettingsRowSources> settingsRows;
};

class PalettesEditorWindowsAdapter final : public editor::PalettesEditorWindowsClient {
public:
    explicit PalettesEditorWindowsAdapter(std::weak_ptr<PaletteWindowCoordinator> paletteWindows)
        : paletteWindows_(std::move(paletteWindows)) {}
    void bindViewSources(std::weak_ptr<const PalettesEditorViewSources> sources) { sources_ = std::move(sources); }

    std::unique_ptr<QWidget> makeEditorView(const editor::PalettesEditorViewRequest& request) override;
    std::vector<Rect> paletteExclusionFrames(const Uuid& displayRecordID) const override;

private:
    std::weak_ptr<PaletteWindowCoordinator> paletteWindows_;
    std::weak_ptr<const PalettesEditorViewSources> sources_;
};

} // namespace zelmar::app
