/*
 * Builds the question and ties `confirm` to a click on the destructive button alone, so closing
 * the box any other way runs nothing.
 */
#include "editor/widgets/confirmation_dialog.h"

#include "platform/qt/ui/message_box_bounds.h"

#include <QMessageBox>
#include <QPushButton>

namespace zelmar::editor {

QMessageBox* confirmationDialog(QWidget* parent, const QString& title, const QString& message, const QString& action,
                                std::function<void()> confirm) {
    auto* box = new QMessageBox(parent);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->setText(title);
    box->setInformativeText(message);
    box->setTextFormat(Qt::PlainText);
    // The texts name palettes, presets and displays, which can be of any length.
    platform::qt::fitMessageBoxToScreen(*box);
    QPushButton* destructive = box->addButton(action, QMessageBox::DestructiveRole);
    box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(QMessageBox::Cancel);
    // `confirm` is called without a check, so it must hold a function. The connection keeps it,
    // with all it captures, until the box is deleted; closing the box does not delete it.
    QObject::connect(destructive, &QPushButton::clicked, box, [confirm = std::move(confirm)] { confirm(); });
    return box;
}

} // namespace zelmar::editor
