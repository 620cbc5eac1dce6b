#pragma once

// PalettePanelDrawingSpace: where the bouncing copies of a palette window's launching icons draw:
// the window's panel, found through the window's frame presentation at every call. The extents the
// anchors register become the panel's animation drawing outsets, so a bounce enlarges the area the
// panel draws in and the copy is not clipped. A window without a panel (or whose panel has gone)
// takes nothing, and its presented frame is empty. Main thread only; it holds the presentation
// weakly.

#include "palette/root_view/launch/palette_launch_animation_anchor.h"
#include "palette/window/frame/palette_window_frame_presentation.h"

#include <memory>

namespace zelmar {

class PalettePanelDrawingSpace final : public PaletteLaunchAnimationDrawingSpace {
public:
    explicit PalettePanelDrawingSpace(std::weak_ptr<PaletteWindowFramePresentation> presentation)
        : presentation_(std::move(presentation)) {}

    Rect presentedFrame() const override;
    void setAnimationDrawingExtent(const Uuid& owner, double extent) override;
    void removeAnimationDrawingOwner(const Uuid& owner) override;

private:
    std::shared_ptr<PalettePanel> panel() const;

    std::weak_ptr<PaletteWindowFramePresentation> presentation_;
};

} // namespace zelmar
