#pragma once

// ZelmarVekMinimizationGenieGeometry: where the genie's cuts across a window image lie at one
// progress of a minimize: the window pulls back from the palette by the lift over the first 32 %,
// then every cut advances toward the thumbnail, the part past the thumbnail's far edge packed in
// by the thumbnail's share of the window's length, while the width narrows from the window's to the
// thumbnail's. A restore is the minimize played backwards. At progress 0 the cuts lie exactly on
// the window frame, at 1 exactly on the thumbnail frame.
//
// - Coordinates are the flight's viewport's: y grows upwards.
// - `Quadrilateral::transform` is the projective map of the unit square onto one strip's outline,
//   in the row-vector layout of a 2-D projective matrix (m13 and m23 the perspective terms), as a
//   painter's transform takes it; nothing for a collapsed strip.
// Pure values; any thread.

#include "model/placement/palette_enumerations.h"

#include "foundation/geometry.h"

#include <optional>
#include <vector>

namespace zelmar {

struct ZelmarVekMinimizationGenieGeometry {
    static constexpr double kLiftLimit = 20;
    static constexpr double kPullBackShare = 0.32;
    static constexpr double kNarrowingShare = 0.55;

    struct Section {
        Point start;
        Point end;
        bool operator==(const Section&) const = default;
    };

    struct Transform {
        double m11 = 1, m12 = 0, m13 = 0;
        double m21 = 0, m22 = 1, m23 = 0;
        double m31 = 0, m32 = 0, m33 = 1;

        Point map(Point point) const;
    };

    struct Quadrilateral {
        Point bottomLeft;
        Point bottomRight;
        Point topLeft;
        Point topRight;

        std::optional<Transform> transform() const;
    };

    Rect windowFrame;
    Rect thumbnailFrame;
    PaletteEdge paletteEdge = PaletteEdge::bottom;

    double lift() const;
    // count + 1 cuts, from the window's far edge for top and right palettes, from its near edge
    // for bottom and left ones, so that strip k lies between cuts k and k + 1.
    std::vector<Section> sections(int count, double progress) const;
    // The strips between consecutive cuts.
    static std::vector<Quadrilateral> strips(const std::vector<Section>& sections, PaletteEdge edge);
    // About one strip per 8 points of the window's length along the flight, 32 to 160.
    static int stripCount(const Rect& windowFrame, PaletteEdge edge);
    // The screen a genie flight may paint: the window, the window pulled back by the lift, and the
    // cell; `sourceFrame` and `destinationFrame` in the flight's direction.
    static Rect drawingBounds(Rect sourceFrame, Rect destinationFrame, bool isRestoring, PaletteEdge edge);
};

// (1 − cos(π·x)) / 2.
double genieEase(double x);

} // namespace zelmar
