#pragma once

// The "Tooltip pointer" signpost: one event per pointer event a palette window judges for its
// tooltip, with where the event was, where it is judged and how late it arrived. Emitted by the
// hosting view's own motion handling and by the controller's pointer intake, on the "windows"
// logger; nothing is formatted while signposts are off.

#include "platform/windows/input_event.h"

#include "foundation/geometry.h"

#include <cstdint>
#include <string_view>

namespace zelmar {

struct TooltipPointerSignpost {
    std::int64_t panelWindowNumber = 0;
    bool acceptsMotion = false;
    // Seconds of uptime when the event is handled.
    double uptime = 0;
    // The event's location in screen space.
    Point eventLocation;
    // The point it is judged at.
    Point point;
};

void emitTooltipPointerSignpost(const platform::InputEvent& event, std::string_view source,
                                const TooltipPointerSignpost& values);

} // namespace zelmar
