#pragma once

// The running-application dot: a small antialiased disc, drawn on every frame for each running
// application in the part of a palette that is painted again. Qt's antialiased fill of an ellipse
// costs many times the disc's few pixels, and those pixels depend only on where its centre falls
// within a device pixel, its size, its colour and the display's scale: each such disc is filled
// once into a small image and laid onto the device from then on, with the very pixels of a fill
// there. Where the painter does not allow laying pixels straight (an opacity, another composition,
// a clip other than rectangles of whole device pixels, a transform other than the display's scale)
// the disc is filled there directly. Main thread only.

#include <QColor>
#include <QPointF>

class QPainter;

namespace zelmar {

void drawRunningIndicatorDot(QPainter& painter, QPointF centre, double diameter, const QColor& color);

} // namespace zelmar
