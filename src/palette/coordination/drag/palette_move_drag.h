#pragma once

// The move drag of a whole palette by its edit ring: a modal tracking loop on the palette's panel
// that keeps the spot where the palette was grabbed under the pointer, moves it along its edge and
// onto another edge of its display (never onto another display), clear of the other palettes and
// the corners the top and bottom palettes occupy. On release the new edge and placement are stored
// for the display's resolution and every model of the palette takes the new configuration; a press
// released without a drag event raises the palette editors instead.
//
// The drag does not move the window through the layout: while it runs the coordinator leaves the
// dragged window where the drag put it, and geometry publication waits for the end. Main thread.

#include "palette/coordination/layout/edge_layout_solve.h"

#include "palette/window/controller/palette_window_controller.h"

#include "central/zelmar_model.h"
#include "display/display_directory.h"
#include "layout/geometry/placement/edge_geometry.h"
#include "platform/input/event_loop.h"
#include "platform/input/pointer_input.h"
#include "store/zelmar_store.h"

#include <functional>
#include <optional>
#include <vector>

namespace zelmar {

// Where the last drag event placed the palette; no edge when no drag event came.
struct PaletteDragOutcome {
    std::optional<PaletteEdge> edge;
    PaletteAnchor anchor = PaletteAnchor::cornerMin;
    double offset = 0;

    bool operator==(const PaletteDragOutcome&) const = default;
};

// What occupies an edge for the dragged palette: the other palettes on it and its corner claims.
struct DragCandidatePlacement {
    std::vector<EdgeObstacle> obstacles;
    EdgeCornerExclusions exclusions;
};

DragCandidatePlacement dragCandidatePlacement(PaletteEdge edge, const PaletteModel& palette,
                                              const std::vector<std::shared_ptr<PaletteModel>>& others,
                                              const DisplaySnapshot& screen);

// The share of the palette's content length at which `pointer` grabbed it (0 ... 1; 0 for an
// empty palette).
double grabFraction(const PaletteModel& palette, const DisplaySnapshot& screen, Point pointer);

class PaletteMoveDrag {
public:
    struct Services {
        ZelmarModel* model = nullptr;
        ZelmarStore* store = nullptr;
        platform::EventLoop* eventLoop = nullptr;
        platform::PointerInput* pointerInput = nullptr;
        // Runs the coordinator's layout refresh, animated.
        std::function<void()> refreshLayout;
        std::function<void()> raiseEditors;
    };

    PaletteMoveDrag(Services services, PaletteWindowController& window, DisplayDirectory::AttachedDisplay display,
                    std::vector<DisplaySnapshot> otherDisplays, Point pointer);

    // Runs the tracking loop until the button is released; the outcome of the last drag event.
    PaletteDragOutcome track();
    // Handles one event of the loop; false once the drag ends.
    bool handle(const std::optional<platform::InputEvent>& event);
    // Stores the outcome, or raises the editors when the palette was not dragged.
    void save(const PaletteDragOutcome& outcome);

    const PaletteDragOutcome& outcome() const { return outcome_; }

private:
    void place(Point pointer);
    void updateCursor(Point pointer);

    Services services_;
    PaletteWindowController& window_;
    DisplayDirectory::AttachedDisplay display_;
    std::vector<DisplaySnapshot> otherDisplays_;
    Rect frameAtStart_;
    double grabFraction_ = 0;
    platform::Cursor cursorAtStart_ = platform::Cursor::arrow;
    PaletteDragOutcome outcome_;
};

} // namespace zelmar
