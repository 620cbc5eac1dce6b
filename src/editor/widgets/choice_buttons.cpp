/*
 * Keeps a set of checkable buttons in one exclusive group, each carrying its value as a dynamic
 * property. Clicks come back through the group's `buttonClicked`, which reads that property and
 * calls `onChoice`; `setCurrentValue` only changes check states, which that signal does not
 * report. The two subclasses differ just in the layout and the kind of button they hand to
 * `addButton`.
 */
#include "editor/widgets/choice_buttons.h"

#include "editor/widgets/symbol_icon.h"

#include <QBoxLayout>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>

namespace zelmar::editor {
namespace {

constexpr const char* kValueProperty = "zelmarChoiceValue";

} // namespace

ChoiceButtons::ChoiceButtons(const QString& title, QBoxLayout* layout, QWidget* parent)
    : QWidget(parent), layout_(layout) {
    setAccessibleName(title);
    setLayout(layout_);
    layout_->setContentsMargins(0, 0, 0, 0);
    group_.setExclusive(true);
    connect(&group_, &QButtonGroup::buttonClicked, this, [this](QAbstractButton* button) {
        if (onChoice) {
            onChoice(button->property(kValueProperty));
        }
    });
}

// Values should differ within a group: `setCurrentValue` checks each button whose value matches,
// while `choose` stops at the first.
void ChoiceButtons::addButton(QAbstractButton* button, const QVariant& value) {
    button->setCheckable(true);
    button->setProperty(kValueProperty, value);
    group_.addButton(button);
    layout_->addWidget(button);
}

void ChoiceButtons::setCurrentValue(const QVariant& value) {
    const QSignalBlocker quiet(&group_);
    // An exclusive group cannot show no choice; it is lifted while every button is unchecked.
    group_.setExclusive(false);
    for (QAbstractButton* button : group_.buttons()) {
        button->setChecked(button->property(kValueProperty) == value);
    }
    // Exclusive again before returning, so the next click unchecks the button set here. If no
    // value matched, all stay unchecked and `currentValue` gives an invalid QVariant.
    group_.setExclusive(true);
}

QVariant ChoiceButtons::currentValue() const {
    QAbstractButton* checked = group_.checkedButton();
    return checked ? checked->property(kValueProperty) : QVariant();
}

bool ChoiceButtons::choose(const QVariant& value) {
    for (QAbstractButton* button : group_.buttons()) {
        if (button->property(kValueProperty) == value) {
            // `click()` does nothing on a disabled button, so the caller is told that no choice
            // was made.
            if (!button->isEnabled()) {
                return false;
            }
            // Goes through `buttonClicked` and so reaches `onChoice`, even if this button was
            // already checked.
            button->click();
            return true;
        }
    }
    return false;
}

RadioGroup::RadioGroup(const QString& title, QWidget* parent) : ChoiceButtons(title, new QVBoxLayout, parent) {}

void RadioGroup::addOption(const QString& title, const QVariant& value) {
    addButton(new QRadioButton(title, this), value);
}

SegmentedControl::SegmentedControl(const QString& title, QWidget* parent)
    : ChoiceButtons(title, new QHBoxLayout, parent) {
    layout()->setSpacing(0);
}

void SegmentedControl::addSegment(const QString& title, const QVariant& value, const QString& symbol) {
    auto* segment = new QToolButton(this);
    segment->setAccessibleName(title);
    segment->setAutoRaise(false);
    if (!symbol.isEmpty()) {
        segment->setIcon(symbolIcon(symbol, 14, palette().color(QPalette::ButtonText)));
        segment->setToolButtonStyle(Qt::ToolButtonIconOnly);
    } else {
        segment->setText(title);
        segment->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    addButton(segment, value);
}

} // namespace zelmar::editor
