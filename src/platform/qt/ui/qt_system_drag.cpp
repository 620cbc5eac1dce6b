/*
 * Runs a drag through the desktop and reports how it ended in the program's own terms. The allowed
 * operations become Qt actions, the layers are flattened into one pixmap, and QDrag runs until the
 * drop or cancellation. Qt's single answer is then narrowed to what the source allowed.
 */
#include "platform/qt/ui/qt_system_drag.h"

#include "platform/qt/qt_image.h"
#include "platform/qt/qt_pasteboard.h"
#include "platform/qt/qt_screens.h"

#include <QCursor>
#include <QDrag>
#include <QPainter>

#include <cmath>

namespace zelmar::platform::qt {

namespace {

// The drag picture, painted top-down into one pixmap.
QPixmap picture(const std::vector<DragImageLayer>& layers) {
    // Starts null rather than empty at zero, so that the origin does not count as part of the
    // picture.
    Rect bounds = Rect::null();
    for (const DragImageLayer& layer : layers) {
        bounds = bounds.isNull() ? layer.frame : bounds.unionWith(layer.frame);
    }
    if (bounds.isNull() || bounds.width() <= 0 || bounds.height() <= 0) {
        return {};
    }
    // Rounded up so that a fractional edge is not cut off: a width of 40.2 gives 41 pixels.
    QPixmap pixmap(static_cast<int>(std::ceil(bounds.width())), static_cast<int>(std::ceil(bounds.height())));
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    for (const DragImageLayer& layer : layers) {
        // Layer frames have y pointing up, the pixmap has it pointing down. With bounds up to y
        // 100, a layer whose top is at 90 is painted 10 pixels from the top.
        painter.drawImage(QRectF(layer.frame.minX() - bounds.minX(), bounds.maxY() - layer.frame.maxY(),
                                 layer.frame.width(), layer.frame.height()),
                          toQImage(layer.contents));
    }
    return pixmap;
}

} // namespace

Qt::DropActions dropActionsForMask(DragOperationMask mask) {
    Qt::DropActions actions;
    if (mask & DragOperation::copy) {
        actions |= Qt::CopyAction;
    }
    if (mask & DragOperation::link) {
        actions |= Qt::LinkAction;
    }
    if (mask & (DragOperation::move | DragOperation::generic)) {
        actions |= Qt::MoveAction;
    }
    return actions;
}

DragOperationMask operationForDropAction(Qt::DropAction action, DragOperationMask allowed) {
    switch (action) {
    case Qt::CopyAction:
        return DragOperation::copy & allowed;
    case Qt::LinkAction:
        return DragOperation::link & allowed;
    case Qt::MoveAction:
    case Qt::TargetMoveAction:
        // With copy and generic allowed, a move comes back as generic; with copy alone it comes
        // back as none.
        return (allowed & DragOperation::move) ? DragOperation::move : (DragOperation::generic & allowed);
    default:
        return DragOperation::none;
    }
}

DragOperationMask maskForDropActions(Qt::DropActions actions) {
    DragOperationMask mask = DragOperation::none;
    if (actions.testFlag(Qt::CopyAction)) {
        mask |= DragOperation::copy;
    }
    if (actions.testFlag(Qt::LinkAction)) {
        mask |= DragOperation::link;
    }
    if (actions.testFlag(Qt::MoveAction)) {
        mask |= DragOperation::move | DragOperation::generic;
    }
    return mask;
}

QtSystemDrag::QtSystemDrag() : source_(std::make_unique<QObject>()) {}

QtSystemDrag::~QtSystemDrag() = default;

SystemDragResult QtSystemDrag::run(std::span<const PasteboardItem> items, DragOperationMask allowed,
                                   const std::vector<DragImageLayer>& layers, Point location) {
    const Qt::DropActions actions = dropActionsForMask(allowed);
    if (actions == Qt::IgnoreAction) {
        // No drag ran, so the caller's own location is the end point.
        return {DragOperation::none, location};
    }
    auto* drag = new QDrag(source_.get());
    // The QDrag takes ownership of the data.
    drag->setMimeData(mimeDataFromItems(items));
    if (const QPixmap pixmap = picture(layers); !pixmap.isNull()) {
        drag->setPixmap(pixmap);
        drag->setHotSpot(QPoint(pixmap.width() / 2, pixmap.height() / 2));
    }
    // The action proposed when no modifier key chooses one: move first, then copy, then link.
    const Qt::DropAction preferred = actions.testFlag(Qt::MoveAction)   ? Qt::MoveAction
                                     : actions.testFlag(Qt::CopyAction) ? Qt::CopyAction
                                                                        : Qt::LinkAction;
    const Qt::DropAction result = drag->exec(actions, preferred);
    drag->deleteLater();
    // exec() returns only when the drag is over, so the pointer is now where it ended.
    return {operationForDropAction(result, allowed), appKitPointFromQt(QCursor::pos())};
}

} // namespace zelmar::platform::qt
