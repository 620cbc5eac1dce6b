#include "editor/widgets/typed_value_spin_box.h"

#include <QSignalBlocker>

#include <algorithm>

namespace zelmar::editor {

namespace {

// Far beyond any range a binding clamps to, yet small enough to be shown and typed.
constexpr double kTypedLimit = 1e9;

} // namespace

TypedValueSpinBox::TypedValueSpinBox(ClosedRange steppingRange, QWidget* parent)
    : QDoubleSpinBox(parent), steppingRange_(steppingRange) {
    setRange(-kTypedLimit, kTypedLimit);
    setKeyboardTracking(false);
    connect(this, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        if (onValueChanged) {
            onValueChanged(value);
        }
        // A clamp that leaves the stored value as it was notifies no one, so the box asks.
        if (storedValue) {
            const QSignalBlocker quiet(this);
            setValue(storedValue());
        }
    });
}

void TypedValueSpinBox::stepBy(int steps) {
    // Text typed but not yet sent is the value the step starts from.
    interpretText();
    const double stepped = std::clamp(value() + steps * singleStep(), steppingRange_.lower, steppingRange_.upper);
    if (stepped != value()) {
        setValue(stepped);
    }
    selectAll();
}

QAbstractSpinBox::StepEnabled TypedValueSpinBox::stepEnabled() const {
    if (isReadOnly()) {
        return StepNone;
    }
    StepEnabled enabled = StepNone;
    if (value() > steppingRange_.lower) {
        enabled |= StepDownEnabled;
    }
    if (value() < steppingRange_.upper) {
        enabled |= StepUpEnabled;
    }
    return enabled;
}

} // namespace zelmar::editor
