#pragma once

// The layout the template sheets and panels share: a fixed width, 24 pt insets, 16 pt between
// rows, and a bold headline that wraps; and how they are presented. Main thread only.

#include <QDialog>
#include <QPointer>
#include <QString>

class QLabel;
class QVBoxLayout;
class QWidget;

namespace zelmar::editor {

QVBoxLayout* templateSheetLayout(QWidget& sheet, int width);
QLabel* templateSheetHeadline(const QString& text, QWidget* parent);

// Opens `sheet` and keeps it in `holder` while it shows: closing it clears the holder at once, so
// the flow can present again before the closed sheet is deleted, later. While `owner` lives.
template <typename Sheet> void presentSheet(QPointer<Sheet>& holder, Sheet* sheet, QObject& owner) {
    holder = sheet;
    QObject::connect(sheet, &QDialog::finished, &owner, [&holder, sheet] {
        if (holder == sheet) {
            holder.clear();
        }
        sheet->deleteLater();
    });
    sheet->open();
}

} // namespace zelmar::editor
