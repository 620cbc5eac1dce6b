#pragma once

// PaletteDragTracking: the move drag of a whole palette for the palette window coordinator, which
// owns it and gives it the geometry publication and its own layout actions. It knows which instance is being dragged,
// so that layout passes leave that window where the drag put it.
//
// - While the drag runs the window hides its Done button, geometry updates other than the
//   minimization geometry are deferred, and the companion switcher hears of the window's
//   exclusion frame as it begins and ends.
// - A palette whose display is no longer attached is not dragged.
// - Ending the drag drops the layout notice its own stored edge and placement queued (the
//   refresh armed then covers them) and publishes the deferred geometry once.
// Main thread only.

#include <functional>
#include <optional>

#include "model/placement/palette_instance_id.h"
#include "platform/windows/input_event.h"

namespace zelmar {

class DisplayDirectory;
class PaletteGeometryPublication;
class PaletteWindowController;
class ZelmarModel;
struct PaletteWindowCoordinatorServices;

class PaletteDragTracking {
public:
    // What a drag works with; each lives as long as the coordinator.
    struct Parts {
        const PaletteWindowCoordinatorServices& services;
        ZelmarModel& model;
        DisplayDirectory& displayDirectory;
        PaletteGeometryPublication& publication;
        // Drops the layout notice queued for what the drag stored.
        std::function<void()> abandonQueuedLayout;
        // What the drag asks of the coordinator while it tracks the pointer: an animated layout
        // refresh, and raising the editors. Each does nothing once the coordinator is gone.
        std::function<void()> refreshLayout;
        std::function<void()> raiseEditors;
    };

    explicit PaletteDragTracking(Parts parts);

    PaletteDragTracking(const PaletteDragTracking&) = delete;
    PaletteDragTracking& operator=(const PaletteDragTracking&) = delete;

    // Returns once the button is released.
    void beginPaletteDrag(PaletteWindowController& window, const platform::InputEvent& mouseDown);
    void finishPaletteDrag(PaletteWindowController& window);
    const std::optional<PaletteInstanceID>& draggingInstanceID() const { return draggingInstanceID_; }

private:
    Parts parts_;
    std::optional<PaletteInstanceID> draggingInstanceID_;
};

} // namespace zelmar
