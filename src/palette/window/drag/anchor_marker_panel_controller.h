#pragma once

// AnchorMarkerPanelController: the small triangle that shows, during a whole-palette drag, the
// anchor the palette would get. It draws in a palette panel of its own that ignores the mouse and
// copies the dragged palette's level and collection behaviour, so it stands where the palette does.
//
// - `update` shows, moves or hides the marker for one anchor triangle; a triangle without points
//   hides it.
// - The marker's window is made on first use and closed by `close` (or with the controller).
// Main thread only.

#include "palette/window/controller/palette_window_surfaces.h"
#include "palette/window/drag/anchor_marker_panel_geometry.h"
#include "palette/window/panel/palette_panel.h"

#include "foundation/async/executors/executor.h"
#include "foundation/geometry.h"

#include <memory>
#include <vector>

namespace zelmar {

class AnchorMarkerPanelController {
public:
    AnchorMarkerPanelController(Executor& mainExecutor, PaletteWindowSurfaces& surfaces)
        : mainExecutor_(mainExecutor), surfaces_(surfaces) {}
    ~AnchorMarkerPanelController() { close(); }
    AnchorMarkerPanelController(const AnchorMarkerPanelController&) = delete;
    AnchorMarkerPanelController& operator=(const AnchorMarkerPanelController&) = delete;

    void update(const std::vector<Point>& triangle, const platform::OwnWindow& referenceWindow,
                const Rect& displayFrame);
    void orderOut();
    void close();

    // The marker's window; null before the first shown triangle and after `close`.
    const platform::OwnWindow* window() const { return panel_ ? &panel_->window() : nullptr; }
    const std::shared_ptr<AnchorMarkerCanvas>& canvas() const { return canvas_; }

private:
    Executor& mainExecutor_;
    PaletteWindowSurfaces& surfaces_;
    std::shared_ptr<AnchorMarkerCanvas> canvas_ = std::make_shared<AnchorMarkerCanvas>();
    std::shared_ptr<PalettePanel> panel_;
};

} // namespace zelmar
