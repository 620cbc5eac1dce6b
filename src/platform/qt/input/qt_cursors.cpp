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
    const bool overridden = QGuiApplication::overrideCursor() != nullptr;
    if (cursor == Cursor::arrow) {
        while (QGuiApplication::overrideCursor() != nullptr) {
            QGuiApplication::restoreOverrideCursor();
        }
    } else if (overridden) {
        QGuiApplication::changeOverrideCursor(QCursor(qtCursorShape(cursor)));
    } else {
        QGuiApplication::setOverrideCursor(QCursor(qtCursorShape(cursor)));
    }
}

} // namespace zelmar::platform::qt
