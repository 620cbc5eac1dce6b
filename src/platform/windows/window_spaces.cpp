#include "platform/windows/window_spaces.h"

#include "foundation/logging/loggers.h"

namespace zelmar::platform {

std::optional<bool> windowHasAssignedSpace(const WindowServer& server, WindowNumber window) {
    const SpacesForWindowsCall call = server.spacesForWindowsCall();
    if (!call) {
        return std::nullopt;
    }
    return readSpaceMembership(call({window}), window);
}

std::optional<bool> readSpaceMembership(const std::optional<PlistValue>& answer, WindowNumber window) {
    if (!answer) {
        Loggers::windows.debug("Window Space membership query returned no value for window %{public}u", window);
        return std::nullopt;
    }
    const PlistArray* spaces = answer->asArray();
    bool wellFormed = spaces != nullptr;
    for (const PlistValue& space : spaces ? *spaces : PlistArray{}) {
        // A Space number is a whole number above 0; a fraction, 0 or below names none.
        const std::optional<std::int64_t> number = space.isInteger() ? space.asInt64() : std::nullopt;
        wellFormed = wellFormed && number && *number > 0;
    }
    if (!wellFormed) {
        // The kind's place in PlistKind stands for the answer's type.
        Loggers::windows.error(
            "Window Space membership query returned malformed data for window %{public}u, CF type %{public}lu", window,
            static_cast<unsigned long>(answer->kind()));
        return std::nullopt;
    }
    return !spaces->empty();
}

} // namespace zelmar::platform
