/*
 * Builds each kind of palette window the same way: a content widget is made and set up, then
 * handed to a Panel on the shared stack. The kinds differ in their content and in whether they
 * take the mouse. Ownership of the widget passes to the panel, so setup that goes through the
 * local pointer has to come before that move.
 */
#include "palette/window/views/qt_palette_window_surfaces.h"

#include "palette/window/controller/registered_window_surfaces.h"
#include "palette/window/views/anchor_marker_widget.h"
#include "palette/window/views/palette_hosting_widget.h"
#include "palette/window/views/tooltip_bubble_view.h"

#include "palette_model/palette_model.h"
#include "platform/qt/input/qt_input_bridge.h"
#include "platform/qt/windows/panel.h"
#include "platform/qt/windows/transparent_window_widget.h"

namespace zelmar::views {

std::unique_ptr<platform::OwnWindow>
QtPaletteWindowSurfaces::makePaletteWindow(const std::shared_ptr<PaletteModel>& model,
                                           const std::shared_ptr<PaletteWindowFramePresentation>& framePresentation,
                                           ItemTransitionRequest requestItemTransition) {
    auto content = std::make_unique<PaletteHostingWidget>(framePresentation, mainExecutor_);
    content->setWindowTitle(QString::fromStdString(model->configuration().name));
    // Without a factory the hosting widget keeps its placeholder, and `requestItemTransition` is
    // dropped unused.
    if (makeContent_) {
        content->setContent(makeContent_(model, framePresentation, std::move(requestItemTransition)));
    }
    // The palette follows the pointer through its tracking area and monitors; its widgets need
    // Qt's moves only while a button is held.
    platform::qt::leaveButtonlessMovesToBridge(*content);
    return std::make_unique<platform::qt::Panel>(stack_, std::move(content));
}

std::unique_ptr<platform::OwnWindow>
QtPaletteWindowSurfaces::makeAnchorMarkerWindow(std::shared_ptr<AnchorMarkerCanvas> canvas) {
    auto content = std::make_unique<AnchorMarkerWidget>(std::move(canvas), mainExecutor_);
    return std::make_unique<platform::qt::Panel>(stack_, std::move(content));
}

std::unique_ptr<platform::OwnWindow>
QtPaletteWindowSurfaces::makeTooltipWindow(std::shared_ptr<TooltipBubbleHosting> hosting) {
    // The view keeps a reference to `measurement_`, not a copy, so this object has to outlive the
    // tooltip windows it makes.
    auto content = std::make_unique<TooltipBubbleView>(std::move(hosting), measurement_, mainExecutor_);
    return std::make_unique<platform::qt::Panel>(stack_, std::move(content));
}

// Serves both the ghost and the snap-resistance window; a change here affects the two.
std::unique_ptr<platform::OwnWindow> QtPaletteWindowSurfaces::makeInvisibleWindow() {
    auto panel =
        std::make_unique<platform::qt::Panel>(stack_, std::make_unique<platform::qt::TransparentWindowWidget>());
    panel->setAlphaValue(RegisteredWindowSurfaces::kInvisibleAlpha);
    // Low alpha concerns only how the panel looks; this is what lets clicks reach the windows
    // beneath it.
    panel->setIgnoresMouseEvents(true);
    return panel;
}

} // namespace zelmar::views
