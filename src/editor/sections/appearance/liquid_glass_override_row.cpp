/*
 * Edits one amount through two controls, a slider working in fractions and a field working in
 * percent, next to an on/off switch. Edits leave through two callbacks, and new values come back
 * in through show, so the row stores no amount itself. Both controls report in the same unit, the
 * fraction.
 */
#include "editor/sections/appearance/liquid_glass_override_row.h"

#include "editor/sections/appearance/appearance_percent.h"
#include "editor/widgets/appearance/appearance_slider.h"
#include "editor/widgets/appearance/appearance_value_field.h"
#include "editor/widgets/switch_toggle.h"

#include "model/palettes/palette_appearance.h"

#include "ui/views/disabled_reasons.h"

#include <QHBoxLayout>
#include <QLineEdit>

namespace zelmar::editor {

LiquidGlassOverrideRow::LiquidGlassOverrideRow(QWidget* parent) : QWidget(parent) {
    setObjectName("liquidGlassOverrideRow");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    amount_ = new QWidget;
    auto* group = new QHBoxLayout(amount_);
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(0);
    slider_ = new AppearanceSlider;
    slider_->setObjectName("liquidGlassOverrideSlider");
    slider_->setAccessibleName(tr("Liquid Glass override"));
    slider_->setFixedWidth(105);
    slider_->setBounds({0, 1});
    // The callback is looked up at the time of the edit, so the owner may set onAmountChanged
    // after construction; while it is empty, the edit is dropped.
    slider_->onValueChanged = [this](double fraction) {
        if (onAmountChanged) {
            onAmountChanged(liquidGlassOverrideAmount(fraction));
        }
    };
    group->addWidget(slider_);
    percent_ = new AppearanceValueField(tr("Liquid Glass override percentage"), {0, 100}, {});
    percent_->field()->setObjectName("liquidGlassOverridePercent");
    percent_->setObjectName("liquidGlassOverrideStepper");
    percent_->onValueChanged = [this](double percent) {
        if (onAmountChanged) {
            onAmountChanged(liquidGlassOverrideAmountForPercent(percent));
        }
    };
    group->addWidget(percent_);
    layout->addWidget(amount_);

    switch_ = new SwitchToggle(tr("Liquid Glass override"));
    switch_->setObjectName("liquidGlassOverrideToggle");
    connect(switch_, &SwitchToggle::clicked, this, [this](bool on) {
        if (onSwitchChanged) {
            onSwitchChanged(on);
        }
    });
    layout->addWidget(switch_);
}

// The amount goes through the same function as slider edits, so both controls show a value that an
// edit could also have produced.
void LiquidGlassOverrideRow::show(bool isOn, double amount) {
    const double shown = liquidGlassOverrideAmount(amount);
    slider_->setShownValue(shown);
    // Rounding removes binary error: 0.29 * 100 comes out just below 29, and the field still gets
    // 29.
    percent_->setShownValue(std::round(shown * 100));
    switch_->setCheckedQuietly(isOn);
    // The slider and the field share the container amount_, so one call covers both, while the
    // switch sits outside it and can still turn the override back on.
    ui::setDisabledReason(*amount_, isOn ? std::nullopt
                                         : std::optional(tr("Turn on the Liquid Glass override to adjust its amount")));
}

} // namespace zelmar::editor
