#pragma once

// The move drag of a whole palette by its edit ring: the coordination's side of a
// PaletteDragSession. It gives the session what the coordination knows (the other palettes on
// each edge of the display and the corners the top and bottom palettes occupy, the layout refresh
// after an edge change, the anchor marker's window and triangle), runs the session's tracking loop
// on the palette's panel and, on release, stores the new edge and placement for the display's
// resolution so every model of the palette takes the new configuration; a press released without
// a drag event raises the palette editors instead.
//
// The drag does not move the window through the layout: while it runs the coordinator leaves the
// dragged window where the drag put it, and geometry publication waits for the end. Main thread.

#include "palette/window/controller/palette_window_controller.h"
#include "palette/window/drag/palette_drag_session.h"

#include "central/zelmar_model.h"
#include "display/display_directory.h"
#include "layout/geometry/placement/edge_geometry.h"
#include "platform/input/event_loop.h"
#include "platform/input/pointer_input.h"
#include "store/zelmar_store.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zelmar {

// What occupies an edge for the dragged palette: the other palettes on it and its corner claims.
struct DragCandidatePlacement {
    std::vector<EdgeObstacle> obstacles;
    EdgeCornerExclusions exclusions;

    PaletteDragPlacementContext placementContext() const;
};

DragCandidatePlacement dragCandidatePlacement(PaletteEdge edge, const PaletteModel& palette,
                                              const std::vector<std::shared_ptr<PaletteModel>>& others,
                                              const DisplaySnapshot& screen);

class PaletteMoveDrag {
public:
    using AnchorTriangle =
        std::function<std::vector<Point>(PaletteEdge, PaletteAnchor, bool, const Rect&, const Rect&)>;
    using Result = std::optional<std::pair<PaletteEdge, PalettePlacement>>;

    struct Services {
        ZelmarModel* model = nullptr;
        ZelmarStore* store = nullptr;
        platform::EventLoop* eventLoop = nullptr;
        platform::PointerInput* pointerInput = nullptr;
        // The anchor marker's window and the edit outline's triangle; no marker without either.
        Executor* mainExecutor = nullptr;
        PaletteWindowSurfaces* surfaces = nullptr;
        AnchorTriangle anchorTriangle;
        // Runs the coordinator's layout refresh, animated.
        std::function<void()> refreshLayout;
        std::function<void()> raiseEditors;
    };

    // `pointer` is where the press took hold of the palette.
    PaletteMoveDrag(Services services, PaletteWindowController& window, DisplayDirectory::AttachedDisplay display,
                    const std::vector<DisplaySnapshot>& otherDisplays, Point pointer);
    // The session's operations hold this object.
    PaletteMoveDrag(const PaletteMoveDrag&) = delete;
    PaletteMoveDrag& operator=(const PaletteMoveDrag&) = delete;

    // Runs the tracking loop until the button is released; the session's last edge and placement.
    Result track();
    // Stores the result, or raises the editors when the palette was not dragged.
    void save(const Result& result);

    PaletteDragSession& session() { return *session_; }

private:
    PaletteDragPlacementContext placementContext(PaletteEdge edge) const;

    Services services_;
    PaletteWindowController& window_;
    DisplayDirectory::AttachedDisplay display_;
    std::unique_ptr<PaletteDragSession> session_;
};

} // namespace zelmar
