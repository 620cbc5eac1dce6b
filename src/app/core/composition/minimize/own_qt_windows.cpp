/*
 * Collects the minimized top-level widgets first and then restores them one by one, checking for
 * cancellation before each.
 */
#include "app/core/composition/minimize/own_qt_windows.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace zelmar::app {

std::size_t restoreOwnQtWindows(const std::function<bool()>& cancelled) {
    // Showing one widget may destroy another; a QPointer turns null then, and that widget is
    // skipped and not counted.
    std::vector<QPointer<QWidget>> minimized;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isWindow() && widget->isMinimized()) {
            minimized.emplace_back(widget);
        }
    }
    std::size_t restored = 0;
    for (const QPointer<QWidget>& widget : minimized) {
        if (cancelled()) {
            break;
        }
        if (widget) {
            widget->showNormal();
            ++restored;
        }
    }
    return restored;
}

} // namespace zelmar::app
