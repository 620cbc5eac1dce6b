#pragma once

// The layout the template sheets and panels share: a fixed width, 24 pt insets, 16 pt between
// rows, and a bold headline that wraps. Main thread only.

#include <QString>

class QLabel;
class QVBoxLayout;
class QWidget;

namespace zelmar::editor {

QVBoxLayout* templateSheetLayout(QWidget& sheet, int width);
QLabel* templateSheetHeadline(const QString& text, QWidget* parent);

} // namespace zelmar::editor
