#pragma once

// PaletteWindowSurfaces: where a palette window controller gets its windows. The program gives Qt
// panels that draw the palette (palette/window/views); tests and headless runs give windows that
// only stand in the window registry. Either way the controller drives them through OwnWindow, and
// the window registry, window-at-point and the event stream see the same windows.
//
// - A window is closed (ordered out and unregistered) when its owner drops it.
// - The palette window draws the palette's content inside the viewport that `framePresentation`
//   publishes; it is made borderless, non-activating, never constrained to a screen. Content that
//   shows the palette's item views asks for each item transition through `requestItemTransition`
//   once the arriving icons are ready; surfaces without item views (`showsItemViews` false) never do.
// Main thread only; outlives every controller it served.

#include "palette/window/frame/palette_window_frame_presentation.h"
#include "palette/window/tooltip/tooltip_bubble.h"

#include "platform/system/text_measurement.h"
#include "platform/windows/own_window.h"

#include "foundation/geometry.h"
#include "foundation/observation/observed.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmar {

class PaletteModel;

// What an anchor marker's window draws: a filled triangle with `points` (top left, y down) in a
// canvas of `size`. Observed, so the drawing follows each change.
class AnchorMarkerCanvas {
public:
    struct Shape {
        std::vector<Point> points;
        Size size;

        bool operator==(const Shape&) const = default;
    };

    const Shape& shape() const { return shape_.get(); }
    void setShape(Shape shape) { shape_.set(std::move(shape)); }

private:
    Observed<Shape> shape_;
};

// Asks the owner to start the item transition of a generation.
using ItemTransitionRequest = std::function<void(std::uint64_t generation)>;

class PaletteWindowSurfaces {
public:
    virtual ~PaletteWindowSurfaces() = default;

    virtual std::unique_ptr<platform::OwnWindow>
    makePaletteWindow(const std::shared_ptr<PaletteModel>& model,
                      const std::shared_ptr<PaletteWindowFramePresentation>& framePresentation,
                      ItemTransitionRequest requestItemTransition) = 0;
    // Whether palette windows show item views, which ask for their item transitions themselves.
    virtual bool showsItemViews() const = 0;
    // The near-invisible window that catches the pointer at the screen edge for a concealed palette.
    virtual std::unique_ptr<platform::OwnWindow> makeGhostWindow() = 0;
    // The invisible normal-level window over a revealed palette.
    virtual std::unique_ptr<platform::OwnWindow> makeSnapResistanceWindow() = 0;
    // The window of a whole-palette drag's anchor marker, drawing `canvas`.
    virtual std::unique_ptr<platform::OwnWindow> makeAnchorMarkerWindow(std::shared_ptr<AnchorMarkerCanvas> canvas) = 0;
    // The panel of a palette's tooltip, drawing the bubble `hosting` holds.
    virtual std::unique_ptr<platform::OwnWindow> makeTooltipWindow(std::shared_ptr<TooltipBubbleHosting> hosting) = 0;
    // The text measurement the tooltip bubbles are laid out and measured with.
    virtual const platform::TextMeasurement& textMeasurement() const = 0;
};

} // namespace zelmar
