/*
 * Works out where the Dock, its window and its items go on a display, in coordinates whose y axis
 * points up. layoutDock measures the items in units of the tile size, shrinks the tile until they
 * fit the edge, and derives the rectangles from that. The depth it reserves is what visibleFrame
 * expects for taking the Dock's strip off the display. The remaining functions convert edges to
 * and from names and codes.
 */
#include "platform/sim/dock/dock_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace zelmar::platform::sim {

namespace {

// One table serves both directions, so a name written by dockEdgeName is read back as the same
// edge.
constexpr std::array kEdgeNames = {std::pair{DockEdge::bottom, std::string_view("bottom")},
                                   std::pair{DockEdge::left, std::string_view("left")},
                                   std::pair{DockEdge::right, std::string_view("right")}};

// Lengths along the edge, as fractions of the tile size.
constexpr double kGapFraction = 1.0 / 8;
constexpr double kEndPaddingFraction = 1.0 / 4;
constexpr double kSeparatorFraction = 1.0 / 3;
// Space kept free at both ends of the edge.
constexpr double kEdgeMargin = 8;

// The Dock's length along its edge, divided by its tile size.
double lengthPerTile(const std::vector<DockItemKind>& items) {
    // Two tiles and a separator give 0.5 + 1 + 1/3 + 1 + 2/8, about 3.08, which is 148 points at a
    // tile size of 48. Without items the result is still 0.5, so dividing by it is fine.
    double length = 2 * kEndPaddingFraction;
    for (std::size_t index = 0; index < items.size(); ++index) {
        length += items[index] == DockItemKind::tile ? 1.0 : kSeparatorFraction;
        if (index > 0) {
            length += kGapFraction;
        }
    }
    return length;
}

} // namespace

std::string_view dockEdgeName(DockEdge edge) {
    for (const auto& [candidate, name] : kEdgeNames) {
        if (candidate == edge) {
            return name;
        }
    }
    return "bottom";
}

std::optional<DockEdge> dockEdgeFromName(std::string_view name) {
    for (const auto& [edge, candidate] : kEdgeNames) {
        if (candidate == name) {
            return edge;
        }
    }
    return std::nullopt;
}

std::int32_t dockEdgeCode(DockEdge edge) {
    // The code is the enumerator's value plus 2, so reordering DockEdge would change the codes.
    return static_cast<std::int32_t>(edge) + 2;
}

std::optional<DockEdge> dockEdgeFromCode(std::int32_t code) {
    if (code < 2 || code > 4) {
        return std::nullopt;
    }
    return static_cast<DockEdge>(code - 2);
}

double clampTileSize(double tileSize) {
    // Handled before the clamp because NaN compares false with both limits and would pass through
    // it unchanged.
    if (!std::isfinite(tileSize)) {
        return 48;
    }
    return std::clamp(tileSize, kMinimumTileSize, kMaximumTileSize);
}

double dockDepth(double tileSize) {
    const double tile = clampTileSize(tileSize);
    // The space around the tile grows with the square root of its size, starting from 10 points in
    // total at the minimum.
    return std::round(tile + 6 + 4 * std::sqrt(tile / kMinimumTileSize));
}

DockLayout layoutDock(const DockLayoutInput& input) {
    const Rect& display = input.displayFrame;
    const bool horizontal = input.edge == DockEdge::bottom;
    // The side Docks stay below the menu bar.
    const double available = (horizontal ? display.width() : display.height() - kMenuBarHeight) - 2 * kEdgeMargin;
    const double perTile = lengthPerTile(input.items);
    // The tile shrinks when the items don't fit: 1424 points for a length of 40 tiles give 35.6.
    // The result may fall below the minimum tile size, but not below 1.
    const double tile = std::min(clampTileSize(input.tileSize), std::max(1.0, available / perTile));
    // dockDepth clamps its argument, so for a tile below the minimum this keeps the minimum's
    // padding around the smaller tile. Within the range the last two terms cancel out.
    const double depth = dockDepth(tile) - clampTileSize(tile) + tile;
    const double length = perTile * tile;
    const double padding = (depth - tile) / 2;
    const double magnifiedDepth =
        input.magnification ? std::max(depth, clampTileSize(input.largeSize) + 2 * padding) : depth;

    DockLayout layout;
    layout.tileSize = tile;
    // Auto-hiding changes only the reserved depth; the frames are still those of the Dock when
    // shown.
    layout.reservedDepth = input.autoHide ? kAutoHideReservation : depth;
    const double sideCentre = (display.minY() + display.maxY() - kMenuBarHeight) / 2;
    switch (input.edge) {
    case DockEdge::bottom:
        layout.frame = Rect(display.midX() - length / 2, display.minY(), length, depth);
        layout.windowFrame = Rect(display.minX(), display.minY(), display.width(), magnifiedDepth);
        break;
    case DockEdge::left:
        layout.frame = Rect(display.minX(), sideCentre - length / 2, depth, length);
        layout.windowFrame = Rect(display.minX(), display.minY(), magnifiedDepth, display.height() - kMenuBarHeight);
        break;
    case DockEdge::right:
        layout.frame = Rect(display.maxX() - depth, sideCentre - length / 2, depth, length);
        layout.windowFrame =
            Rect(display.maxX() - magnifiedDepth, display.minY(), magnifiedDepth, display.height() - kMenuBarHeight);
        break;
    }

    // Items run left to right along the bottom and top to bottom along the sides.
    double along = kEndPaddingFraction * tile;
    for (std::size_t index = 0; index < input.items.size(); ++index) {
        if (index > 0) {
            along += kGapFraction * tile;
        }
        // A separator is shorter only along the edge; across it, it is as deep as a tile.
        const double extent = input.items[index] == DockItemKind::tile ? tile : kSeparatorFraction * tile;
        const Rect& frame = layout.frame;
        // At a tile size of 48 the first tile starts 12 points in and the next at 12 + 48 + 6 =
        // 66. On the sides the extent is subtracted as well, because a rectangle's origin is its
        // lower corner.
        layout.itemFrames.push_back(horizontal
                                        ? Rect(frame.minX() + along, frame.minY() + padding, extent, tile)
                                        : Rect(frame.minX() + padding, frame.maxY() - along - extent, tile, extent));
        along += extent;
    }
    return layout;
}

Rect visibleFrame(const Rect& displayFrame, std::optional<DockEdge> dockEdge, double reservedDepth) {
    EdgeInsets insets{kMenuBarHeight, 0, 0, 0};
    // An absent edge equals none of the three, so only the menu bar is taken off and the reserved
    // depth is ignored.
    if (dockEdge == DockEdge::bottom) {
        insets.bottom = reservedDepth;
    } else if (dockEdge == DockEdge::left) {
        insets.left = reservedDepth;
    } else if (dockEdge == DockEdge::right) {
        insets.right = reservedDepth;
    }
    return displayFrame.insetBy(insets);
}

} // namespace zelmar::platform::sim
