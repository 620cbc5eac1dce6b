#pragma once

// PaletteTemplateConfirmationSheet: asks before a template is replaced or templates are deleted.
// The question (and, for a deletion, "This action cannot be undone."), "Cancel" (Escape) and the
// destructive confirm button (Return), which runs `confirm` once and then closes the sheet. Shown
// window-modal over its presenter; only a replacement keeps the application from quitting. Main
// thread only.

#include "model/templates/palette_template.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <string>
#include <variant>
#include <vector>

class QLabel;
class QPushButton;

namespace zelmar::editor {

struct PaletteTemplateConfirmation {
    struct Replace {
        std::string name;
    };
    struct Delete {
        std::vector<PaletteTemplate> templates;
    };
    using Action = std::variant<Replace, Delete>;

    static std::string message(const Action& action);
    static std::string confirmButtonTitle(const Action& action);
};

class PaletteTemplateConfirmationSheet final : public QDialog {
public:
    static constexpr int kWidth = 440;

    PaletteTemplateConfirmationSheet(PaletteTemplateConfirmation::Action action, std::function<void()> confirm,
                                     QWidget* parent);

    QLabel& messageLabel() const { return *message_; }
    QLabel& warningLabel() const { return *warning_; }
    QPushButton& cancelButton() const { return *cancel_; }
    QPushButton& confirmButton() const { return *confirm_; }

private:
    std::function<void()> onConfirm_;
    QLabel* message_;
    QLabel* warning_;
    QPushButton* cancel_;
    QPushButton* confirm_;
};

} // namespace zelmar::editor
