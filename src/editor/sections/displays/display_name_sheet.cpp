/*
 * Asks for a new display name in a small modal dialog and passes it to the store. The constructor
 * fills the dialog from its own copy of the record, so the texts stay fixed while it is open.
 * Cancel rejects the dialog; the Save button and Return in the field both lead to save(), which
 * closes it on success and otherwise shows the failure line.
 */
#include "editor/sections/displays/display_name_sheet.h"

#include "editor/templates/template_sheet_layout.h"
#include "store/zelmar_store.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmar::editor {

// The isolate marks go on after eliding, so the cut in the middle cannot drop one of the pair.
QString shownDisplayName(const std::string& name, const QFontMetrics& metrics, int width) {
    return QStringLiteral("\u2068") + metrics.elidedText(QString::fromStdString(name), Qt::ElideMiddle, width) +
           QStringLiteral("\u2069");
}

DisplayNameSheet::DisplayNameSheet(DisplayRecord display, ZelmarStore& store, QWidget* parent)
    : QDialog(parent), display_(std::move(display)), store_(store), instruction_(new QLabel(this)),
      field_(new QLineEdit(QString::fromStdString(display_.displayName()), this)),
      failure_(new QLabel(QStringLiteral("The display could not be renamed."), this)),
      cancel_(new QPushButton(QStringLiteral("Cancel"), this)), save_(new QPushButton(QStringLiteral("Save"), this)) {
    setWindowModality(Qt::WindowModal);
    setProperty("preventsApplicationTerminationWhenModal", true);
    QVBoxLayout* layout = templateSheetLayout(*this, kWidth);
    layout->addWidget(templateSheetHeadline(QStringLiteral("Edit Display Name"), this));
    instruction_->setText(QStringLiteral("Enter a new name for “%1”")
                              .arg(shownDisplayName(display_.displayName(), instruction_->fontMetrics(), kWidth)));
    // Plain text keeps a name such as “<b>Desk</b>” as typed; the label's automatic format could
    // take it for rich text.
    instruction_->setTextFormat(Qt::PlainText);
    instruction_->setWordWrap(true);
    layout->addWidget(instruction_);
    field_->setPlaceholderText(QString::fromStdString(display_.fallbackName()));
    field_->setAccessibleName(field_->placeholderText());
    layout->addWidget(field_);
    failure_->setStyleSheet(QStringLiteral("color: red;"));
    failure_->hide();
    layout->addWidget(failure_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* button : {cancel_, save_}) {
        button->setMinimumWidth(50);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    save_->setDefault(true);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    connect(field_, &QLineEdit::returnPressed, this, [this] { save(); });
}

// A window can be shown again, for example after being minimised. The flag limits focusing and
// selecting to the first time, because selecting again would let the next key replace a half-typed
// name.
void DisplayNameSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        field_->setFocus();
        field_->selectAll();
    }
}

void DisplayNameSheet::save() {
    if (store_.renameDisplayRecord(display_.id, field_->text().toStdString())) {
        accept();
        return;
    }
    // The dialog stays open with the typed text, so the user can try again or cancel.
    failure_->show();
}

} // namespace zelmar::editor
