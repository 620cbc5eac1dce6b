#include "ui/drawing/rounded_rectangle.h"

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zelmar::ui {
namespace {

double degrees(double value) {
    return value * std::numbers::pi / 180;
}

double validRadius(double radius, double budget) {
    return std::isfinite(radius) && radius > 0 ? std::min(radius, budget) : 0;
}

// One corner, in a frame of its own: the corner point, the direction along the edge that runs into
// it, and the direction of the edge that leaves it. at(s, t) is s back along the incoming edge and
// t along the outgoing one.
struct Corner {
    QPointF point;
    QPointF incoming;
    QPointF outgoing;

    QPointF at(double s, double t) const { return point - incoming * s + outgoing * t; }
};

QPointF perpendicular(QPointF v) {
    return {-v.y(), v.x()};
}

double dot(QPointF a, QPointF b) {
    return a.x() * b.x() + a.y() * b.y();
}

// A circular arc from the path's current point to `end` around `centre`, as one cubic.
void arcTo(QPainterPath& path, QPointF centre, QPointF end, double sweep) {
    const QPointF start = path.currentPosition();
    const double k = 4.0 / 3.0 * std::tan(sweep / 4);
    QPointF startTangent = perpendicular(start - centre);
    if (dot(startTangent, end - start) < 0) {
        startTangent = -startTangent;
    }
    QPointF endTangent = perpendicular(end - centre);
    if (dot(endTangent, end - start) < 0) {
        endTangent = -endTangent;
    }
    path.cubicTo(start + startTangent * k, end - endTangent * k, end);
}

void circularCorner(QPainterPath& path, const Corner& corner, double radius) {
    path.lineTo(corner.at(radius, 0));
    arcTo(path, corner.at(radius, radius), corner.at(0, radius), std::numbers::pi / 2);
}

// The smoothed corner: ease-in cubic, arc, ease-out cubic. The lengths a, b, c, d, the arc's chord
// and the extent p are those of the widely used corner-smoothing construction.
void continuousCorner(QPainterPath& path, const Corner& corner, double radius, double budget) {
    double smoothing = kContinuousCornerSmoothing;
    double p = (1 + smoothing) * radius;
    if (p > budget) {
        smoothing = std::max(0.0, budget / radius - 1);
        p = budget;
    }
    const double arcMeasure = 90 * (1 - smoothing);
    const double arcSection = std::sin(degrees(arcMeasure / 2)) * radius * std::numbers::sqrt2;
    const double alpha = (90 - arcMeasure) / 2;
    const double p3ToP4 = radius * std::tan(degrees(alpha / 2));
    const double beta = 45 * smoothing;
    const double c = p3ToP4 * std::cos(degrees(beta));
    const double d = c * std::tan(degrees(beta));
    const double b = (p - arcSection - c - d) / 3;
    const double a = 2 * b;

    path.lineTo(corner.at(p, 0));
    path.cubicTo(corner.at(p - a, 0), corner.at(p - a - b, 0), corner.at(p - a - b - c, d));
    arcTo(path, corner.at(radius, radius), corner.at(d, p - a - b - c), degrees(arcMeasure));
    path.cubicTo(corner.at(0, p - a - b), corner.at(0, p - a), corner.at(0, p));
}

} // namespace

CornerRadii CornerRadii::insetBy(double amount) const {
    auto inset = [amount](double radius) { return std::max(0.0, radius - amount); };
    return {inset(topLeft), inset(topRight), inset(bottomRight), inset(bottomLeft)};
}

QPainterPath roundedRectanglePath(const QRectF& rect, const CornerRadii& radii, CornerStyle style) {
    const QRectF r = rect.normalized();
    QPainterPath path;
    if (r.isEmpty()) {
        return path;
    }
    const double budget = std::min(r.width(), r.height()) / 2;
    const Corner corners[] = {
        {r.topRight(), {1, 0}, {0, 1}},
        {r.bottomRight(), {0, 1}, {-1, 0}},
        {r.bottomLeft(), {-1, 0}, {0, -1}},
        {r.topLeft(), {0, -1}, {1, 0}},
    };
    const double cornerRadii[] = {validRadius(radii.topRight, budget), validRadius(radii.bottomRight, budget),
                                  validRadius(radii.bottomLeft, budget), validRadius(radii.topLeft, budget)};
    // Start where the top left corner ends, so the path closes with that corner.
    const double topLeft = cornerRadii[3];
    const double topLeftExtent =
        style == CornerStyle::continuous ? std::min((1 + kContinuousCornerSmoothing) * topLeft, budget) : topLeft;
    path.moveTo(corners[3].at(0, topLeftExtent));
    for (int i = 0; i < 4; ++i) {
        const double radius = cornerRadii[i];
        if (radius <= 0) {
            path.lineTo(corners[i].point);
        } else if (style == CornerStyle::circular) {
            circularCorner(path, corners[i], radius);
        } else {
            continuousCorner(path, corners[i], radius, budget);
        }
    }
    path.closeSubpath();
    return path;
}

} // namespace zelmar::ui
