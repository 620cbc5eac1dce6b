#pragma once

// SimWindowServer: the window list of the simulated Mac (WorldWindows), front to back, with every
// key of a real entry: number, owner pid and name, title, bounds, on-screen flag, layer and alpha.
// A fault rule on "WindowServer.copyWindowInfo" (any action) makes the call answer no list. Every
// call is logged. `windowNumberAt` and `windowNumbers` read the same registry. The desktop's own
// windows (WorldDesktop) stand behind it all: listed unless desktop elements are excluded, never
// under the mouse. The window image call copies them and other applications' windows (their pixels,
// at their display's scale; ours not), unless the desktop took it away; a fault rule on
// "WindowServer.createImage" (argument: the window number) makes a copy fail.
// `copyWindowDescriptions` answers the entries of the numbers that name a window, in their order;
// a fault rule on "WindowServer.copyWindowDescriptions" makes it answer no list.

#include "platform/windows/window_server.h"

#include <optional>
#include <string>
#include <vector>

namespace zelmar::platform::sim {

class World;
struct SimWindow;

class SimWindowServer final : public WindowServer {
public:
    explicit SimWindowServer(World& world) : world_(world) {}

    std::optional<std::vector<PlistValue>> copyWindowInfo(WindowListOptions options) const override;
    std::optional<std::vector<PlistValue>>
    copyWindowDescriptions(const std::vector<WindowNumber>& numbers) const override;
    WindowNumber windowNumberAt(Point location, WindowNumber below = 0) const override;
    std::optional<std::vector<WindowNumber>> windowNumbers(WindowNumberScope scope) const override;
    // The simulated Dock stands at the system's Dock level.
    std::int32_t dockWindowLevel() const override { return windowLevel(WindowLevelKey::dock); }
    WindowImageCall windowImageCall() const override;
    SpacesForWindowsCall spacesForWindowsCall() const override;

private:
    std::optional<std::string> ownerNameOf(const SimWindow& window) const;

    World& world_;
};

} // namespace zelmar::platform::sim
