#pragma once

// A soft shadow under a shape, standing in for the platform's Gaussian shadow of a small radius:
// a few copies of the shape, grown in steps up to the radius and moved by the offset, each at a
// share of the colour's opacity, so the shadow is darkest under the shape and fades outwards.
// Drawn before the shape itself, with the painter's render hints. Main thread only.

#include <QColor>
#include <QPainterPath>
#include <QPointF>

class QPainter;

namespace zelmar::ui {

void paintShadow(QPainter& painter, const QPainterPath& shape, QPointF offset, const QColor& color, double radius);

} // namespace zelmar::ui
