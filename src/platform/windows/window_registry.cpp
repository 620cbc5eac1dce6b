/*
 * Takes the frontmost window at a point from the server and keeps its number only if the registry
 * lists it, so another application's window on top yields 0.
 */
#include "platform/windows/window_registry.h"

#include "platform/windows/window_server.h"

#include <algorithm>

namespace zelmar::platform {

WindowNumber ownWindowAt(const WindowServer& server, const WindowRegistry& registry, Point location) {
    const WindowNumber number = server.windowNumberAt(location);
    if (number == 0) {
        return 0;
    }
    const std::vector<WindowNumber> own = registry.ownWindowsFrontToBack();
    return std::find(own.begin(), own.end(), number) != own.end() ? number : 0;
}

} // namespace zelmar::platform
