#include "palette/window/pointer/tooltip_pointer_signpost.h"

#include "foundation/logging/loggers.h"
#include "foundation/logging/signposter.h"

#include <string>

namespace zelmar {

void emitTooltipPointerSignpost(const platform::InputEvent& event, std::string_view source,
                                const TooltipPointerSignpost& values) {
    constexpr Signposter signposter(Loggers::windows);
    if (!signposter.isEnabled()) {
        return;
    }
    signposter.emitEvent("Tooltip pointer",
                         "window=%ld recipient=%ld source=%{public}s accepts_motion=%{bool}d type=%lu event=%f "
                         "arrival=%f age_ms=%f event_x=%f event_y=%f current_x=%f current_y=%f",
                         values.panelWindowNumber, static_cast<std::int64_t>(event.windowNumber), std::string(source),
                         values.acceptsMotion, static_cast<std::uint64_t>(event.type), event.timestamp, values.uptime,
                         (values.uptime - event.timestamp) * 1000, values.eventLocation.x, values.eventLocation.y,
                         values.point.x, values.point.y);
}

} // namespace zelmar
