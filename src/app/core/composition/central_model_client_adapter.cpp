/*
 * Answers the central model by locking a weak target for the length of one call, so that the
 * target cannot go away halfway through, and falls back to a fixed answer when the lock fails.
 */
#include "app/core/composition/central_model_client_adapter.h"

#include "dock/preferences/controller/zelmar_vek_dock_settings_controller.h"
#include "editor/windows/palettes_editor_windows_controller.h"
#include "settings/minimized/zelmar_vek_minimized_windows_enable_coordinator.h"

namespace zelmar::app {

bool CentralModelClientAdapter::isPalettesEditorOpen(const Uuid& displayRecordID) const {
    const std::shared_ptr<editor::PalettesEditorWindowsController> editorWindows = editorWindows_.lock();
    return editorWindows && editorWindows->hasEditor(displayRecordID);
}

std::optional<MinimizedWindowAnimation> CentralModelClientAdapter::minimizedWindowAnimationForNewPalette() {
    // Never bound and bound but gone are different cases: the first gives no animation at all, the
    // second gives genie.
    if (!dockSettings_) {
        return std::nullopt;
    }
    const std::shared_ptr<ZelmarVekDockSettingsController> dockSettings = dockSettings_->lock();
    if (!dockSettings) {
        return MinimizedWindowAnimation::genie;
    }
    // Must come before the read below, which would otherwise return the default as it stood at an
    // earlier refresh.
    dockSettings->refreshDefaultAnimation();
    return dockSettings->defaultMinimizedWindowAnimation();
}

PaletteConfiguration
CentralModelClientAdapter::prepareMinimizedWindowsForNewPalette(PaletteConfiguration configuration) {
    if (const std::shared_ptr<settings::ZelmarVekMinimizedWindowsEnableCoordinator> coordinator =
            enableCoordinator_.lock()) {
        return coordinator->gateImportedConfiguration(std::move(configuration));
    }
    return configuration;
}

} // namespace zelmar::app
