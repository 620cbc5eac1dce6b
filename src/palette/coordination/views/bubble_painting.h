#pragma once

// The bubble that popovers and the folder-contents popup draw: a rounded body (corners up to 16
// points) inside the 4-point transparent margin, joined to an arrow 25 points wide and 7 deep on one
// edge, shifted by its offset along that edge. Main thread only.

#include "palette/coordination/panels/bubble_placement.h"

#include <QColor>
#include <QPainter>
#include <QRectF>

#include <optional>

namespace zelmar::views {

// The body of a bubble that fills `bounds`, inside its margin and arrow.
QRectF bubbleBody(const QRectF& bounds, std::optional<BubbleArrowEdge> arrow);
// Fills and outlines the bubble of `bounds`.
void paintBubble(QPainter& painter, const QRectF& bounds, std::optional<BubbleArrowEdge> arrow, double arrowOffset,
                 const QColor& fill, const QColor& outline);

} // namespace zelmar::views
