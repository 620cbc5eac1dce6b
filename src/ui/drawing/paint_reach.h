#pragma once

// PaintReach: the part of the device one paint reaches: the region Qt repaints (the engine's system
// clip) within the painter's own clip, in device pixels. Drawing that lies wholly outside it would
// be clipped away pixel by pixel, so callers skip it. A paint with neither clip reaches everything.

#include <optional>

#include <QRectF>

class QPainter;

namespace zelmar::ui {

class PaintReach {
public:
    explicit PaintReach(const QPainter& painter);

    // Whether `rect`, in the painter's present coordinates, touches what this paint reaches.
    bool reaches(const QPainter& painter, const QRectF& rect) const;

private:
    std::optional<QRectF> device_;
};

} // namespace zelmar::ui
