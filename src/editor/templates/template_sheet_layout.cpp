/*
 * Gives a template sheet its shared frame: the layout is installed on the sheet, which owns it,
 * the caller adds the rows, and a long headline wraps within the fixed width.
 */
#include "editor/templates/template_sheet_layout.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zelmar::editor {

QVBoxLayout* templateSheetLayout(QWidget& sheet, int width) {
    sheet.setFixedWidth(width);
    auto* layout = new QVBoxLayout(&sheet);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    return layout;
}

QLabel* templateSheetHeadline(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

} // namespace zelmar::editor
