#pragma once

// PaletteDragSession: the drag of a whole palette in edit mode, along its edge or onto another edge
// of the same display. The window coordination starts it on the press, feeds it every event of its
// event-tracking loop (left mouse-dragged and left mouse-up) and, once it stops, stores `dragResult`
// in the palette's configuration (or raises the editors when there is none).
//
// For each drag event it picks the edge under the pointer, places the palette along it keeping the
// grabbed point under the pointer, snaps to the corners and the centre within one centimetre
// (unless Command is held), keeps clear of the other palettes on that edge, moves the palette window
// there at once, shows the anchor marker and sets the cursor: operation-not-allowed over another
// display, which the palette cannot reach.
//
// The session changes the model's edge, current anchor and bumped flag as it goes. Main thread only.

#include "palette/window/drag/anchor_marker_panel_controller.h"

#include "palette_model/palette_model.h"

#include "display/display_identity.h"
#include "layout/geometry/placement/edge_geometry.h"
#include "platform/input/pointer_input.h"
#include "platform/windows/input_event.h"
#include "platform/windows/own_window.h"

#include "foundation/geometry.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zelmar {

// What else lies on an edge a palette is dragged to: the other palettes (palettes that ignore
// conflicts take no part) and what occupies its two corners.
struct PaletteDragPlacementContext {
    std::vector<EdgeObstacle> obstacles;
    double minCornerInset = 0;
    double maxCornerInset = 0;
    std::vector<EdgeCornerExclusions::CornerClaim> minCornerObstacles;
    std::vector<EdgeCornerExclusions::CornerClaim> maxCornerObstacles;
};

class PaletteDragSession {
public:
    struct Inputs {
        DisplaySnapshot displaySnapshot;
        PaletteEdge startEdge = PaletteEdge::bottom;
        std::shared_ptr<PaletteModel> model;
        // The coordination solves the palettes' layout again after an edge change.
        std::function<void()> onEdgeChanged;
        Rect startPresentedFrame;
        double grabFraction = 0;
        // (edge, content length, grab length, desired offset).
        std::function<PaletteDragPlacementContext(PaletteEdge, double, double, double)> placementContext;
        // The window controller's `applyDragFrame`.
        std::function<void(const Rect&)> applyFrame;
        // The edit outline's anchor triangle: (edge, anchor, bumped, usable area, content rectangle;
        // both relative to the display's top left, y down) to its corners.
        std::function<std::vector<Point>(PaletteEdge, PaletteAnchor, bool, const Rect&, const Rect&)> anchorTriangle;
        // The dragged palette's window, whose level and collection behaviour the marker copies.
        const platform::OwnWindow* referenceWindow = nullptr;
        std::vector<Rect> otherDisplayFrames;
    };

    // The cursor current when the drag begins is set again whenever the pointer is back on the display.
    // Without `markers` no marker is shown.
    PaletteDragSession(Inputs inputs, std::unique_ptr<AnchorMarkerPanelController> markers,
                       platform::PointerInput& pointerInput);
    ~PaletteDragSession();
    PaletteDragSession(const PaletteDragSession&) = delete;
    PaletteDragSession& operator=(const PaletteDragSession&) = delete;

    // Where along the palette the press took hold, 0 at its start to 1 at its end.
    static double grabFraction(PaletteEdge edge, Point pressLocation, const DisplaySnapshot& display,
                               double resolvedOffset, double contentLength);

    // One event of the tracking loop; sets `stop` for none or a left mouse-up.
    void handleEvent(const std::optional<platform::InputEvent>& event, bool& stop);
    // After the loop: the marker goes and the starting cursor comes back.
    void finish();

    const std::optional<std::pair<PaletteEdge, PalettePlacement>>& dragResult() const { return dragResult_; }
    const AnchorMarkerPanelController& markers() const { return *markers_; }

private:
    struct Snap {
        double offset = 0;
        bool toCenter = false;
    };

    Snap snap(double desired, double lower, double upper, double spanLength, double length,
              const PaletteDragPlacementContext& context, bool commandHeld) const;
    void updateMarker(PaletteEdge edge, PaletteAnchor anchor, bool bumped, const Rect& windowFrame,
                      const Rect& contentRect);
    void updateCursor(Point pointer);

    Inputs inputs_;
    std::unique_ptr<AnchorMarkerPanelController> markers_;
    platform::PointerInput& pointerInput_;
    platform::Cursor startCursor_;
    std::optional<std::pair<PaletteEdge, PalettePlacement>> dragResult_;
    bool finished_ = false;
};

} // namespace zelmar
