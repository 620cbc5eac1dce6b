#pragma once

// Environment: the values views read from their surroundings, as the declarative framework's
// environment holds them: reduce motion, reduce transparency, the colour scheme, the accent colour,
// and the display scale with its pixel length. Reads are observed, so a view that read a value
// redraws when it changes. Main thread only.
//
// - The root environment follows the system appearance (SystemAppearance): its appearance, accent
//   colour and display options, updated on the facility's change events. Its display scale is the
//   screen's, set by the window that owns it (`setDisplayScale`).
// - A child environment answers its parent's values with some overridden (a copy of an icon drawn
//   in the icon's colour scheme). The parent must outlive the child.
// - `followReduceMotion` keeps an animator's reduce-motion switch equal to the environment's.

#include "ui/animation/animator.h"

#include "platform/system/system_appearance.h"

#include "foundation/observation/observation_handle.h"
#include "foundation/observation/observed.h"
#include "foundation/observation/signal.h"

#include <optional>

namespace zelmar::ui {

enum class ColorScheme { light, dark };

struct EnvironmentValues {
    bool reduceMotion = false;
    bool reduceTransparency = false;
    ColorScheme colorScheme = ColorScheme::light;
    Color accentColor = accentColorValue(AccentColor::multicolor, Appearance::aqua);
    double displayScale = 1;

    // The length of one device pixel in points.
    double pixelLength() const { return 1 / displayScale; }
    bool operator==(const EnvironmentValues&) const = default;
};

struct EnvironmentOverrides {
    std::optional<ColorScheme> colorScheme;
    std::optional<bool> reduceMotion;
    std::optional<double> displayScale;

    bool operator==(const EnvironmentOverrides&) const = default;
};

class Environment {
public:
    // The root, following `appearance`, which must outlive it.
    explicit Environment(platform::SystemAppearance& appearance, double displayScale = 1);
    // A child of `parent` with `overrides`.
    Environment(const Environment& parent, EnvironmentOverrides overrides);
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    EnvironmentValues values() const;
    bool reduceMotion() const { return values().reduceMotion; }
    bool reduceTransparency() const { return values().reduceTransparency; }
    ColorScheme colorScheme() const { return values().colorScheme; }
    Color accentColor() const { return values().accentColor; }
    double displayScale() const { return values().displayScale; }
    double pixelLength() const { return values().pixelLength(); }

    // On the root, the screen's scale; on a child, an override. Scales at or below 0 count as 1.
    void setDisplayScale(double scale);
    void setOverrides(EnvironmentOverrides overrides);

private:
    EnvironmentValues read(const platform::SystemAppearance& appearance) const;

    const Environment* parent_ = nullptr;
    Observed<EnvironmentValues> root_;
    Observed<EnvironmentOverrides> overrides_;
    ScopedConnections connections_;
};

// Sets `animator`'s reduce motion to the environment's now and whenever it changes.
ObservationHandle followReduceMotion(Executor& main, const Environment& environment, Animator& animator);

} // namespace zelmar::ui
