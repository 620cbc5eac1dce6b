/*
 * Forwards each call to the panel if it can be reached at that moment, and otherwise does nothing
 * or returns an empty frame.
 */
#include "palette/root_view/palette_panel_drawing_space.h"

#include "palette/window/panel/palette_panel.h"

namespace zelmar {

std::shared_ptr<PalettePanel> PalettePanelDrawingSpace::panel() const {
    // Both links are weak and either may have expired. The returned shared pointer keeps the panel
    // alive until the caller's call on it is done.
    const std::shared_ptr<PaletteWindowFramePresentation> presentation = presentation_.lock();
    return presentation ? presentation->panel.lock() : nullptr;
}

Rect PalettePanelDrawingSpace::presentedFrame() const {
    const std::shared_ptr<PalettePanel> panel = this->panel();
    return panel ? panel->presentedFrame() : Rect();
}

void PalettePanelDrawingSpace::setAnimationDrawingExtent(const Uuid& owner, double extent) {
    if (const std::shared_ptr<PalettePanel> panel = this->panel()) {
        panel->setAnimationDrawingOutset(extent, owner);
    }
}

void PalettePanelDrawingSpace::removeAnimationDrawingOwner(const Uuid& owner) {
    if (const std::shared_ptr<PalettePanel> panel = this->panel()) {
        panel->removeAnimationDrawingOutset(owner);
    }
}

} // namespace zelmar
