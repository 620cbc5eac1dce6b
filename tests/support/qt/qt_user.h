#pragma once

// Acting as the user in Qt tests: an action runs at the next turn of whichever event loop is
// running then (a menu's, a dialog's), so a test can answer what it is about to open.

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace zelmar::test_support {

inline void whenOpen(std::function<void()> act) {
    QTimer::singleShot(0, qApp, std::move(act));
}

inline void pressKey(QWidget& widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(&widget, &press);
}

// Types text one key at a time, as a keyboard sends it: each character goes through the widget's
// own key handling (its validator included).
inline void typeText(QWidget& widget, const QString& text) {
    for (const QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QCoreApplication::sendEvent(&widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QCoreApplication::sendEvent(&widget, &release);
    }
}

// Runs the event loop's pending work, as many turns as it takes to empty it.
inline void settle() {
    for (int turn = 0; turn < 8; ++turn) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

} // namespace zelmar::test_support
