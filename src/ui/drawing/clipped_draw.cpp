#include "ui/drawing/clipped_draw.h"

#include <QPainter>
#include <QRegion>

#include <cmath>

namespace zelmar::ui {

std::optional<QRect> clippedDraw(const QPainter& painter, const QRect& drawn) {
    const QRectF exact = painter.deviceTransform().mapRect(painter.clipBoundingRect());
    const auto edge = [](double at, int drawnEdge, bool before) -> std::optional<int> {
        if (before ? at <= drawnEdge - 1 : at >= drawnEdge + 1) {
            return drawnEdge;
        }
        if (std::floor(at) == at && std::abs(at) < 1 << 30) {
            return static_cast<int>(at);
        }
        return std::nullopt;
    };
    const std::optional<int> left = edge(exact.left(), drawn.left(), true);
    const std::optional<int> top = edge(exact.top(), drawn.top(), true);
    const std::optional<int> right = edge(exact.right(), drawn.right() + 1, false);
    const std::optional<int> bottom = edge(exact.bottom(), drawn.bottom() + 1, false);
    // The shape last, the dearer look: Qt builds its path of the clip from this region anyway, so
    // asked for the region it skips the path.
    if (!left || !top || !right || !bottom || painter.clipRegion().rectCount() != 1) {
        return std::nullopt;
    }
    return QRect(QPoint(*left, *top), QPoint(*right - 1, *bottom - 1)) & drawn;
}

} // namespace zelmar::ui
