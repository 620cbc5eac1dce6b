#pragma once

// PaletteTemplateErrorSheet: "Unable to Transfer Palette Templates", the failure's text (plain,
// selectable, wrapped inside the 440 pt width) and "OK" (Return), which closes it. Shown as a
// window-modal sheet over its parent; it does not keep the application from quitting. Main
// thread only.

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace zelmar::editor {

class PaletteTemplateErrorSheet final : public QDialog {
public:
    static constexpr int kWidth = 440;

    PaletteTemplateErrorSheet(const QString& message, QWidget* parent);

    QLabel& titleLabel() const { return *title_; }
    QLabel& messageLabel() const { return *message_; }
    QPushButton& okButton() const { return *ok_; }

private:
    QLabel* title_;
    QLabel* message_;
    QPushButton* ok_;
};

} // namespace zelmar::editor
