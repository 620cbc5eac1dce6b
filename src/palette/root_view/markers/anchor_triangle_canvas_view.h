#pragma once

// AnchorTriangleCanvasView: draws an anchor marker's triangle in its panel: filled black, ringed by
// a white line 1 point wide with round joins. No points draw nothing. Main thread only.

#include <vector>

#include "foundation/geometry.h"

class QPainter;

namespace zelmar {

struct AnchorTriangleCanvasView {
    std::vector<Point> points;
    Size containerSize;

    void paint(QPainter& painter) const;
};

} // namespace zelmar
