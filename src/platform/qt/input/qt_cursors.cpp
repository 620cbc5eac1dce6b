#include "platform/qt/input/qt_cursors.h"

#include <QCursor>
#include <QGuiApplication>

namespace zelmar::platform::qt {

Qt::CursorShape qtCursorShape(Cursor cursor) {
    switch (cursor) {
    case Cursor::arrow:
        return Qt::ArrowCursor;
    case Cursor::openHand:
        return Qt::OpenHandCursor;
    case Cursor::closedHand:
        return Qt::ClosedHandCursor;
    case Cursor::pointingHand:
        return Qt::PointingHandCursor;
    case Cursor::resizeLeft:
    case Cursor::resizeRight:
    case Cursor::resizeLeftRight:
        return Qt::SizeHorCursor;
    case Cursor::resizeUp:
    case Cursor::resizeDown:
    case Cursor::resizeUpDown:
        return Qt::SizeVerCursor;
    case Cursor::operationNotAllowed:
        return Qt::ForbiddenCursor;
    }
    return Qt::ArrowCursor;
}

void showCursor(Cursor cursor) {
    const QCursor* shown = QGuiApplication::overrideCursor();
    if (cursor == Cursor::arrow) {
        while (QGuiApplication::overrideCursor() != nullptr) {
            QGuiApplication::restoreOverrideCursor();
        }
        return;
    }
    const Qt::CursorShape shape = qtCursorShape(cursor);
    // Told on every pointer move; setting a cursor sends it to each window. Compared with what Qt
    // shows rather than what was last asked, since Qt's own drags change the override too.
    if (shown == nullptr) {
        QGuiApplication::setOverrideCursor(QCursor(shape));
    } else if (shown->shape() != shape) {
        QGuiApplication::changeOverrideCursor(QCursor(shape));
    }
}

} // namespace zelmar::platform::qt
