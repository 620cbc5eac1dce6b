#pragma once

// Where a palette's context menu opens: beside the palette's content on the side away from the
// screen edge (10 points off, 5 on the bottom edge), centred across the pointer or across the
// source view. While the system Dock reserves the strip at the palette's edge of the screen, the
// menu may reach into that strip: left and right palettes widen the area the menu is confined to,
// bottom palettes open the menu inside the visible frame and arm the window layout with the
// preferred place.
//
// - `contextMenuLocation` is a pure function of what the interaction view knows at the press; it
//   never fails: every missing piece gives a simpler placement (the platform's standard
//   presentation, or the preferred place without confinement).
// - Locations are the menu's top-left corner in screen coordinates (y up).

#include "items/interaction/context_menu_window_layout.h"

#include "display/dock_geometry.h"
#include "layout/geometry/metrics/palette_metrics.h"
#include "model/placement/palette_enumerations.h"
#include "platform/windows/screens.h"

#include "foundation/geometry.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace zelmar {

// What the host of an interaction view tells it about the palette.
struct PaletteContextMenuPositioning {
    PaletteEdge edge = PaletteEdge::bottom;
    // Used when the palette window has no presented geometry, and for views outside palette windows.
    double clickableMargin = 0;
    double editEndInset = 0;
    // True: the menu is centred on the source view; false: on the pointer.
    bool centersOnSourceView = false;

    bool operator==(const PaletteContextMenuPositioning&) const = default;
};

// The area an open menu may occupy on one screen. `screenIndex` is the screen's place in the list
// the placement was given: the identity of a screen that has no display number.
struct ContextMenuConfinement {
    std::size_t screenIndex = 0;
    std::optional<platform::DisplayID> displayID;
    Rect bounds;
};

// The window a menu opens from, in screen coordinates.
struct ContextMenuSourceWindow {
    struct Palette {
        Rect presentedFrame;
        // The metrics of the presented geometry; none while the window has none.
        std::optional<PaletteMetrics> presentedMetrics;
        // Where the Dock sits on a display while space is reserved; none when not reserving.
        std::function<std::optional<DockPosition>(platform::DisplayID)> reservationDockPosition;
    };
    // Set for a palette window; any other window is described by its content view's frame.
    std::optional<Palette> palette;
    Rect contentViewFrame;
};

struct ContextMenuPlacementRequest {
    std::optional<PaletteContextMenuPositioning> positioning;
    // None when the view has no window or the window no content view.
    std::optional<ContextMenuSourceWindow> window;
    // Screen coordinates: the event's location and the centre of the source view.
    Point pointer;
    Point sourceViewCentre;
    Size menuSize;
    std::vector<platform::ScreenInfo> screens;
};

struct ContextMenuPlacement {
    Point location;
    // True: pop the menu up with the platform's standard context-menu call; `location` is unused.
    bool usesStandardPresentation = false;
    std::optional<ContextMenuConfinement> confinement;
    // For the window layout: set only for bottom palettes reaching into the Dock's strip.
    std::optional<ZelmarVekContextMenuWindowLayout::Placement> windowPlacement;
};

ContextMenuPlacement contextMenuLocation(const ContextMenuPlacementRequest& request);

// The answer to the platform's question of where to keep a menu on a screen: the confinement's
// bounds for its own screen, the zero rectangle (the platform's own area) otherwise. A screen is
// the confinement's when both display numbers exist and are equal, or, when either is absent,
// when it is the very same screen (same index).
Rect confinementRect(const std::optional<ContextMenuConfinement>& confinement, std::size_t screenIndex,
                     std::optional<platform::DisplayID> displayID);

} // namespace zelmar
