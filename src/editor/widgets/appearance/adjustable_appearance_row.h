#pragma once

// AdjustableAppearanceRow: the editor's row for one real-valued appearance setting: a label with
// help, the appearance slider, the whole-number field with stepper and unit, optionally a switch
// that enables the setting (the controls are disabled with "Turn on “<title>” to adjust its value"
// while it is off; the switch itself never is), and optionally an accessory below.
//
// The row holds no value of its own: it reports writes through `onValueChanged` (the slider's
// rounded, the field's and the stepper's rounded and clamped) and shows what `setValue` gives it,
// so a change made elsewhere (another editor, a live sizing session) shows at the next refresh.
// The slider and the stepper report editing through `onEditingChanged`. Main thread only.

#include "editor/widgets/whole_number.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace zelmar::editor {

class AppearanceSlider;
class AppearanceValueField;
class SwitchToggle;

struct AdjustableAppearanceRowOptions {
    QString title;
    // Base of the controls' object names: the slider's is this + "Slider", the switch's + "Toggle".
    QString accessibilityIdentifier;
    ClosedRange range;
    QString unit;
    int sliderWidth = 160;
    QString help;
    bool hasSwitch = false;
    // Runs the row's "Help" menu items; none gives no menu.
    std::function<void()> openHelp;
};

class AdjustableAppearanceRow final : public QWidget {
public:
    explicit AdjustableAppearanceRow(AdjustableAppearanceRowOptions options, QWidget* parent = nullptr);

    std::function<void(double value)> onValueChanged;
    std::function<void(bool isEditing)> onEditingChanged;
    std::function<void(bool isOn)> onSwitchChanged;

    void setValue(double value);
    void setRange(ClosedRange range);
    void setSwitchOn(bool isOn);
    void setAccessory(QWidget* accessory);

    QLabel* label() const { return label_; }
    QWidget* controls() const { return controls_; }
    AppearanceSlider* slider() const { return slider_; }
    AppearanceValueField* valueField() const { return field_; }
    SwitchToggle* switchToggle() const { return switch_; }

private:
    void updateSwitchReason(bool isOn);

    AdjustableAppearanceRowOptions options_;
    QLabel* label_;
    QWidget* controls_;
    AppearanceSlider* slider_;
    AppearanceValueField* field_;
    SwitchToggle* switch_ = nullptr;
};

} // namespace zelmar::editor
