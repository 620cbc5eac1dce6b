#pragma once

// SimAlerts: alerts on the simulated Mac, answered as WorldUserInterface scripts them. A modal
// alert is answered at once; a sheet's completion runs at the next turn of the main executor.
// Each is logged as "Alerts" "runModal" or "beginSheet" with the message, and its response.

#include "platform/ui/alerts.h"

namespace zelmar::platform::sim {

class World;

class SimAlerts final : public Alerts {
public:
    explicit SimAlerts(World& world) : world_(world) {}

    ModalResponse runModal(const Alert& alert) override;
    void beginSheet(const Alert& alert, WindowNumber parent, std::function<void(ModalResponse)> completion) override;

private:
    World& world_;
};

} // namespace zelmar::platform::sim
