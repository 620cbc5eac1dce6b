#pragma once

// PaletteEmptyPlaceholderView: what an empty palette draws in place of its items: a dashed rounded
// outline, centred along the item area, with "Drag files or folders here" inside (turned a quarter
// counter-clockwise on a vertical palette, so that it reads from bottom to top), in the palette's
// name colour at 0.75 opacity. The drop side takes the same rectangle as the empty palette's drop
// target (`placeholderFrame`). Main thread only.

#include <QColor>
#include <QPointF>

#include "layout/geometry/metrics/palette_metrics.h"
#include "platform/qt/qt_text_measurement.h"

class QPainter;

namespace zelmar {

struct PaletteEmptyPlaceholderView {
    PaletteMetrics metrics;
    QColor nameColor;
    double displayScale = 1;

    // `origin`: the top left of the item area in the painter's coordinates.
    void paint(QPainter& painter, const platform::qt::QtTextMeasurement& measurement, QPointF origin) const;
};

} // namespace zelmar
