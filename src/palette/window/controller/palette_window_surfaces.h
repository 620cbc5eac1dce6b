#pragma once

// PaletteWindowSurfaces: where a palette window controller gets its windows. The program gives Qt
// panels that draw the palette (palette/window/views); tests and headless runs give windows that
// only stand in the window registry. Either way the controller drives them through OwnWindow, and
// the window registry, window-at-point and the event stream see the same windows.
//
// - A window is closed (ordered out and unregistered) when its owner drops it.
// - The palette window draws the palette's content inside the viewport that `framePresentation`
//   publishes; it is made borderless, non-activating, never constrained to a screen.
// Main thread only; outlives every controller it served.

#include "palette/window/frame/palette_window_frame_presentation.h"

#include "platform/windows/own_window.h"

#include <memory>

namespace zelmar {

class PaletteModel;

class PaletteWindowSurfaces {
public:
    virtual ~PaletteWindowSurfaces() = default;

    virtual std::unique_ptr<platform::OwnWindow>
    makePaletteWindow(const std::shared_ptr<PaletteModel>& model,
                      const std::shared_ptr<PaletteWindowFramePresentation>& framePresentation) = 0;
    // The near-invisible window that catches the pointer at the screen edge for a concealed palette.
    virtual std::unique_ptr<platform::OwnWindow> makeGhostWindow() = 0;
    // The invisible normal-level window over a revealed palette.
    virtual std::unique_ptr<platform::OwnWindow> makeSnapResistanceWindow() = 0;
};

} // namespace zelmar
