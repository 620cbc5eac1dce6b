#pragma once

// Pointer presses and drags for offscreen widget tests, sent to the widget as Qt delivers
// them: a press, the moves in between that a real drag makes, a release.

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

namespace zelmar::test_support {

inline void sendMouse(QWidget& widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), QPointF(widget.mapToGlobal(at)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

inline void press(QWidget& widget, QPoint at) {
    sendMouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
}

inline void moveHeld(QWidget& widget, QPoint at) {
    sendMouse(widget, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
}

inline void release(QWidget& widget, QPoint at) {
    sendMouse(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

inline void drag(QWidget& widget, QPoint from, QPoint to, int steps = 4) {
    press(widget, from);
    for (int step = 1; step <= steps; ++step) {
        moveHeld(widget, from + (to - from) * step / steps);
    }
    release(widget, to);
}

} // namespace zelmar::test_support
