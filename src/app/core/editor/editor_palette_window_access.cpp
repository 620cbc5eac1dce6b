/*
 * Forwards the editor's requests to the palette window coordinator. Each call locks the weak
 * pointer into a local strong one, which keeps the coordinator alive until the forwarded call has
 * returned.
 */
#include "app/core/editor/editor_palette_window_access.h"

#include "palette/coordination/coordinator/palette_window_coordinator.h"

namespace zelmar::app {

void EditorPaletteWindowAccess::setIconSizeSliderActive(const PaletteInstanceID& instance, bool isActive) {
    if (const std::shared_ptr<PaletteWindowCoordinator> coordinator = coordinator_.lock()) {
        coordinator->setIconSizeSliderActive(instance, isActive);
    }
}

void EditorPaletteWindowAccess::persistResolvedPlacement(const PaletteModel& palette) {
    if (const std::shared_ptr<PaletteWindowCoordinator> coordinator = coordinator_.lock()) {
        coordinator->persistResolvedPlacement(palette);
    }
}

} // namespace zelmar::app
