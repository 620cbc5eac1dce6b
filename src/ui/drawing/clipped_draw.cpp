/*
 * Finds the device pixels of a draw that the painter's clip lets through, or gives no answer when
 * one whole-pixel rectangle cannot say it. clippedDraw takes the edges from the clip's exact
 * bounds and the shape from a matching HeldClipShape, else from the clip's region. Holds are
 * chained per thread through innermostHold, so they must end in the reverse order of their making.
 */
#include "ui/drawing/clipped_draw.h"

#include <QPainter>
#include <QRegion>

#include <cmath>

namespace zelmar::ui {
namespace {

thread_local HeldClipShape* innermostHold = nullptr;

QRectF deviceBounds(const QPainter& painter) {
    return painter.deviceTransform().mapRect(painter.clipBoundingRect());
}

bool isOneRectangle(const QPainter& painter) {
    return painter.clipRegion().rectCount() == 1;
}

bool sameBounds(const QRectF& a, const QRectF& b) {
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

} // namespace

HeldClipShape::HeldClipShape(const QPainter& painter) : painter_(&painter), outer_(innermostHold) {
    if (painter.hasClipping()) {
        bounds_ = deviceBounds(painter);
        oneRectangle_ = isOneRectangle(painter);
    }
    innermostHold = this;
}

HeldClipShape::~HeldClipShape() {
    innermostHold = outer_;
}

std::optional<bool> HeldClipShape::oneRectangle(const QPainter& painter, const QRectF& bounds) {
    for (const HeldClipShape* hold = innermostHold; hold; hold = hold->outer_) {
        if (hold->painter_ == &painter && hold->bounds_ && sameBounds(*hold->bounds_, bounds)) {
            return hold->oneRectangle_;
        }
    }
    return std::nullopt;
}

std::optional<QRect> clippedDraw(const QPainter& painter, const QRect& drawn) {
    const QRectF exact = deviceBounds(painter);
    const auto edge = [](double at, int drawnEdge, bool before) -> std::optional<int> {
        // With the draw's left at 10, a clip edge at 9 or less becomes 10; one at 9.5 is neither
        // clear of the draw nor whole and gives none.
        if (before ? at <= drawnEdge - 1 : at >= drawnEdge + 1) {
            return drawnEdge;
        }
        // The limit keeps the cast within the range of int.
        if (std::floor(at) == at && std::abs(at) < 1 << 30) {
            return static_cast<int>(at);
        }
        return std::nullopt;
    };
    const std::optional<int> left = edge(exact.left(), drawn.left(), true);
    const std::optional<int> top = edge(exact.top(), drawn.top(), true);
    const std::optional<int> right = edge(exact.right(), drawn.right() + 1, false);
    const std::optional<int> bottom = edge(exact.bottom(), drawn.bottom() + 1, false);
    if (!left || !top || !right || !bottom) {
        return std::nullopt;
    }
    // The shape last, the dearer look: Qt builds its path of the clip from this region anyway, so
    // asked for the region it skips the path.
    const std::optional<bool> held = HeldClipShape::oneRectangle(painter, exact);
    if (!(held ? *held : isOneRectangle(painter))) {
        return std::nullopt;
    }
    // Right and bottom lie just beyond the last pixel, while QRect's second corner names the last
    // pixel itself.
    return QRect(QPoint(*left, *top), QPoint(*right - 1, *bottom - 1)) & drawn;
}

} // namespace zelmar::ui
