/*
 * Keeps the appearance, the accent and the display options as plain values which the getters hand
 * back. A setter stores its value first and emits afterwards, so a listener that reads the state
 * from inside its handler sees the new one. Setting the value already held emits too.
 */
#pragma once

// A SystemAppearance whose state a test sets directly; each setter emits the facility's event.

#include "platform/system/system_appearance.h"

namespace zelmar::test_support {

class FakeSystemAppearance final : public platform::SystemAppearance {
public:
    Appearance effectiveAppearance() const override { return appearance_; }
    AccentColor accentColor() const override { return accent_; }
    bool reduceTransparency() const override { return reduceTransparency_; }
    bool reduceMotion() const override { return reduceMotion_; }
    Signal<>& appearanceChanged() override { return appearanceChanged_; }
    Signal<>& systemColorsChanged() override { return systemColorsChanged_; }
    Signal<>& displayOptionsChanged() override { return displayOptionsChanged_; }

    void setAppearance(Appearance appearance) {
        appearance_ = appearance;
        appearanceChanged_.emit();
    }
    void setAccent(AccentColor accent) {
        accent_ = accent;
        systemColorsChanged_.emit();
    }
    // Motion comes first, transparency second. Both are stored before the single emit, so no
    // listener sees one new and one old option.
    void setDisplayOptions(bool reduceMotion, bool reduceTransparency) {
        reduceMotion_ = reduceMotion;
        reduceTransparency_ = reduceTransparency;
        displayOptionsChanged_.emit();
    }

private:
    // What a new fake reports before a test calls a setter; no signal announces it.
    Appearance appearance_ = Appearance::aqua;
    AccentColor accent_ = AccentColor::multicolor;
    bool reduceMotion_ = false;
    bool reduceTransparency_ = false;
    Signal<> appearanceChanged_;
    Signal<> systemColorsChanged_;
    Signal<> displayOptionsChanged_;
};

} // namespace zelmar::test_support
