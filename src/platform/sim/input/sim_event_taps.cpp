/*
 * Passes event tap calls on to the World's tap registry, which is fetched again on each call, so
 * no tap state is kept here. The handle that createTap answers is what the other calls pass back
 * to name their tap.
 */
#include "platform/sim/input/sim_event_taps.h"

#include "platform/sim/input/world_input.h"
#include "platform/sim/world.h"

namespace zelmar::platform::sim {

std::shared_ptr<EventTap> SimEventTaps::createTap(TapOptions options, Callback callback) {
    return world_.input().taps().create(options, std::move(callback));
}

bool SimEventTaps::addToRunLoop(const std::shared_ptr<EventTap>& tap, std::shared_ptr<RunLoop> loop) {
    return world_.input().taps().install(tap, std::move(loop));
}

bool SimEventTaps::enable(const std::shared_ptr<EventTap>& tap, bool enabled) {
    return world_.input().taps().enable(tap, enabled);
}

bool SimEventTaps::isEnabled(const std::shared_ptr<EventTap>& tap) const {
    return world_.input().taps().isEnabled(tap);
}

void SimEventTaps::invalidate(const std::shared_ptr<EventTap>& tap) {
    world_.input().taps().invalidate(tap);
}

// Goes through WorldInput rather than its taps, because a posted event also needs the check for a
// running process, the delivery log and our own sink.
bool SimEventTaps::postToPid(const InputEvent& event, Pid pid) {
    return world_.input().postToPid(event, pid);
}

bool SimEventTaps::isSecureEventInputEnabled() const {
    return world_.input().taps().isSecureInput();
}

} // namespace zelmar::platform::sim
