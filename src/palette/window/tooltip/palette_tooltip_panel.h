#pragma once

// PaletteTooltipPanel: the tooltip bubble of one palette: a panel beside an item (or the palette's
// background, for the icon-size tooltip) on the side facing away from the screen edge, centred on
// its anchor and kept on the display. It ignores the mouse and copies the palette panel's level and
// collection behaviour, so it stands with the palette.
//
// - `show` shows or moves the bubble for a content; `reposition` only moves one that is visible.
// - Its window is made on first use and closed by `close` (or with it).
// Main thread only.

#include "palette/window/controller/palette_window_surfaces.h"

#include "model/placement/palette_enumerations.h"
#include "platform/windows/own_window.h"

#include "foundation/geometry.h"

#include <memory>
#include <optional>
#include <string>

namespace zelmar {

class PaletteTooltipPanel {
public:
    // Between the anchor and the bubble, and between the bubble and the display's sides.
    static constexpr double kGap = 6;

    explicit PaletteTooltipPanel(PaletteWindowSurfaces& surfaces) : surfaces_(surfaces) {}
    ~PaletteTooltipPanel() { close(); }
    PaletteTooltipPanel(const PaletteTooltipPanel&) = delete;
    PaletteTooltipPanel& operator=(const PaletteTooltipPanel&) = delete;

    // Where a bubble of `size` stands beside `anchor` for a palette on `edge` (screen space).
    static Rect placement(Size size, PaletteEdge edge, const Rect& anchor, const Rect& displayFrame);

    void show(const std::string& title, const std::optional<std::string>& subtitle, PaletteEdge edge,
              const platform::OwnWindow& parent, const Rect& anchor, const Rect& displayFrame);
    void reposition(PaletteEdge edge, const Rect& anchor, const Rect& displayFrame);
    void orderOut();
    void close();

    bool isVisible() const { return window_ && window_->isVisible(); }
    const platform::OwnWindow* window() const { return window_.get(); }
    const TooltipCanvas& canvas() const { return *canvas_; }

private:
    PaletteWindowSurfaces& surfaces_;
    std::shared_ptr<TooltipCanvas> canvas_ = std::make_shared<TooltipCanvas>();
    std::unique_ptr<platform::OwnWindow> window_;
};

} // namespace zelmar
