/*
 * Computes the genie's shape as cross-sections of the window image, pairs them into strips and
 * gives each strip a projective transform. The four palette edges are reduced to one axis by
 * `alongAxis`, so the bending is written once and turned back into x and y at the end. `lift` is
 * shared by `sections` and `drawingBounds`, which keeps the painted area in step with the
 * pull-back. Everything is computed from the arguments and frames, with no state kept between
 * calls.
 */
#include "minimize/animation/zelmar_vek_minimization_genie_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zelmar {

namespace {

using Geometry = ZelmarVekMinimizationGenieGeometry;

// A rectangle seen along the flight's inward axis, which points toward the palette's edge.
struct AlongAxis {
    // Smallest coordinate on the axis: the side away from the palette. The rectangle runs from
    // here to `far + length`.
    double far = 0;
    double length = 0;
    double crossMin = 0;
    double crossMax = 0;
};

// Top and right use the screen coordinate as it is, bottom and left its negative, so values grow
// toward the palette on all four edges. For a bottom palette, a rectangle from y 300 to 700 has
// `far` -700 and length 400, and so covers -700 to -300.
AlongAxis alongAxis(const Rect& rect, PaletteEdge edge) {
    switch (edge) {
    case PaletteEdge::top:
        return {rect.minY(), rect.height(), rect.minX(), rect.maxX()};
    case PaletteEdge::bottom:
        return {-rect.maxY(), rect.height(), rect.minX(), rect.maxX()};
    case PaletteEdge::left:
        return {-rect.maxX(), rect.width(), rect.minY(), rect.maxY()};
    case PaletteEdge::right:
        return {rect.minX(), rect.width(), rect.minY(), rect.maxY()};
    }
    return {};
}

std::vector<Geometry::Section> flatSections(const Rect& rect, int count, PaletteEdge edge) {
    std::vector<Geometry::Section> sections;
    sections.reserve(static_cast<std::size_t>(count) + 1);
    for (int i = 0; i <= count; ++i) {
        const double share = static_cast<double>(i) / count;
        if (isHorizontal(edge)) {
            const double y = rect.minY() + share * rect.height();
            sections.push_back({{rect.minX(), y}, {rect.maxX(), y}});
        } else {
            const double x = rect.minX() + share * rect.width();
            sections.push_back({{x, rect.minY()}, {x, rect.maxY()}});
        }
    }
    return sections;
}

} // namespace

// Half a cosine wave: 0 gives 0, 0.5 gives 0.5 and 1 gives 1, with no slope at either end. Callers
// limit the input, because beyond 1 the curve falls again.
double genieEase(double x) {
    return (1 - std::cos(std::numbers::pi * x)) / 2;
}

// How far the window first backs away from the palette. For a window of length 400, the first term
// is the full limit while the thumbnail begins within 400 of the window's far side, and falls to 0
// once it begins the limit further on. The second term takes over when the thumbnail begins near
// or behind the far side, and guarantees a path of at least `kLiftLimit` from the pulled-back
// window to the thumbnail.
double Geometry::lift() const {
    const AlongAxis window = alongAxis(windowFrame, paletteEdge);
    const AlongAxis thumbnail = alongAxis(thumbnailFrame, paletteEdge);
    return std::max(std::clamp(window.length - (thumbnail.far - window.far) + kLiftLimit, 0.0, kLiftLimit),
                    window.far - thumbnail.far + kLiftLimit);
}

std::vector<Geometry::Section> Geometry::sections(int count, double progress) const {
    const int n = std::max(count, 1);
    // The two ends return exact rectangles; a NaN progress also lands here and gives the window.
    if (!(progress > 0)) {
        return flatSections(windowFrame, n, paletteEdge);
    }
    if (progress >= 1) {
        return flatSections(thumbnailFrame, n, paletteEdge);
    }
    const AlongAxis window = alongAxis(windowFrame, paletteEdge);
    const AlongAxis thumbnail = alongAxis(thumbnailFrame, paletteEdge);
    const double pulledBack = lift();
    const double g = window.far - pulledBack;
    const double span = thumbnail.far - g;
    // The path length is a divisor below, so it is kept at 1 or more. NaN needs its own test
    // because `std::max(span, 1.0)` would return it.
    const double h = std::isnan(span) ? 1 : std::max(span, 1.0);
    const double e1 = genieEase(std::clamp(progress / kPullBackShare, 0.0, 1.0));
    const double e2 =
        progress < kPullBackShare ? 0 : genieEase(std::min((progress - kPullBackShare) / (1 - kPullBackShare), 1.0));
    const double e3 = genieEase(std::min(progress / kNarrowingShare, 1.0));
    // Scale from window length to thumbnail length. `k` is the remainder, so that at the start `r`
    // and `k` together restore the unscaled window beyond `h`.
    const double r = thumbnail.length / std::max(1.0, window.length);
    const double k = 1 - r;
    const double advance = e2 * h;
    const bool reversed = paletteEdge == PaletteEdge::bottom || paletteEdge == PaletteEdge::left;

    std::vector<Section> sections;
    sections.reserve(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
        const double share = static_cast<double>(i) / n;
        // Sections are listed by rising screen coordinate, as in `flatSections`. On a negated axis
        // that order runs backwards, so the share is mirrored to keep each strip on the same slice
        // of the image.
        const double f = reversed ? 1 - share : share;
        const double pos = f * window.length;
        const double a = advance + pos;
        // Points move along the path at full length and are compressed by `r` once past its end.
        // With the pull-back done, `h` 500, an advance of 250, window length 400 and `r` 0.1, the
        // far side is at `g + 250` and the near side at `g + 500 + 0.1 * 150`, that is `g + 515`.
        // The last term fades out the pull-back: at the start it puts every point back at its
        // place in the window, at the end it is 0.
        const double s =
            g + std::min(a, h) + r * std::max(a - h, 0.0) + (1 - e1) * (pulledBack + k * std::max(pos - h, 0.0));
        const double along = std::min(a, h) / h;
        // Width follows the position along the path, so parts nearer the thumbnail are narrower,
        // while `e3` brings the narrowing in over time.
        const double w = along < 0 ? 0 : e3 * genieEase(std::min(along, 1.0));
        const double crossMin = window.crossMin + w * (thumbnail.crossMin - window.crossMin);
        const double crossMax = window.crossMax + w * (thumbnail.crossMax - window.crossMax);
        const double axis = reversed ? -s : s;
        if (isHorizontal(paletteEdge)) {
            sections.push_back({{crossMin, axis}, {crossMax, axis}});
        } else {
            sections.push_back({{axis, crossMin}, {axis, crossMax}});
        }
    }
    return sections;
}

