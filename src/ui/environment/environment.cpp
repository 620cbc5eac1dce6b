/*
 * Keeps one set of values at the root and resolves a child's values on demand. System change
 * signals rebuild the root's set through read(), while a child stores only its overrides and asks
 * its parent again on each read, so a change at the root needs no copying down the tree.
 */
#include "ui/environment/environment.h"

#include "foundation/observation/observe.h"

#include <cmath>

namespace zelmar::ui {
namespace {

// The comparison is false for NaN and the second test rejects infinity, so both give 1 and
// pixelLength() can divide by the result.
double validScale(double scale) {
    return scale > 0 && std::isfinite(scale) ? scale : 1;
}

} // namespace

Environment::Environment(platform::SystemAppearance& appearance, double displayScale) {
    EnvironmentValues initial = read(appearance);
    initial.displayScale = validScale(displayScale);
    root_.setSilently(initial);
    auto refresh = [this, &appearance] {
        EnvironmentValues values = read(appearance);
        // read() leaves displayScale at its default of 1, so the current scale is carried over;
        // otherwise an accent colour change would reset a 2x screen to 1.
        values.displayScale = root_.get().displayScale;
        root_.set(values);
    };
    connections_ += appearance.appearanceChanged().connect(refresh);
    connections_ += appearance.systemColorsChanged().connect(refresh);
    connections_ += appearance.displayOptionsChanged().connect(refresh);
}

Environment::Environment(const Environment& parent, EnvironmentOverrides overrides) : parent_(&parent) {
    overrides_.setSilently(std::move(overrides));
}

EnvironmentValues Environment::read(const platform::SystemAppearance& appearance) const {
    EnvironmentValues values;
    const SystemColors colors = appearance.colors();
    values.colorScheme = colors.appearance == Appearance::darkAqua ? ColorScheme::dark : ColorScheme::light;
    values.accentColor = colors.controlAccentColor();
    values.reduceMotion = appearance.reduceMotion();
    values.reduceTransparency = appearance.reduceTransparency();
    return values;
}

EnvironmentValues Environment::values() const {
    if (parent_ == nullptr) {
        return root_.get();
    }
    // The recursion ends at the root and overrides are laid on while returning, so the nearest
    // environment that sets a value wins.
    EnvironmentValues values = parent_->values();
    const EnvironmentOverrides& overrides = overrides_.get();
    if (overrides.colorScheme) {
        values.colorScheme = *overrides.colorScheme;
    }
    if (overrides.reduceMotion) {
        values.reduceMotion = *overrides.reduceMotion;
    }
    if (overrides.displayScale) {
        values.displayScale = *overrides.displayScale;
    }
    return values;
}

void Environment::setDisplayScale(double scale) {
    if (parent_ == nullptr) {
        root_.modify([&](EnvironmentValues& values) { values.displayScale = validScale(scale); });
    } else {
        overrides_.modify([&](EnvironmentOverrides& overrides) { overrides.displayScale = validScale(scale); });
    }
}

// Replaces the whole set: a field left empty goes back to the parent's value, even a child's scale
// given earlier through setDisplayScale().
void Environment::setOverrides(EnvironmentOverrides overrides) {
    if (overrides.displayScale) {
        overrides.displayScale = validScale(*overrides.displayScale);
    }
    overrides_.set(std::move(overrides));
}

// The callbacks hold references, so the environment and the animator must outlive the observation.
ObservationHandle followReduceMotion(Executor& main, const Environment& environment, Animator& animator) {
    animator.setReduceMotion(environment.reduceMotion());
    return observe(
        main, [&environment] { (void)environment.reduceMotion(); },
        [&environment, &animator] { animator.setReduceMotion(environment.reduceMotion()); });
}

} // namespace zelmar::ui
