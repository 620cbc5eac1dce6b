/*
 * Puts a replace-or-delete question to the user and runs the caller's callback on agreement. Both
 * the question and the button title are derived from the action's variant while the sheet is
 * built; afterwards the sheet keeps only the callback, not the action. Cancelling rejects the
 * dialog and leaves the callback unrun.
 */
#include "editor/templates/palette_template_confirmation_sheet.h"

#include "editor/templates/template_sheet_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmar::editor {

std::string PaletteTemplateConfirmation::message(const Action& action) {
    if (const auto* replace = std::get_if<Replace>(&action)) {
        return "Are you sure you want to replace the existing “" + replace->name + "” template?";
    }
    // With Replace ruled out, Delete is the one alternative left; a third added to Action would
    // make std::get throw here.
    const auto& templates = std::get<Delete>(action).templates;
    if (templates.size() == 1) {
        return "Are you sure you want to delete the “" + templates.front().name + "” template?";
    }
    return "Are you sure you want to delete the " + std::to_string(templates.size()) + " selected templates?";
}

std::string PaletteTemplateConfirmation::confirmButtonTitle(const Action& action) {
    if (std::holds_alternative<Replace>(action)) {
        return "Replace";
    }
    // One template gives "Delete Template", three give "Delete 3 Templates"; an empty list would
    // read "Delete 0 Templates".
    const std::size_t count = std::get<Delete>(action).templates.size();
    return count == 1 ? "Delete Template" : "Delete " + std::to_string(count) + " Templates";
}

PaletteTemplateConfirmationSheet::PaletteTemplateConfirmationSheet(PaletteTemplateConfirmation::Action action,
                                                                   std::function<void()> confirm, QWidget* parent)
    : QDialog(parent), onConfirm_(std::move(confirm)),
      message_(templateSheetHeadline(QString::fromStdString(PaletteTemplateConfirmation::message(action)), this)),
      warning_(new QLabel(QStringLiteral("This action cannot be undone."), this)),
      cancel_(new QPushButton(QStringLiteral("Cancel"), this)),
      confirm_(new QPushButton(QString::fromStdString(PaletteTemplateConfirmation::confirmButtonTitle(action)), this)) {
    const bool deletes = std::holds_alternative<PaletteTemplateConfirmation::Delete>(action);
    setWindowModality(Qt::WindowModal);
    setProperty("preventsApplicationTerminationWhenModal", !deletes);
    QVBoxLayout* layout = templateSheetLayout(*this, kWidth);
    // The message quotes a template's name, which would be rendered if it looked like markup.
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    layout->addWidget(message_);
    layout->addWidget(warning_);
    warning_->setVisible(deletes);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    buttons->addWidget(confirm_);
    layout->addLayout(buttons);
    confirm_->setDefault(true);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm_, &QPushButton::clicked, this, [this] {
        // onConfirm_ is emptied before the call, so a second click finds nothing to run; the local
        // keeps the callable alive while it runs.
        if (const std::function<void()> run = std::exchange(onConfirm_, nullptr)) {
            run();
        }
        accept();
    });
}

} // namespace zelmar::editor