// Neighbouring strips share a section, so they meet without gaps. A section runs left to right for
// horizontal edges and bottom to top for vertical ones, hence the different corner order.
std::vector<Geometry::Quadrilateral> Geometry::strips(const std::vector<Section>& sections, PaletteEdge edge) {
    std::vector<Quadrilateral> strips;
    if (sections.size() < 2) {
        return strips;
    }
    strips.reserve(sections.size() - 1);
    for (std::size_t k = 0; k + 1 < sections.size(); ++k) {
        const Section& lower = sections[k];
        const Section& upper = sections[k + 1];
        if (isHorizontal(edge)) {
            strips.push_back({lower.start, lower.end, upper.start, upper.end});
        } else {
            strips.push_back({lower.start, upper.start, lower.end, upper.end});
        }
    }
    return strips;
}

int Geometry::stripCount(const Rect& windowFrame, PaletteEdge edge) {
    const double extent = isHorizontal(edge) ? windowFrame.height() : windowFrame.width();
    // One strip per 8 units, held between 32 and 160: 200 gives 25 and so 32, 900 gives 113. Both
    // limits are tested before the cast, since converting NaN or an oversized value to int is
    // undefined.
    const double count = std::ceil(extent * 0.125);
    if (!(count >= 32)) {
        return 32;
    }
    return count > 160 ? 160 : static_cast<int>(count);
}

Rect Geometry::drawingBounds(Rect sourceFrame, Rect destinationFrame, bool isRestoring, PaletteEdge edge) {
    if (isRestoring) {
        std::swap(sourceFrame, destinationFrame);
    }
    const double lifted = Geometry{sourceFrame, destinationFrame, edge}.lift();
    // The window is also taken at its furthest pull-back, moved away from the palette's edge.
    Rect shifted = sourceFrame;
    switch (edge) {
    case PaletteEdge::top:
        shifted = sourceFrame.offsetBy(0, -lifted);
        break;
    case PaletteEdge::bottom:
        shifted = sourceFrame.offsetBy(0, lifted);
        break;
    case PaletteEdge::left:
        shifted = sourceFrame.offsetBy(lifted, 0);
        break;
    case PaletteEdge::right:
        shifted = sourceFrame.offsetBy(-lifted, 0);
        break;
    }
    return sourceFrame.unionWith(shifted).unionWith(destinationFrame);
}

Point Geometry::Transform::map(Point point) const {
    const double x = m11 * point.x + m21 * point.y + m31;
    const double y = m12 * point.x + m22 * point.y + m32;
    const double w = m13 * point.x + m23 * point.y + m33;
    return {x / w, y / w};
}

// Maps the unit square onto the strip: (0, 0), (1, 0), (0, 1) and (1, 1) go to `p0`, `p1`, `p2`
// and `p3`. For a parallelogram `g` and `h` are 0 and the map is affine.
std::optional<Geometry::Transform> Geometry::Quadrilateral::transform() const {
    const Point p0 = bottomLeft;
    const Point p1 = bottomRight;
    const Point p2 = topLeft;
    const Point p3 = topRight;
    // Zero when `p1`, `p2` and `p3` lie on one line. An upright strip 100 wide and 8 high gives
    // -800; with no height it gives 0 and has no transform.
    const double det = (p3.y - p2.y) * (p3.x - p1.x) - (p3.x - p2.x) * (p3.y - p1.y);
    if (!std::isfinite(det) || std::fabs(det) <= 1e-12) {
        return std::nullopt;
    }
    const double sx = p1.x + p2.x - p0.x - p3.x;
    const double sy = p1.y + p2.y - p0.y - p3.y;
    const double g = ((p3.y - p2.y) * sx - (p3.x - p2.x) * sy) / det;
    const double h = ((p3.x - p1.x) * sy - (p3.y - p1.y) * sx) / det;
    const Transform transform{(1 + g) * p1.x - p0.x,
                              (1 + g) * p1.y - p0.y,
                              g,
                              (1 + h) * p2.x - p0.x,
                              (1 + h) * p2.y - p0.y,
                              h,
                              p0.x,
                              p0.y,
                              1};
    const bool finite = std::isfinite(g) && std::isfinite(h) && std::isfinite(p0.x) && std::isfinite(p0.y) &&
                        std::isfinite(transform.m11) && std::isfinite(transform.m12) && std::isfinite(transform.m21) &&
                        std::isfinite(transform.m22);
    if (!finite) {
        return std::nullopt;
    }
    return transform;
}

} // namespace zelmar
