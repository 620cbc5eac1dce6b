/*
 * Lays out a failure's text under a fixed headline and lets OK accept the dialog, so that a
 * presenter can clean up on QDialog's finished signal.
 */
#include "editor/templates/palette_template_error_sheet.h"

#include "editor/templates/template_sheet_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmar::editor {

PaletteTemplateErrorSheet::PaletteTemplateErrorSheet(const QString& message, QWidget* parent)
    : QDialog(parent), title_(templateSheetHeadline(QStringLiteral("Unable to Transfer Palette Templates"), this)),
      message_(new QLabel(message, this)), ok_(new QPushButton(QStringLiteral("OK"), this)) {
    setWindowModality(Qt::WindowModal);
    setProperty("preventsApplicationTerminationWhenModal", false);
    QVBoxLayout* layout = templateSheetLayout(*this, kWidth);
    // Otherwise QLabel would guess the format, and a message that looks like markup would be
    // rendered instead of shown as written.
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout->addWidget(title_);
    layout->addWidget(message_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    layout->addLayout(buttons);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace zelmar::editor
