#pragma once

// Rounded rectangles with a radius per corner, in the two corner styles of the platform: circular
// (quarter circles, the platform's circular corner curve) and continuous ("squircle": the
// platform's continuous corner curve, where the curvature grows smoothly from the straight edge
// into the corner instead of jumping to 1 / radius).
//
// The continuous corner is a stable, documented approximation: each corner is a cubic Bézier that
// eases off the edge, a circular arc around the diagonal, and the mirrored Bézier back onto the
// other edge, with a smoothing of 0.6 (the corner starts 1.6 radii from the corner point, near the
// platform's 1.528). Near-square shapes lose smoothing before radius: a corner never reaches past
// half the shorter side, so opposite corners never overlap; the radius itself is clamped to that
// half as well. Radii that are not positive (or not finite) give square corners.
//
// Corners are named as seen on screen (Qt's y-down space): top left, top right, bottom right,
// bottom left, the order the palette background lists them in. Paths run clockwise on screen and
// fill with the non-zero rule.

#include <QPainterPath>
#include <QRectF>

namespace zelmar::ui {

enum class CornerStyle { continuous, circular };

struct CornerRadii {
    double topLeft = 0;
    double topRight = 0;
    double bottomRight = 0;
    double bottomLeft = 0;

    static CornerRadii uniform(double radius) { return {radius, radius, radius, radius}; }
    // Each radius less `amount`, never below 0 (a border stroked inside the shape).
    CornerRadii insetBy(double amount) const;
    bool operator==(const CornerRadii&) const = default;
};

// How far from a corner point the continuous corner starts, in radii.
inline constexpr double kContinuousCornerSmoothing = 0.6;

QPainterPath roundedRectanglePath(const QRectF& rect, const CornerRadii& radii,
                                  CornerStyle style = CornerStyle::continuous);

} // namespace zelmar::ui
