#pragma once

// SimWindowRegistry: our own windows in the simulated window server (WorldWindows), owned by the
// World's own pid. AppKit frames are stored in window-list space, flipped with the primary
// display's height. Unknown window numbers are ignored.

#include "platform/windows/window_registry.h"

namespace zelmar::platform::sim {

class World;

class SimWindowRegistry final : public WindowRegistry {
public:
    explicit SimWindowRegistry(World& world) : world_(world) {}

    WindowNumber registerWindow(const OwnWindowState& state) override;
    void update(WindowNumber number, const OwnWindowState& state) override;
    void unregisterWindow(WindowNumber number) override;
    void order(WindowNumber number, WindowOrdering ordering, WindowNumber relativeTo = 0) override;
    bool addChildWindow(WindowNumber parent, WindowNumber child, WindowOrdering ordering) override;
    void removeChildWindow(WindowNumber parent, WindowNumber child) override;
    void makeKey(WindowNumber number) override;

    std::vector<WindowNumber> ownWindowsFrontToBack() const override;
    Pid ownPid() const override;
    bool isApplicationActive() const override;
    Signal<>& orderChanged() override;
    bool isOnActiveSpace(WindowNumber number) const override;
    Signal<WindowNumber>& occlusionStateChanged() override;

private:
    World& world_;
};

} // namespace zelmar::platform::sim
