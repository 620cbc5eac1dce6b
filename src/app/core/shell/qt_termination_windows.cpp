/*
 * Describes Qt's top-level widgets as numbered records and links window-modal sheets with their
 * parents in both directions. Number n is stored at index n - 1, and the reverse lookup reads Qt's
 * list again, so it finds the same window only while that list is unchanged.
 */
#include "app/core/shell/qt_termination_windows.h"

#include <QApplication>
#include <QVariant>
#include <QWidget>

#include <map>

namespace zelmar::app {

namespace {

// The sheet's parent window: the window of the widget it is modal over.
QWidget* sheetParent(const QWidget& window) {
    if (!window.isVisible() || window.windowModality() != Qt::WindowModal || !window.parentWidget()) {
        return nullptr;
    }
    return window.parentWidget()->window();
}

} // namespace

std::vector<TerminationWindow> qtTerminationWindows() {
    // Without an instance, or with a QCoreApplication that has no widgets, the cast yields null.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return {};
    }
    const QWidgetList widgets = QApplication::topLevelWidgets();
    std::map<const QWidget*, platform::WindowNumber> numbers;
    // Numbering is a separate pass because a sheet may come before its parent in the list.
    for (qsizetype index = 0; index < widgets.size(); ++index) {
        numbers[widgets[index]] = static_cast<platform::WindowNumber>(index + 1);
    }
    std::vector<TerminationWindow> windows(static_cast<std::size_t>(widgets.size()));
    for (qsizetype index = 0; index < widgets.size(); ++index) {
        const QWidget& widget = *widgets[index];
        TerminationWindow& window = windows[static_cast<std::size_t>(index)];
        window.number = numbers[&widget];
        const QVariant prevents = widget.property("preventsApplicationTerminationWhenModal");
        // An unset property gives an invalid QVariant, which counts as true.
        window.preventsApplicationTerminationWhenModal = !prevents.isValid() || prevents.toBool();
        // For a window that is not a sheet the key is null, which is never in the map.
        const auto parent = numbers.find(sheetParent(widget));
        if (parent != numbers.end()) {
            window.sheetParent = parent->second;
            // A sheet at index 0 over a parent at index 2 gets sheetParent 3, and windows[2] gets
            // attachedSheet 1. With two sheets on one parent, the later one in the list is kept.
            windows[static_cast<std::size_t>(parent->second - 1)].attachedSheet = window.number;
        }
    }
    return windows;
}

QWidget* qtTopLevelWindow(platform::WindowNumber number) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return nullptr;
    }
    const QWidgetList widgets = QApplication::topLevelWidgets();
    if (number < 1 || number > static_cast<platform::WindowNumber>(widgets.size())) {
        return nullptr;
    }
    return widgets[static_cast<qsizetype>(number - 1)];
}

} // namespace zelmar::app
