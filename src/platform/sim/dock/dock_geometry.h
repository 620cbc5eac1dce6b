#pragma once

// The simulated Dock's geometry, as a pure function of its settings and its display.
//
// - The Dock sits centred on one edge of its display (bottom, or left/right centred below the menu
//   bar). Along the edge its length is the items plus gaps and end padding; across it, its depth
//   is `dockDepth(tileSize)`: the tile plus padding that grows more slowly than the tile, so the
//   depth is monotonic, non-linear and bounded for tile sizes 16…128.
// - When the items do not fit the display, the tiles shrink until they do, as the real Dock does.
// - With magnification the Dock's window is deep enough for the magnified tiles along the whole
//   edge; the published Dock rectangle (`frame`) stays the resting one.
// - `reservedDepth` is what the Dock takes from the display's visible frame: its depth, or a
//   4-point sliver while it auto-hides.
// All rectangles are in AppKit space (y up).

#include "foundation/geometry.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zelmar::platform::sim {

enum class DockEdge { bottom, left, right };

// "bottom", "left", "right": the Dock's "orientation" preference.
std::string_view dockEdgeName(DockEdge edge);
std::optional<DockEdge> dockEdgeFromName(std::string_view name);
// The window server's and the Dock's orientation numbers: bottom 2, left 3, right 4.
std::int32_t dockEdgeCode(DockEdge edge);
std::optional<DockEdge> dockEdgeFromCode(std::int32_t code);

inline constexpr double kMinimumTileSize = 16;
inline constexpr double kMaximumTileSize = 128;
inline constexpr double kMenuBarHeight = 24;
inline constexpr double kAutoHideReservation = 4;

enum class DockItemKind { tile, separator };

struct DockLayoutInput {
    Rect displayFrame;
    DockEdge edge = DockEdge::bottom;
    double tileSize = 48;
    bool magnification = false;
    double largeSize = 64;
    bool autoHide = false;
    std::vector<DockItemKind> items;
};

struct DockLayout {
    Rect frame;
    Rect windowFrame;
    double tileSize = 0;
    double reservedDepth = 0;
    // One rectangle per input item, in order (first item left or top).
    std::vector<Rect> itemFrames;
};

double clampTileSize(double tileSize);
// The depth of a Dock with tiles of `tileSize` (clamped to 16…128), in whole points.
double dockDepth(double tileSize);
DockLayout layoutDock(const DockLayoutInput& input);
// `displayFrame` less the menu bar and the Dock's reservation on its edge.
Rect visibleFrame(const Rect& displayFrame, std::optional<DockEdge> dockEdge, double reservedDepth);

} // namespace zelmar::platform::sim
