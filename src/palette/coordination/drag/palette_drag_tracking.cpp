/*
 * Runs the move drag of a whole palette from mouse down to stored result in a single call. The
 * start marks the instance and its window as dragged and makes the publication gate defer, then a
 * PaletteMoveDrag built for this one drag tracks the pointer and saves. The finish undoes each of
 * those marks, so the two halves must stay in step.
 */
#include "palette/coordination/drag/palette_drag_tracking.h"

#include <utility>
#include <vector>

#include "palette/coordination/coordinator/palette_window_coordinator.h"
#include "palette/coordination/drag/palette_move_drag.h"
#include "palette/coordination/layout/layout_change_flags.h"
#include "palette/coordination/publication/palette_geometry_publication.h"

namespace zelmar {

PaletteDragTracking::PaletteDragTracking(Parts parts) : parts_(std::move(parts)) {}

void PaletteDragTracking::beginPaletteDrag(PaletteWindowController& window, const platform::InputEvent& mouseDown) {
    const std::shared_ptr<PaletteModel> palette = window.model();
    const std::optional<DisplayDirectory::AttachedDisplay> display =
        parts_.displayDirectory.attachedDisplay(palette->displayRecordID());
    // Checked before any state changes, so a palette whose display is detached needs no finish.
    if (!display) {
        return;
    }
    // The palette's own display is passed to the drag separately, so it is left out here.
    std::vector<DisplaySnapshot> otherDisplays;
    for (const DisplayDirectory::AttachedDisplay& attached : parts_.displayDirectory.attachedDisplays()) {
        if (attached.id() != display->id()) {
            otherDisplays.push_back(attached.snapshot);
        }
    }
    draggingInstanceID_ = instanceOf(*palette);
    window.setIsDraggingPalette(true);
    parts_.publication.updateGate().beginDeferring();
    window.setDoneButtonTemporarilyHidden(true);

    PaletteMoveDrag::Services services;
    services.model = &parts_.model;
    services.store = parts_.services.store;
    services.eventLoop = parts_.services.eventLoop;
    services.pointerInput = parts_.services.pointerInput;
    services.mainExecutor = parts_.services.mainExecutor;
    services.surfaces = parts_.services.surfaces;
    services.anchorTriangle = parts_.services.anchorMarkerTriangle;
    services.refreshLayout = parts_.refreshLayout;
    services.raiseEditors = parts_.raiseEditors;
    PaletteMoveDrag drag(std::move(services), window, *display, otherDisplays, mouseDown.location);
    // Tracking completes before saving, and both run while the window is still marked as dragged
    // and publication is deferred.
    drag.save(drag.track());
    finishPaletteDrag(window);
}

void PaletteDragTracking::finishPaletteDrag(PaletteWindowController& window) {
    // Cleared before the queued layout is dropped, so whatever reads the id from then on finds no
    // drag.
    draggingInstanceID_.reset();
    // The edge and placement the drag stored already fired the observation; the tracked refresh
    // armed here covers them, so the notice queued for them is dropped.
    parts_.abandonQueuedLayout();
    window.setIsDraggingPalette(false);
    window.setDoneButtonTemporarilyHidden(false);
    // Ends the deferral in either case; the geometry is published here, once, only when the gate
    // answers true.
    if (parts_.publication.updateGate().endDeferring()) {
        parts_.publication.publishPaletteGeometry();
    }
}

} // namespace zelmar
