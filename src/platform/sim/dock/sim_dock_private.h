#pragma once

// SimDockPrivate: the DockPrivate facility of the simulated Mac, a view of WorldDock.
//
// - The Dock's rectangle is its resting frame, flipped into window-server space with the primary
//   display's height; a Dock with no display reads as status 0, a zero rectangle and code 0.
// - The available-bounds event is delivered to every installed handler whenever the World's
//   displays change (Dock moves and auto-hide post that notice too), and by `postAvailableBoundsChanged`.
// - Faults (World faults, operation "DockPrivate.<name>"): "resolve" with the symbol name as
//   argument makes that symbol missing; "dockRectWithOrientation", "installAvailableBoundsHandler"
//   and "removeAvailableBoundsHandler" fail with the error's code as status; "deliverWithoutContext"
//   delivers the next event with no user data. Calls are logged as "DockPrivate.<name>".

#include "platform/dock/dock_private.h"

#include "foundation/observation/signal.h"

#include <map>

namespace zelmar::platform::sim {

class World;

class SimDockPrivate final : public DockPrivate {
public:
    explicit SimDockPrivate(World& world);

    bool hasDockRectFunctions() override;
    std::uint32_t mainConnectionID() override;
    DockRectReading dockRectWithOrientation(std::uint32_t connection) override;
    Installation installAvailableBoundsHandler(AvailableBoundsHandler handler, void* userData) override;
    OSStatus removeAvailableBoundsHandler(EventHandlerRef handler) override;

    // Delivers the event to the installed handlers now.
    void postAvailableBoundsChanged();
    std::size_t installedHandlerCount() const { return handlers_.size(); }

private:
    struct Installed {
        AvailableBoundsHandler handler;
        void* userData = nullptr;
    };

    World& world_;
    std::map<EventHandlerRef, Installed> handlers_;
    EventHandlerRef nextRef_ = 1;
    Connection displaysChanged_;
};

} // namespace zelmar::platform::sim
