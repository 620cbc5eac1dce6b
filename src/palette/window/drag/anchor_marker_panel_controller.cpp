/*
 * Keeps one lazily made panel in step with the triangle it is given: the geometry step yields a
 * frame and local corners, the canvas takes the corners and the window takes the frame. Hiding
 * keeps the panel for the next update; closing drops it, so a later update builds a new one around
 * the same canvas.
 */
#include "palette/window/drag/anchor_marker_panel_controller.h"

namespace zelmar {

void AnchorMarkerPanelController::update(const std::vector<Point>& triangle, const platform::OwnWindow& referenceWindow,
                                         const Rect& displayFrame) {
    const auto geometry = AnchorMarkerPanelGeometry::make(triangle, displayFrame);
    if (!geometry) {
        orderOut();
        return;
    }
    if (!panel_) {
        panel_ = PalettePanel::create(
            mainExecutor_,
            [this](const std::shared_ptr<PaletteWindowFramePresentation>&) {
                return surfaces_.makeAnchorMarkerWindow(canvas_);
            },
            {}, nullptr);
        panel_->window().setIgnoresMouseEvents(true);
    }
    canvas_->setShape(AnchorMarkerCanvas::Shape{geometry->points, geometry->frame.size});
    platform::OwnWindow& window = panel_->window();
    window.setLevel(referenceWindow.level());
    window.setCollectionBehavior(referenceWindow.collectionBehavior());
    window.setFrame(geometry->frame);
    window.orderFront();
}

void AnchorMarkerPanelController::orderOut() {
    if (panel_) {
        panel_->window().orderOut();
    }
}

void AnchorMarkerPanelController::close() {
    // A repeated call finds no panel and returns, so the destructor may follow an explicit close.
    if (!panel_) {
        return;
    }
    panel_->window().orderOut();
    panel_->close();
    panel_.reset();
}

} // namespace zelmar
