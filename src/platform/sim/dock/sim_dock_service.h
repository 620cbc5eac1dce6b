#pragma once

// SimDockService: the DockService facility of the simulated Mac, a view of WorldDock's move
// service and visibility. Calls are logged as "DockService.<name>" (the move with the display).
// The World fault "DockService.sendDisplayMove" makes the service unreachable for one request,
// with the fault's description as the connection's error.

#include "platform/dock/dock_service.h"

namespace zelmar::platform::sim {

class World;

class SimDockService final : public DockService {
public:
    explicit SimDockService(World& world) : world_(world) {}

    std::function<void()> sendDisplayMove(DisplayID display, std::function<void(std::string)> onError) override;
    bool windowsOnScreen() override;
    bool menuWindowsOnScreen() override;
    std::optional<bool> autoHideEnabled() override;
    std::vector<Rect> windowFrames() override;

private:
    World& world_;
};

} // namespace zelmar::platform::sim
