#pragma once

// AppearanceValueField: a whole-number text field in the user's locale (no grouping, no fraction
// digits, 30 pt, trailing-aligned), a stepper and a unit. Whatever the field or the stepper sends
// is rounded (halves away from zero) and clamped to the range. Text that does not read as a
// finite number leaves the value unchanged and shows it again; a range holding one value disables
// the stepper with its reason, while the field stays editable and stores that one value. A
// binding that clamps further than the field's range sets `storedValue`: after each value is sent,
// the field shows what the binding then holds, also when that did not change. The stepper reports
// editing around its presses; the field does not. Main thread only.

#include "editor/widgets/whole_number.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace zelmar::editor {

class Stepper final : public QWidget {
public:
    explicit Stepper(const QString& title, QWidget* parent = nullptr);

    std::function<void(int direction)> onStep;
    std::function<void(bool isEditing)> onEditingChanged;

    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

private:
    QToolButton* makeButton(Qt::ArrowType arrow, int direction);

    QToolButton* up_;
    QToolButton* down_;
};

class AppearanceValueField final : public QWidget {
public:
    AppearanceValueField(const QString& title, ClosedRange range, const QString& unit, QWidget* parent = nullptr);

    std::function<void(double value)> onValueChanged;
    std::function<void(bool isEditing)> onEditingChanged;
    // What the binding holds once `onValueChanged` returned; none: the value sent is shown.
    std::function<double()> storedValue;

    void setRange(ClosedRange range);
    ClosedRange range() const { return range_; }
    // The field's and the stepper's (hidden) title and the unit, for rows whose value changes kind.
    void setTitleAndUnit(const QString& title, const QString& unit);
    // The stepper's step and its own range (the field's range by default); rows whose stepper is
    // narrower than what may be typed set both.
    void setStepping(double step, ClosedRange stepperRange);
    // Shows a value from the model without reporting it (unless the user is typing).
    void setShownValue(double value);
    double shownValue() const { return value_; }

    QLineEdit* field() const { return field_; }
    Stepper* stepper() const { return stepper_; }
    QLabel* unitLabel() const { return unit_; }

private:
    void commitText();
    void send(double proposed);
    QString formatted(double value) const;

    ClosedRange range_;
    double step_ = 1;
    std::optional<ClosedRange> stepperRange_;
    double value_ = 0;
    QLineEdit* field_;
    Stepper* stepper_;
    QLabel* unit_;
};

} // namespace zelmar::editor
