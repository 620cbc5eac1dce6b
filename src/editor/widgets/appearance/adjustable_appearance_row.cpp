/*
 * Wires a slider, a number field and an optional switch into one row that passes each user change
 * on through its own callbacks. Slider and field don't talk to each other: a change in one reaches
 * the other when the owner answers with setValue. The switch enables or disables the container
 * holding both, through updateSwitchReason.
 */
#include "editor/widgets/appearance/adjustable_appearance_row.h"

#include "editor/widgets/appearance/appearance_slider.h"
#include "editor/widgets/appearance/appearance_value_field.h"
#include "editor/widgets/help/help_button.h"
#include "editor/widgets/switch_toggle.h"

#include "ui/views/disabled_reasons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace zelmar::editor {

AdjustableAppearanceRow::AdjustableAppearanceRow(AdjustableAppearanceRowOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 6, 10, 6);
    auto* line = new QHBoxLayout;
    line->setSpacing(12);
    column->addLayout(line);

    label_ = new QLabel(options_.title, this);
    ui::setControlHelp(*label_, options_.help);
    line->addWidget(label_);
    line->addStretch(1);

    // Slider and field share this container so that one disabled reason covers both. The switch is
    // added to the line outside it and so stays usable while the setting is off.
    controls_ = new QWidget(this);
    auto* group = new QHBoxLayout(controls_);
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(2);
    slider_ = new AppearanceSlider(controls_);
    slider_->setFixedWidth(options_.sliderWidth);
    slider_->setAccessibleName(options_.title);
    slider_->setObjectName(options_.accessibilityIdentifier + QStringLiteral("Slider"));
    field_ = new AppearanceValueField(options_.title, options_.range, options_.unit, controls_);
    group->addWidget(slider_);
    group->addWidget(field_);
    ui::setControlHelp(*controls_, options_.help);
    line->addWidget(controls_);

    if (options_.openHelp) {
        for (QWidget* helped : {static_cast<QWidget*>(label_), static_cast<QWidget*>(slider_),
                                static_cast<QWidget*>(field_->stepper()), static_cast<QWidget*>(field_->unitLabel())}) {
            installHelpContextMenu(*helped, options_.openHelp);
        }
    }
    if (options_.hasSwitch) {
        switch_ = new SwitchToggle(options_.title, this);
        switch_->setObjectName(options_.accessibilityIdentifier + QStringLiteral("Toggle"));
        ui::setControlHelp(*switch_, options_.help);
        if (options_.openHelp) {
            installHelpContextMenu(*switch_, options_.openHelp);
        }
        // The controls change state before onSwitchChanged runs, so its handler finds them already
        // enabled or disabled.
        connect(switch_, &SwitchToggle::toggled, this, [this](bool isOn) {
            updateSwitchReason(isOn);
            if (onSwitchChanged) {
                onSwitchChanged(isOn);
            }
        });
        line->addWidget(switch_);
        // A row with a switch starts as off until setSwitchOn or the user turns it on.
        updateSwitchReason(false);
    }

    // The slider moves in hundredths, so a drag to 12.37 is sent as 12. The knob stays at 12.37
    // until setValue(12) comes back.
    slider_->onValueChanged = [this](double value) {
        if (onValueChanged) {
            onValueChanged(roundedWholeNumber(value));
        }
    };
    slider_->onEditingChanged = [this](bool editing) {
        if (onEditingChanged) {
            onEditingChanged(editing);
        }
    };
    field_->onValueChanged = [this](double value) {
        if (onValueChanged) {
            onValueChanged(value);
        }
    };
    // Copies the slider's handler, so it must follow that assignment. The handler looks up the
    // row's onEditingChanged when it runs, so a callback set after construction is still reached.
    field_->onEditingChanged = slider_->onEditingChanged;
    setRange(options_.range);
}

void AdjustableAppearanceRow::setValue(double value) {
    slider_->setShownValue(value);
    field_->setShownValue(value);
}

// Call this before setValue when both change: the slider holds a value to its current bounds. With
// 0 to 10 in force, setValue(50) leaves the knob at 10, and widening the range later doesn't move
// it to 50.
void AdjustableAppearanceRow::setRange(ClosedRange range) {
    options_.range = range;
    slider_->setBounds(range);
    field_->setRange(range);
}

// Without a switch this must do nothing, or the controls would be disabled with no way to turn
// them on.
void AdjustableAppearanceRow::setSwitchOn(bool isOn) {
    if (!switch_) {
        return;
    }
    switch_->setCheckedQuietly(isOn);
    updateSwitchReason(isOn);
}

void AdjustableAppearanceRow::updateSwitchReason(bool isOn) {
    ui::setDisabledReason(*controls_, isOn ? std::nullopt
                                           : std::optional(tr("Turn on “%1” to adjust its value").arg(options_.title)));
}

// The accessory must not be null. The row becomes its parent and so deletes it; a further call
// adds another one below the first.
void AdjustableAppearanceRow::setAccessory(QWidget* accessory) {
    accessory->setParent(this);
    layout()->addWidget(accessory);
}

} // namespace zelmar::editor
