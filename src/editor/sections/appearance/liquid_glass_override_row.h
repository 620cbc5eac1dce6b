#pragma once

// LiquidGlassOverrideRow: "Liquid Glass override": the amount as a slider (a fraction, 105 pt) and
// as a whole percentage with a stepper (0...100), then the switch. While the override is off the
// amount group is disabled with "Turn on the Liquid Glass override to adjust its amount"; the
// switch never is. It shows what `show` gives it and reports writes, already repaired (see
// appearance_percent.h); turning the override off keeps the amount. Main thread only.

#include <QWidget>

#include <functional>

namespace zelmar::editor {

class AppearanceSlider;
class AppearanceValueField;
class SwitchToggle;

class LiquidGlassOverrideRow final : public QWidget {
public:
    explicit LiquidGlassOverrideRow(QWidget* parent = nullptr);

    std::function<void(double amount)> onAmountChanged;
    std::function<void(bool isOn)> onSwitchChanged;

    void show(bool isOn, double amount);

    QWidget* amountGroup() const { return amount_; }
    AppearanceSlider* slider() const { return slider_; }
    AppearanceValueField* percentField() const { return percent_; }
    SwitchToggle* switchToggle() const { return switch_; }

private:
    QWidget* amount_;
    AppearanceSlider* slider_;
    AppearanceValueField* percent_;
    SwitchToggle* switch_;
};

} // namespace zelmar::editor
