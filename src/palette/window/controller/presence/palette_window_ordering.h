#pragma once

// PaletteWindowOrdering: a palette window's level, when it comes forward, and the window kept under
// it. The level follows
// the palette's layer, edit mode and the Dock's mask frames (a palette over the Dock stands at the
// Dock's level); the snap-resistance window, an invisible normal-level window over the revealed
// palette, keeps other applications' windows from snapping under a palette at the Dock's levels.
//
// - A level change invalidates the hover sample (the window order it judged by changed).
// - An auto-raising palette comes forward as the pointer enters it, a normal one when pressed; a
//   presented palette only.
// - The snap-resistance window is made on first need, follows the palette's frame (the slide's
//   target while one runs) and collection behaviour, and is only ordered out when not needed;
//   `close` drops it.
// Main thread only.

#include "palette/window/controller/geometry/palette_window_geometry_services.h"
#include "palette/window/controller/palette_window_surfaces.h"
#include "palette/window/controller/status/palette_window_status.h"

#include "palette/window/panel/palette_panel.h"
#include "palette_model/palette_model.h"

#include "platform/windows/own_window.h"

#include "foundation/geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zelmar {

class PaletteWindowOrdering {
public:
    struct Environment {
        // The window order the pointer's judgement read changed.
        std::function<void()> invalidateHoverSample;
        // A previous path's judgement of the pointer is not reused for the next event.
        std::function<void()> forgetPointerEvents;
        // The user ordered the panel: magnification has no ordering to put back.
        std::function<void()> forgetMagnifierOrdering;
    };

    PaletteWindowOrdering(std::shared_ptr<PaletteModel> model, PalettePanel& panel, const PaletteWindowStatus& status,
                          const PaletteWindowGeometryServices& geometry, PaletteWindowSurfaces& surfaces,
                          std::int32_t dockWindowLevel, Environment environment);
    PaletteWindowOrdering(const PaletteWindowOrdering&) = delete;
    PaletteWindowOrdering& operator=(const PaletteWindowOrdering&) = delete;

    void setDockMaskFrames(std::vector<Rect> frames);
    const std::vector<Rect>& dockMaskFrames() const { return dockMaskFrames_; }
    void updateWindowLevel();
    void updateSnapResistanceWindow();
    void orderOutSnapResistanceWindow();
    // An auto-raising palette comes forward when the pointer enters its interactive content
    // (screen space).
    void raiseOnPointerEntry(Point point);
    // A palette of the normal layer comes forward when pressed.
    void raiseOnPress();
    void close();

    const platform::OwnWindow* snapResistanceWindow() const { return snapResistanceWindow_.get(); }

private:
    std::shared_ptr<PaletteModel> model_;
    PalettePanel& panel_;
    const PaletteWindowStatus& status_;
    const PaletteWindowGeometryServices& geometry_;
    PaletteWindowSurfaces& surfaces_;
    std::int32_t dockWindowLevel_;
    Environment environment_;
    std::vector<Rect> dockMaskFrames_;
    std::unique_ptr<platform::OwnWindow> snapResistanceWindow_;
};

} // namespace zelmar
