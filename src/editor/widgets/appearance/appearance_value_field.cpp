/*
 * Turns typed text and stepper clicks into whole numbers and reports them. Both paths meet in
 * send, which clamps, shows, stores and then notifies. Values from the model come in through
 * setShownValue, which notifies no one. The last value shown or sent is kept in value_: steps
 * count from it, and unreadable text falls back to it.
 */
#include "editor/widgets/appearance/appearance_value_field.h"

#include "ui/views/disabled_reasons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace zelmar::editor {
namespace {

constexpr int kFieldWidth = 30;

} // namespace

// Holds no number: it reports a direction, 1 or -1, and its owner works out the new value.
Stepper::Stepper(const QString& title, QWidget* parent) : QWidget(parent) {
    setAccessibleName(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    up_ = makeButton(Qt::UpArrow, 1);
    down_ = makeButton(Qt::DownArrow, -1);
    layout->addWidget(up_);
    layout->addWidget(down_);
}

QToolButton* Stepper::makeButton(Qt::ArrowType arrow, int direction) {
    auto* button = new QToolButton(this);
    button->setArrowType(arrow);
    // While a button is held, Qt repeats its pressed, released and clicked signals, so one long
    // press can give many steps.
    button->setAutoRepeat(true);
    button->setFixedSize(13, 11);
    // Clicking a button leaves the keyboard focus where it is, so a step doesn't by itself make
    // the text field commit.
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QToolButton::pressed, this, [this] {
        if (onEditingChanged) {
            onEditingChanged(true);
        }
    });
    connect(button, &QToolButton::released, this, [this] {
        if (onEditingChanged) {
            onEditingChanged(false);
        }
    });
    connect(button, &QToolButton::clicked, this, [this, direction] {
        if (onStep) {
            onStep(direction);
        }
    });
    return button;
}

AppearanceValueField::AppearanceValueField(const QString& title, ClosedRange range, const QString& unit,
                                           QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    field_ = new QLineEdit(this);
    field_->setAccessibleName(title);
    field_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field_->setFixedWidth(kFieldWidth);
    field_->setContextMenuPolicy(Qt::NoContextMenu);
    stepper_ = new Stepper(title, this);
    unit_ = new QLabel(unit, this);
    unit_->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(field_);
    layout->addWidget(stepper_);
    layout->addWidget(unit_);

    // Return or loss of focus commits the text; single keystrokes report nothing.
    connect(field_, &QLineEdit::editingFinished, this, [this] { commitText(); });
    // With value 10, step 5 and a stepper range of 0 to 12, a step up proposes 15 and sends 12.
    // Without a stepper range, the clamp in send is the only limit.
    stepper_->onStep = [this](int direction) {
        const double stepped = value_ + direction * step_;
        send(stepperRange_ ? clampedWholeNumber(stepped, *stepperRange_) : stepped);
    };
    stepper_->onEditingChanged = [this](bool editing) {
        if (onEditingChanged) {
            onEditingChanged(editing);
        }
    };
    setRange(range);
    field_->setText(formatted(value_));
}

void AppearanceValueField::setTitleAndUnit(const QString& title, const QString& unit) {
    field_->setAccessibleName(title);
    stepper_->setAccessibleName(title);
    unit_->setText(unit);
}

// Leaves value_ and the text alone; the new limits apply from the next send on.
void AppearanceValueField::setRange(ClosedRange range) {
    range_ = range;
    ui::setDisabledReason(*stepper_, range.lower >= range.upper
                                         ? std::optional(tr("Only one value is available with the current settings"))
                                         : std::nullopt);
}

void AppearanceValueField::setStepping(double step, ClosedRange stepperRange) {
    step_ = step;
    stepperRange_ = stepperRange;
}

// Without grouping, 1250 reads "1250" in any locale rather than "1,250", which wouldn't suit so
// narrow a field.
QString AppearanceValueField::formatted(double value) const {
    QLocale locale = this->locale();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', 0);
}

// The value is always taken over, but the text is kept while the user has unsaved typing, so a
// refresh can't wipe a half-typed number. A field that has focus but no edits still follows the
// model.
void AppearanceValueField::setShownValue(double value) {
    value_ = value;
    if (!field_->hasFocus() || !field_->isModified()) {
        field_->setText(formatted(value));
    }
}

// Reads the text by the widget's locale, so "12,6" in a German one is 12.6 and is sent as 13. The
// finite check is needed besides ok because QLocale also reads "inf" and "nan" as numbers.
void AppearanceValueField::commitText() {
    bool ok = false;
    const double typed = locale().toDouble(field_->text().trimmed(), &ok);
    field_->setModified(false);
    if (!ok || !std::isfinite(typed)) {
        field_->setText(formatted(value_));
        return;
    }
    send(typed);
}

// Text and value_ are set before the callback, so a handler that calls setShownValue has the last
// word. With a range of 1 to 64, 80 is shown and sent as 64.
void AppearanceValueField::send(double proposed) {
    const double accepted = clampedWholeNumber(proposed, range_);
    field_->setText(formatted(accepted));
    value_ = accepted;
    if (onValueChanged) {
        onValueChanged(accepted);
    }
    // A clamp that leaves the stored value as it was notifies no one, so the field asks.
    if (storedValue) {
        // If the binding holds 64 down to 48, the field shows 48 and the next step counts from
        // there.
        setShownValue(storedValue());
    }
}

} // namespace zelmar::editor
