#pragma once

// The vocabulary of palettes along screen edges: how long an edge of a display is and where an
// offset along it lies, what palettes on the top and bottom edges claim of the ends of the side
// edges and how far a palette keeps from a claimed end, which edge a dragged palette belongs to,
// where a dragged palette may land among obstacles, and how a free placement follows a change of
// its edge's length. Pure values.
//
// Coordinates are the screen's (AppKit space, y up). Offsets along the top and bottom edges run
// from the left of the visible frame; along the left and right edges from the bottom of the frame.
// A display's frames are expected in order; a display of zero or negative size, or a visible frame
// reaching past the frame, still gives a length of at least 0 and no failure. Numbers that are not
// finite count as 0, each entry point logging once for what it replaced (see GeometryInputRepair).

#include <optional>
#include <span>
#include <vector>

#include "display/display_identity.h"
#include "foundation/geometry.h"
#include "layout/geometry/metrics/palette_metrics.h"
#include "model/palettes/palette_appearance.h"
#include "model/placement/palette_placement.h"

namespace zelmar {

class GeometryInputRepair;

// The usable length of an edge: the width of the visible frame for top and bottom; for left and
// right, from the bottom of the frame up to one point above the visible frame (or the frame's top).
double edgeLength(const DisplaySnapshot& display, PaletteEdge edge);
// The part of the display a palette may cover, drawing included: its frame up to the visible frame's
// top below a menu bar (else the frame's top), so that the menu bar and its items stay the menu bar's.
Rect frameBelowMenuBar(const DisplaySnapshot& display);
// The screen coordinate of `offset` along `edge`.
double edgeCoordinate(const DisplaySnapshot& display, PaletteEdge edge, double offset);
// `display` when its frames are finite, else a copy with non-finite parts made 0, kept in `storage`.
const DisplaySnapshot& usableDisplay(const DisplaySnapshot& display, std::optional<DisplaySnapshot>& storage,
                                     GeometryInputRepair& repair);

// How far the palettes of the two side edges reach across the top and bottom edges: for each side,
// the distance from the visible frame's side to the inner side of its deepest body at full size,
// and the largest margin there. Zero depth: no palette on that side.
struct SideEdgeReach {
    struct Side {
        double depth = 0;
        double margin = 0;

        bool operator==(const Side&) const = default;
    };

    // The left edge, at the start of the top and bottom edges.
    Side left;
    // The right edge, at their end.
    Side right;

    // Counts in a palette of `metrics` on `edge`; top and bottom palettes add nothing.
    void include(PaletteEdge edge, const PaletteMetrics& metrics);

    bool operator==(const SideEdgeReach&) const = default;
};

// How far a palette on the top or bottom edge reaches into one corner of the screen.
struct HorizontalCornerIntrusion {
    PaletteEdge edge = PaletteEdge::bottom;
    // `cornerMin` for the left end, `cornerMax` for the right end.
    PaletteAnchor anchor = PaletteAnchor::cornerMin;
    // From the screen edge to the palette's inner side: body, clickable band and outer gap.
    double crossThicknessFromScreenEdge = 0;
    double margin = 0;

    // The corners a palette drawn with `metrics` at `offset` occupies: the corner it is anchored at;
    // for a palette with flexible spacers, every end it reaches to within its margin; and every end
    // where its body comes within `sides`' reach (and the larger margin) of a side edge's palettes,
    // wherever it is anchored, so that no side palette stands over it.
    static std::vector<HorizontalCornerIntrusion> intrusions(PaletteEdge edge, PaletteAnchor anchor,
                                                             const PaletteMetrics& metrics, double offset,
                                                             double edgeLength, const SideEdgeReach& sides = {});

    bool operator==(const HorizontalCornerIntrusion&) const = default;
};

// What occupies the two ends of an edge: `min` and `minClaims` at its start, `max` and `maxClaims`
// at its end. Only the side edges have claims; top and bottom edges use `none()`.
struct EdgeCornerExclusions {
    struct CornerClaim {
        double crossThickness = 0;
        double margin = 0;

        bool operator==(const CornerClaim&) const = default;
    };

    double min = 0;
    double max = 0;
    std::vector<CornerClaim> minClaims;
    std::vector<CornerClaim> maxClaims;

    static const EdgeCornerExclusions& none();
    static EdgeCornerExclusions collectCornerClaims(PaletteEdge edge,
                                                    std::span<const HorizontalCornerIntrusion> intrusions);
    // How far a palette with `margin` keeps from one end: `margin + base` when nothing claims it,
    // else the largest claim's thickness plus the larger of the two margins.
    static double clearance(std::span<const CornerClaim> claims, double margin, double base);

    double lowerClearance(double margin) const { return clearance(minClaims, margin, min); }
    double upperClearance(double margin) const { return clearance(maxClaims, margin, max); }
    // The largest coordinate a palette with `margin` may reach on an edge of `edgeLength`.
    double endLimit(double margin, double edgeLength) const;

    bool operator==(const EdgeCornerExclusions&) const = default;
};

// A span of an edge taken by another palette.
struct EdgeObstacle {
    ClosedRange interval;
    PaletteAnchor anchor = PaletteAnchor::free;
    double margin = 0;

    // Where a dragged palette of `length` proposed at `proposed` lands between `lower` and `upper`:
    // where proposed when it overlaps the obstacles (each widened by the larger margin) by at most
    // `tolerance`, else the candidate with the least overlap, then the nearest, then the smallest.
    static double resolveDragOffset(std::span<const EdgeObstacle> obstacles, double proposed, double length,
                                    double lower, double upper, double margin, double tolerance);

    bool operator==(const EdgeObstacle&) const = default;
};

// The edge a dragged palette belongs to with the pointer at `pointer`. A top or bottom palette keeps
// its edge while the pointer stays within `keepBand` vertically; otherwise the screen is cut along
// its diagonals into four triangles (ties go to bottom, then top).
PaletteEdge paletteEdgeForDragLocation(PaletteEdge current, Point pointer, const Rect& screenFrame,
                                       const Rect& keepBand);

// A free placement after its edge changed from `oldEdgeLength` to `newEdgeLength`: the palette's
// centre, or its referenced point, keeps its relative position. Other placements are unchanged.
PalettePlacement rescaled(const PalettePlacement& placement, double contentLength, double oldEdgeLength,
                          double newEdgeLength);

} // namespace zelmar
