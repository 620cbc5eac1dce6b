#pragma once

// Dashed strokes as the palette outlines draw them: dash lengths and phase in points (Qt counts
// them in pen widths; this converts), butt caps, miter joins with a miter limit of 10, and a stroke
// that lies entirely inside its shape (the border is inset by half the line width, the corner
// radii with it). A line width at or below 0, or an empty rectangle, draws nothing; an empty dash
// list draws a solid line.

#include "ui/drawing/rounded_rectangle.h"

#include <QColor>
#include <QPen>

#include <vector>

class QPainter;

namespace zelmar::ui {

struct DashedStrokeStyle {
    std::vector<double> dashes;
    double phase = 0;
    double lineWidth = 1;

    bool operator==(const DashedStrokeStyle&) const = default;
};

QPen dashedPen(const QColor& color, const DashedStrokeStyle& style);

// Strokes the rounded rectangle `rect` inside its border.
void strokeBorder(QPainter& painter, const QRectF& rect, const CornerRadii& radii, CornerStyle cornerStyle,
                  const QColor& color, const DashedStrokeStyle& style);

} // namespace zelmar::ui
