#pragma once

// SimScreens: the Screens facility of the simulated Mac, a view of WorldDisplays and WorldDock.
// Visible frames leave out the menu bar (24 points) and the Dock's reservation on its display.
// A display whose identity is pending reports no UUID, unknown numbers and a blank name; one whose
// number is pending reports no display ID. `screens()` calls are not logged (they are many and
// side-effect free).

#include "platform/windows/screens.h"

namespace zelmar::platform::sim {

class World;

class SimScreens final : public Screens {
public:
    explicit SimScreens(World& world) : world_(world) {}

    std::vector<ScreenInfo> screens() const override;
    Signal<>& screenParametersChanged() override;
    std::optional<std::uint64_t> revision() const override;

private:
    World& world_;
};

} // namespace zelmar::platform::sim
