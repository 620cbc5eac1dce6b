#pragma once

// PalettesEditorWindowsAdapter: the editor windows' asks, answered by the palette windows and the
// program's controller. The editor's part of the composition holds it and the windows hold it
// weakly. The palette windows are composed before the editor, so their frames are answered from
// the start; a window's content is bound to the controller, which is made after its components:
// until `bindController`, and once the controller is gone, windows stay empty. Once the palette
// window coordinator is gone, windows keep clear of nothing.
// Main thread only.

#include "editor/windows/palettes_editor_windows_client.h"

#include <memory>

namespace zelmar {
class PaletteWindowCoordinator;
}

namespace zelmar::app {

class AppController;

class PalettesEditorWindowsAdapter final : public editor::PalettesEditorWindowsClient {
public:
    explicit PalettesEditorWindowsAdapter(std::weak_ptr<PaletteWindowCoordinator> paletteWindows)
        : paletteWindows_(std::move(paletteWindows)) {}
    void bindController(std::weak_ptr<AppController> controller) { controller_ = std::move(controller); }

    std::unique_ptr<QWidget> makeEditorView(const editor::PalettesEditorViewRequest& request) override;
    std::vector<Rect> paletteExclusionFrames(const Uuid& displayRecordID) const override;

private:
    std::weak_ptr<PaletteWindowCoordinator> paletteWindows_;
    std::weak_ptr<AppController> controller_;
};

} // namespace zelmar::app
