#pragma once

// TooltipPanelController: the tooltip bubble of one palette window, in a click-through panel of
// its own beside the hovered item. The palette window controller decides what shows; this owns
// the panel and its bubble, measures each content once, places the bubble inside the bounds and
// keeps the panel's appearance, level and collection behaviour those of the palette window.
//
// - `show` makes the panel on first use, then measures (cached per content, arrow edge, appearance
//   and scale), places, and orders the panel front even while the application is inactive. The
//   bubble is handed to the view only when its content or arrow offset changed, and the frame set
//   only when it moved, so repeated shows of one item cost nothing.
// - `reposition` moves a visible bubble whose arrow suits the palette's edge to its item's new
//   place; size, content and arrow stay.
// - `hide` closes the panel and forgets everything, measurements included; the next show starts
//   afresh. Destroying the controller hides.
// Its work is bracketed by the "Tooltip presentation" and "Tooltip measurement" signposts on
// "windows". Main thread only; the surfaces outlive it.

#include "palette/window/controller/palette_window_surfaces.h"
#include "palette/window/tooltip/tooltip_bubble.h"
#include "palette/window/tooltip/tooltip_measurement_cache.h"
#include "palette/window/tooltip/tooltip_placement.h"

#include "model/placement/palette_enumerations.h"
#include "platform/windows/own_window.h"

#include "foundation/color/color.h"
#include "foundation/geometry.h"

#include <memory>
#include <optional>
#include <string>

namespace zelmar {

class TooltipPanelController {
public:
    // The palette window a bubble stands beside, with what the bubble takes from it.
    struct PaletteWindow {
        const platform::OwnWindow& window;
        Appearance effectiveAppearance = Appearance::aqua;
        double backingScaleFactor = 1;
    };

    explicit TooltipPanelController(PaletteWindowSurfaces& surfaces) : surfaces_(surfaces) {}
    ~TooltipPanelController() { hide(); }
    TooltipPanelController(const TooltipPanelController&) = delete;
    TooltipPanelController& operator=(const TooltipPanelController&) = delete;

    // `item` and `bounds` in screen space; the bounds are the frame of the palette's screen.
    void show(const std::string& title, const std::optional<std::string>& subtitle, PaletteEdge edge,
              const PaletteWindow& window, const Rect& item, const Rect& bounds);
    void reposition(PaletteEdge edge, const Rect& item, const Rect& bounds);
    void hide();

    const platform::OwnWindow* panel() const { return panel_.get(); }
    bool isVisible() const { return panel_ && panel_->isVisible(); }
    const TooltipBubbleHosting* hosting() const { return hosting_.get(); }
    const TooltipMeasurementCache& measurements() const { return measurements_; }
    const std::optional<TooltipMeasurementKey>& displayedMeasurementKey() const { return displayedMeasurementKey_; }
    const std::optional<Size>& displayedBubbleSize() const { return displayedBubbleSize_; }
    const std::optional<double>& displayedArrowOffset() const { return displayedArrowOffset_; }

private:
    void ensurePanel();
    Size measureBubble(const TooltipMeasurementKey& key) const;

    PaletteWindowSurfaces& surfaces_;
    std::unique_ptr<platform::OwnWindow> panel_;
    std::shared_ptr<TooltipBubbleHosting> hosting_;
    TooltipMeasurementCache measurements_;
    std::optional<TooltipMeasurementKey> displayedMeasurementKey_;
    std::optional<Size> displayedBubbleSize_;
    std::optional<double> displayedArrowOffset_;
};

} // namespace zelmar
