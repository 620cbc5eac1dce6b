#include "platform/sim/system/sim_pasteboard.h"

#include "platform/sim/world.h"

namespace zelmar::platform::sim {

bool SimPasteboard::setString(const std::string& text) {
    const bool accepted = !world_.faults().take("Pasteboard.setString", text);
    world_.calls().record("Pasteboard", "setString", {text}, accepted ? "true" : "false");
    text_ = accepted ? std::optional(text) : std::nullopt;
    return accepted;
}

} // namespace zelmar::platform::sim
