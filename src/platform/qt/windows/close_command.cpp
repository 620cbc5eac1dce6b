/*
 * Picks the window a Close command is meant for and asks it to close, unless a popup is open or
 * the window is not closable.
 */
#include "platform/qt/windows/close_command.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace zelmar::platform::qt {

namespace {

// Null when the native window belongs to no top-level widget; the command then closes nothing.
QWidget* widgetOf(QWindow& window) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowHandle() == &window) {
            return widget;
        }
    }
    return nullptr;
}

} // namespace

bool isClosableWindow(const QWidget& window) {
    const Qt::WindowType type = window.windowType();
    return window.isWindow() && window.isVisible() && (type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet) &&
           !window.windowFlags().testFlag(Qt::FramelessWindowHint);
}

bool closeKeyWindow(QWindow& reached) {
    if (QApplication::activePopupWidget() != nullptr) {
        return false;
    }
    QWidget* window = QApplication::activeWindow();
    if (window == nullptr) {
        window = widgetOf(reached);
    }
    if (window == nullptr || !isClosableWindow(*window)) {
        return false;
    }
    // The window's close event runs its rules; one that refuses stays open.
    window->close();
    // True means the window was asked, even if its close event refused.
    return true;
}

} // namespace zelmar::platform::qt
