#pragma once

// What the pieces of the folder-contents popup draw alike: their colours (the popup is dark, its
// text white), the selection's rounded rectangle (the system's accent colour as the level was made
// with it, corner radius 7, also for a highlighted sort option), the system symbols they show, user-visible texts from
// the string table, and the calling of a view's callbacks. Main thread only.

#include "items/folder_contents/folder_contents_sort_option.h"

#include "ui/symbols/symbol_catalog.h"

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QString>

class QToolButton;
class QWidget;

#include <string_view>
#include <utility>

namespace zelmar::views {

namespace folder_contents_colors {
inline const QColor primary{255, 255, 255};
inline const QColor secondary{255, 255, 255, 140};
inline const QColor findHighlight{255, 230, 0};
} // namespace folder_contents_colors

// A user-visible text from the string table.
QString folderContentsText(std::string_view key);
QString folderContentsSortOptionTitle(const FolderContentsSortOption& option);

// The accent colour selections are drawn in: the one the level `widget` belongs to was given, else
// the system's default accent (as the dark popup shows it).
QColor folderContentsAccent(const QWidget& widget);
void setFolderContentsAccent(QWidget& level, const QColor& accent);

// The selection's rounded rectangle behind a row or label of `widget`, when selected.
void paintFolderContentsSelection(QPainter& painter, const QWidget& widget, const QRectF& frame, bool isSelected,
                                  double radius = 7);
// A system symbol filling `frame`, in `color`.
void paintFolderContentsSymbol(QPainter& painter, const QRectF& frame, const QString& name, const QColor& color,
                               ui::SymbolRendering rendering = ui::SymbolRendering::monochrome);

// A borderless button that never takes the keyboard, as the popup's small buttons are.
QToolButton* makeFolderContentsButton(QWidget* parent);

// Calls a view's callback through a copy: it may close the level, which clears the callbacks.
template <typename Callback, typename... Arguments> void callBack(const Callback& callback, Arguments&&... arguments) {
    if (callback) {
        const Callback copy = callback;
        copy(std::forward<Arguments>(arguments)...);
    }
}

} // namespace zelmar::views
