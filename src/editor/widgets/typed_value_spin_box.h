#pragma once

// TypedValueSpinBox: a floating-point field with a stepper whose text takes any finite number, so
// that the binding it writes through clamps what was typed (and says so), instead of the field
// dropping the keystroke that leaves its range. Only the stepper stops at the ends of the stepping
// range. A typed value is sent when the user presses Return or leaves the field, not on every
// keystroke, so that a clamped value shown back does not overwrite the text being typed. Values go
// out through `onValueChanged`; with `storedValue` set the box then shows what the binding holds,
// also when a clamp left that as it was. Main thread only.

#include "editor/widgets/whole_number.h"

#include <QDoubleSpinBox>

#include <functional>

namespace zelmar::editor {

class TypedValueSpinBox final : public QDoubleSpinBox {
public:
    explicit TypedValueSpinBox(ClosedRange steppingRange, QWidget* parent = nullptr);

    std::function<void(double value)> onValueChanged;
    // What the binding holds once `onValueChanged` returned; none: the value sent stays shown.
    std::function<double()> storedValue;

    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override;

private:
    ClosedRange steppingRange_;
};

} // namespace zelmar::editor
