#pragma once

// Where a palette root view drew its cells, in the view's own coordinates: the point a test presses
// to reach a cell as the user would.

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointF>

#include <cstddef>

#include "palette/root_view/palette_root_view.h"

namespace zelmar::test_support {

// The centre of the cell at `index` in the frame drawn last.
inline QPointF cellCentreInView(const PaletteRootView& view, std::size_t index) {
    const PaletteRenderedLayout& layout = *view.lastLayout();
    const Rect& cell = layout.cells.at(index);
    const double originX = view.presentedValues().center.x - layout.windowSize.width / 2;
    const double originY = view.height() - view.presentedValues().center.y - layout.windowSize.height / 2;
    return {originX + layout.logicalContentOrigin.x + cell.midX(),
            originY + layout.logicalContentOrigin.y + cell.midY()};
}

// In the margin between the cell at `index` and the palette's outer edge (on a bottom palette,
// just above the band's bottom), in line with the cell.
inline QPointF marginBelowCellInView(const PaletteRootView& view, std::size_t index) {
    const PaletteRenderedLayout& layout = *view.lastLayout();
    const Rect& cell = layout.cells.at(index);
    const double originX = view.presentedValues().center.x - layout.windowSize.width / 2;
    const double originY = view.height() - view.presentedValues().center.y - layout.windowSize.height / 2;
    return {originX + layout.logicalContentOrigin.x + cell.midX(), originY + layout.bandFrame.maxY() - 1};
}

// A mouse event of the left button at `at`, sent straight to the view.
inline void sendLeftMouse(QWidget& view, QEvent::Type type, QPointF at) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, view.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &event);
}

} // namespace zelmar::test_support
