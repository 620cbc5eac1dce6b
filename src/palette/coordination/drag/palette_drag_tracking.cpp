#include "palette/coordination/drag/palette_drag_tracking.h"

#include <utility>
#include <vector>

#include "palette/coordination/coordinator/notify.h"
#include "palette/coordination/coordinator/palette_window_coordinator.h"
#include "palette/coordination/drag/palette_move_drag.h"
#include "palette/coordination/layout/layout_change_flags.h"

namespace zelmar {

PaletteDragTracking::PaletteDragTracking(PaletteWindowCoordinator& coordinator) : coordinator_(coordinator) {}

void PaletteDragTracking::beginPaletteDrag(PaletteWindowController& window, const platform::InputEvent& mouseDown) {
    const std::shared_ptr<PaletteModel> palette = window.model();
    const std::optional<DisplayDirectory::AttachedDisplay> display =
        coordinator_.displayDirectory_.attachedDisplay(palette->displayRecordID());
    if (!display) {
        return;
    }
    std::vector<DisplaySnapshot> otherDisplays;
    for (const DisplayDirectory::AttachedDisplay& attached : coordinator_.displayDirectory_.attachedDisplays()) {
        if (attached.id() != display->id()) {
            otherDisplays.push_back(attached.snapshot);
        }
    }
    draggingInstanceID_ = instanceOf(*palette);
    window.setIsDraggingPalette(true);
    coordinator_.publication_.updateGate().beginDeferring();
    window.setDoneButtonTemporarilyHidden(true);
    window.refreshPointerPresence();
    notify(window.onParavelExclusionFrameChanged);

    PaletteMoveDrag::Services services;
    services.model = &coordinator_.model_;
    services.store = coordinator_.services_.store;
    services.eventLoop = coordinator_.services_.eventLoop;
    services.pointerInput = coordinator_.services_.pointerInput;
    services.mainExecutor = coordinator_.services_.mainExecutor;
    services.surfaces = coordinator_.services_.surfaces;
    services.anchorTriangle = coordinator_.services_.anchorMarkerTriangle;
    services.refreshLayout = [weak = coordinator_.weak_from_this()] {
        if (const auto self = weak.lock()) {
            self->refreshLayout(true);
        }
    };
    services.raiseEditors = [weak = coordinator_.weak_from_this()] {
        if (const auto self = weak.lock()) {
            notify(self->requests.raiseEditors);
        }
    };
    PaletteMoveDrag drag(std::move(services), window, *display, otherDisplays, mouseDown.location);
    drag.save(drag.track());
    finishPaletteDrag(window);
}

void PaletteDragTracking::finishPaletteDrag(PaletteWindowController& window) {
    draggingInstanceID_.reset();
    // The edge and placement the drag stored already fired the observation; the tracked refresh
    // armed here covers them, so the notice queued for them is dropped.
    coordinator_.observedLayout_->abandon();
    window.setIsDraggingPalette(false);
    window.setDoneButtonTemporarilyHidden(false);
    window.refreshPointerPresence();
    notify(window.onParavelExclusionFrameChanged);
    if (coordinator_.publication_.updateGate().endDeferring()) {
        coordinator_.publishPaletteGeometry();
    }
}

} // namespace zelmar
