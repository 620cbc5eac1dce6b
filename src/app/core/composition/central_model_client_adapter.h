#pragma once

// CentralModelClientAdapter: the central model's asks, answered by the editor windows, the Dock's
// settings and the minimized-windows enable coordinator, all composed after the model. The central
// model's part of the composition holds it and the model holds it weakly; the composition binds
// each target once it is there, and until then the adapter answers as the absent client does. It
// holds its targets weakly: once the editor windows are gone no editor is open, once the Dock's
// settings are gone a new Dock palette takes the genie, and once the enable coordinator is gone a
// new palette keeps its minimized-window settings.
// Main thread only.

#include "central/central_model_client.h"

#include <memory>
#include <optional>

namespace zelmar {
class ZelmarVekDockSettingsController;
}
namespace zelmar::editor {
class PalettesEditorWindowsController;
}
namespace zelmar::settings {
class ZelmarVekMinimizedWindowsEnableCoordinator;
}

namespace zelmar::app {

class CentralModelClientAdapter final : public CentralModelClient {
public:
    void bindEditorWindows(std::weak_ptr<editor::PalettesEditorWindowsController> editorWindows) {
        editorWindows_ = std::move(editorWindows);
    }
    // Not in a test host, whose new palettes keep the settings they are made with.
    void bindNewPaletteSettings(std::weak_ptr<ZelmarVekDockSettingsController> dockSettings,
                                std::weak_ptr<settings::ZelmarVekMinimizedWindowsEnableCoordinator> enableCoordinator) {
        dockSettings_ = std::move(dockSettings);
        enableCoordinator_ = std::move(enableCoordinator);
    }

    bool isPalettesEditorOpen(const Uuid& displayRecordID) const override;
    std::optional<MinimizedWindowAnimation> minimizedWindowAnimationForNewPalette() override;
    PaletteConfiguration prepareMinimizedWindowsForNewPalette(PaletteConfiguration configuration) override;

private:
    std::weak_ptr<editor::PalettesEditorWindowsController> editorWindows_;
    // None until bound.
    std::optional<std::weak_ptr<ZelmarVekDockSettingsController>> dockSettings_;
    std::weak_ptr<settings::ZelmarVekMinimizedWindowsEnableCoordinator> enableCoordinator_;
};

} // namespace zelmar::app
