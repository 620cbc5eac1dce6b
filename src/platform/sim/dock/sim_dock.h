#pragma once

// SimDock: the Dock facility of the simulated Mac, a view of WorldDock's tiles, their status labels
// and its Handoff item, behind the World's Accessibility trust. Calls are logged as "Dock.<name>".
// The program's own badge is the status label of the main bundle's identifier.

#include "platform/dock/dock.h"

namespace zelmar::platform::sim {

class World;

class SimDock final : public Dock {
public:
    explicit SimDock(World& world);

    std::map<std::string, std::string> statusLabels() const override;
    std::optional<HandoffItem> handoffItem() const override;
    bool pressHandoffItem() override;
    void setOwnTileBadgeLabel(std::optional<std::string> label) override;
    Signal<>& changed() override;

private:
    World& world_;
};

} // namespace zelmar::platform::sim
