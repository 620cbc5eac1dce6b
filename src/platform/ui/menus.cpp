#include "platform/ui/menus.h"

#include <algorithm>

namespace zelmar::platform {

Rect menuFrame(Size size, Point topLeft, Rect bounds) {
    const double width = std::min(size.width, bounds.width());
    const double height = std::min(size.height, bounds.height());
    const double x = std::clamp(topLeft.x, bounds.minX(), bounds.maxX() - width);
    const double top = std::clamp(topLeft.y, bounds.minY() + height, bounds.maxY());
    return Rect(x, top - height, width, height);
}

} // namespace zelmar::platform
