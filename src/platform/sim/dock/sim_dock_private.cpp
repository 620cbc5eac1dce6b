/*
 * Reads the Dock's rectangle from the world's placement and keeps a table of available-bounds
 * handlers, to which it delivers an event on each display change. The symbol check, the rectangle
 * read, installing, removing and delivery each ask the world's faults whether to misbehave, and
 * log the outcome. A faulted install adds no handler, and a faulted removal leaves the handler in
 * place, so it goes on receiving events.
 */
#include "platform/sim/dock/sim_dock_private.h"

#include "platform/sim/dock/world_dock.h"
#include "platform/sim/windows/world_displays.h"
#include "platform/sim/world.h"

#include <string>
#include <vector>

namespace zelmar::platform::sim {

namespace {

constexpr std::uint32_t kConnectionID = 0x5A17;

} // namespace

SimDockPrivate::SimDockPrivate(World& world) : world_(world) {
    displaysChanged_ = world_.displays().changed().connect([this] { postAvailableBoundsChanged(); });
}

bool SimDockPrivate::hasDockRectFunctions() {
    const bool connection = !world_.faults().take("DockPrivate.resolve", "SLSMainConnectionID");
    // Both faults are asked for before the results are combined; joining the calls with && would
    // skip the second whenever the first symbol is missing.
    const bool rect = !world_.faults().take("DockPrivate.resolve", "SLSGetDockRectWithOrientation");
    world_.calls().record("DockPrivate", "resolve", {}, connection && rect ? "true" : "false");
    return connection && rect;
}

std::uint32_t SimDockPrivate::mainConnectionID() {
    world_.calls().record("DockPrivate", "mainConnectionID", {}, std::to_string(kConnectionID));
    return kConnectionID;
}

DockRectReading SimDockPrivate::dockRectWithOrientation(std::uint32_t connection) {
    DockRectReading reading;
    if (auto fault = world_.faults().take("DockPrivate.dockRectWithOrientation")) {
        reading.status = static_cast<std::int32_t>(fault->error.code);
    } else if (auto placement = world_.dock().placement()) {
        const std::vector<SimDisplay>& displays = world_.displays().list();
        const double primaryHeight = displays.empty() ? 0 : displays.front().frame.size.height;
        const Rect frame = placement->layout.frame;
        // Window-server y runs down from the primary display's top, so the Dock's top edge is
        // measured from there: a height of 900 with a frame at y 0, 70 deep, gives 900 - (0 + 70)
        // = 830.
        reading.windowServerFrame = Rect(frame.origin.x, primaryHeight - (frame.origin.y + frame.size.height),
                                         frame.size.width, frame.size.height);
        reading.orientation = dockEdgeCode(placement->edge);
    }
    world_.calls().record("DockPrivate", "dockRectWithOrientation", {std::to_string(connection)},
                          std::to_string(reading.status));
    return reading;
}

DockPrivate::Installation SimDockPrivate::installAvailableBoundsHandler(AvailableBoundsHandler handler,
                                                                        void* userData) {
    Installation installation;
    if (auto fault = world_.faults().take("DockPrivate.installAvailableBoundsHandler")) {
        installation.status = static_cast<OSStatus>(fault->error.code);
    } else {
        // References start at 1 and count up, so one that was removed does not later name another
        // handler.
        const EventHandlerRef ref = nextRef_++;
        handlers_[ref] = Installed{std::move(handler), userData};
        installation.handler = ref;
    }
    world_.calls().record("DockPrivate", "installAvailableBoundsHandler", {}, std::to_string(installation.status));
    return installation;
}

OSStatus SimDockPrivate::removeAvailableBoundsHandler(EventHandlerRef handler) {
    OSStatus status = 0;
    if (auto fault = world_.faults().take("DockPrivate.removeAvailableBoundsHandler")) {
        status = static_cast<OSStatus>(fault->error.code);
    } else {
        // Erasing an unknown reference does nothing and still reports 0.
        handlers_.erase(handler);
    }
    world_.calls().record("DockPrivate", "removeAvailableBoundsHandler", {std::to_string(handler)},
                          std::to_string(status));
    return status;
}

void SimDockPrivate::postAvailableBoundsChanged() {
    // Handlers may install or remove handlers while they run; deliver to those installed now.
    std::vector<EventHandlerRef> refs;
    for (const auto& entry : handlers_) {
        refs.push_back(entry.first);
    }
    for (EventHandlerRef ref : refs) {
        const auto found = handlers_.find(ref);
        // An earlier handler in this round may have removed this one.
        if (found == handlers_.end()) {
            continue;
        }
        // Copied so that a handler that removes itself does not destroy the function it is running
        // in.
        const AvailableBoundsHandler handler = found->second.handler;
        void* userData = world_.faults().take("DockPrivate.deliverWithoutContext") ? nullptr : found->second.userData;
        // The handler runs while this argument is evaluated, so what it records precedes this
        // entry.
        world_.calls().record("DockPrivate", "availableBoundsChanged", {std::to_string(ref)},
                              std::to_string(handler(userData)));
    }
}

} // namespace zelmar::platform::sim
