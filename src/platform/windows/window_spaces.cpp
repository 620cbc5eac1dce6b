#include "platform/windows/window_spaces.h"

namespace zelmar::platform {

std::optional<bool> windowHasAssignedSpace(const WindowServer& server, WindowNumber window) {
    const SpacesForWindowsCall call = server.spacesForWindowsCall();
    if (!call) {
        return std::nullopt;
    }
    const std::optional<PlistValue> answer = call({window});
    const PlistArray* spaces = answer ? answer->asArray() : nullptr;
    if (spaces == nullptr) {
        return std::nullopt;
    }
    for (const PlistValue& space : *spaces) {
        if (!space.asInt64()) {
            return std::nullopt;
        }
    }
    return !spaces->empty();
}

} // namespace zelmar::platform
