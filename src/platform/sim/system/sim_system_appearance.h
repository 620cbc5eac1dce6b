/*
 * Declares a stateless adapter: queries and signals alike go through one World reference, so
 * instances made for the same World agree.
 */
#pragma once

// SimSystemAppearance: the SystemAppearance facility of the simulated Mac, a view of
// WorldAppearance.

#include "platform/system/system_appearance.h"

namespace zelmar::platform::sim {

class World;

class SimSystemAppearance final : public SystemAppearance {
public:
    explicit SimSystemAppearance(World& world) : world_(world) {}

    Appearance effectiveAppearance() const override;
    AccentColor accentColor() const override;
    bool reduceTransparency() const override;
    bool reduceMotion() const override;
    Signal<>& appearanceChanged() override;
    Signal<>& systemColorsChanged() override;
    Signal<>& displayOptionsChanged() override;
    std::optional<IconAppearanceConfiguration> iconAppearanceConfiguration() const override;
    Signal<>& iconAppearanceConfigurationChanged() override;
    // Gives no colour when conversion is set to fail, so callers must handle an empty result.
    std::optional<Color> toSRGB(const Color& color) const override;

private:
    // Borrowed, not owned: the World must outlive this object and the signal references it
    // returns.
    World& world_;
};

} // namespace zelmar::platform::sim
