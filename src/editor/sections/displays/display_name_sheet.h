#pragma once

// DisplayNameSheet: gives a recorded display a name of the user's, or takes it away. "Edit Display
// Name", "Enter a new name for “<name>”", the field (the display's own name as its placeholder, the
// whole start text selected), "Cancel" (Escape) and "Save" (Return, also Return in the field).
//
// - Any text goes to the store as typed; the store trims it, and an empty one gives the display
//   its own name back. A save the store refuses (the record is gone) keeps the sheet open with
//   "The display could not be renamed." until it closes.
// - The names shown are those of the record when the sheet opened. Window-modal; it keeps the
//   application from quitting while shown. Main thread only.

#include "model/palettes/display_record.h"

#include <QDialog>

class QFontMetrics;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zelmar {
class ZelmarStore;
}

namespace zelmar::editor {

// A display's name as a label shows it: cut in the middle to `width`, and isolated so that
// direction controls inside it cannot reorder the text around it.
QString shownDisplayName(const std::string& name, const QFontMetrics& metrics, int width);

class DisplayNameSheet final : public QDialog {
public:
    static constexpr int kWidth = 430;

    DisplayNameSheet(DisplayRecord display, ZelmarStore& store, QWidget* parent);

    void save();
    const DisplayRecord& display() const { return display_; }
    QLineEdit& nameField() const { return *field_; }
    QLabel& instructionLabel() const { return *instruction_; }
    QLabel& failureLabel() const { return *failure_; }
    QPushButton& cancelButton() const { return *cancel_; }
    QPushButton& saveButton() const { return *save_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    DisplayRecord display_;
    ZelmarStore& store_;
    QLabel* instruction_;
    QLineEdit* field_;
    QLabel* failure_;
    QPushButton* cancel_;
    QPushButton* save_;
    bool shown_ = false;
};

} // namespace zelmar::editor
