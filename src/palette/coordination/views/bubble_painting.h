#pragma once

// The popover bubble that the first-launch tip, the item-customization popover and the
// folder-contents popup draw around their content: the shared bubble outline (a rounded body inside
// the 4-point transparent margin, joined to an arrow 25 points wide and 7 deep on one edge, shifted
// by its offset along that edge) filled, outlined inside by a 1-point stroke and shadowed a point
// down, as every bubble beside a palette is. Main thread only.

#include "palette/window/tooltip/tooltip_bubble_shape.h"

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
