/*
 * Answers window-list queries by reading the world's windows first and the desktop's own windows
 * after them, which keeps the desktop rearmost in the results. entryOf() gives both kinds the same
 * dictionary shape. Where a fault rule applies, it is taken before any window is read, and the
 * answer is then nullopt, which callers can tell from an empty list. The image and Spaces queries
 * are handed out as callables, and an empty callable means the system lacks the call.
 */
#include "platform/sim/windows/sim_window_server.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/windows/world_desktop.h"
#include "platform/sim/windows/world_window_images.h"
#include "platform/sim/windows/world_windows.h"
#include "platform/sim/world.h"

#include <algorithm>

namespace zelmar::platform::sim {

namespace {

PlistValue entryOf(const SimWindow& window, const std::optional<std::string>& ownerName) {
    PlistDictionary bounds;
    bounds.set("X", PlistValue(window.frame.origin.x));
    bounds.set("Y", PlistValue(window.frame.origin.y));
    bounds.set("Width", PlistValue(window.frame.size.width));
    bounds.set("Height", PlistValue(window.frame.size.height));
    PlistDictionary entry;
    entry.set(std::string(kCGWindowNumber), PlistValue(static_cast<std::int64_t>(window.number)));
    entry.set(std::string(kCGWindowOwnerPID), PlistValue(static_cast<std::int64_t>(window.owner)));
    // An unknown owner name leaves the key out of the entry altogether, so readers must cope with
    // its absence and not expect an empty string.
    if (ownerName) {
        entry.set(std::string(kCGWindowOwnerName), PlistValue(*ownerName));
    }
    entry.set(std::string(kCGWindowName), PlistValue(window.title));
    entry.set(std::string(kCGWindowBounds), PlistValue(std::move(bounds)));
    entry.set(std::string(kCGWindowIsOnscreen), PlistValue(window.onScreen));
    entry.set(std::string(kCGWindowLayer), PlistValue(static_cast<std::int64_t>(window.level)));
    entry.set(std::string(kCGWindowAlpha), PlistValue(window.alpha));
    return PlistValue(std::move(entry));
}

} // namespace

std::optional<std::vector<PlistValue>> SimWindowServer::copyWindowInfo(WindowListOptions options) const {
    // The same text is the argument that fault rules match on and the one written to the log.
    const std::string scope = options.scope == WindowListScope::all ? "all" : "onScreenOnly";
    if (world_.faults().take("WindowServer.copyWindowInfo", scope)) {
        world_.calls().record("WindowServer", "copyWindowInfo", {scope}, "null");
        return std::nullopt;
    }
    std::vector<PlistValue> entries;
    for (const SimWindow& window : world_.windows().list()) {
        if (options.scope == WindowListScope::onScreenOnly && !window.onScreen) {
            continue;
        }
        entries.push_back(entryOf(window, ownerNameOf(window)));
    }
    // Desktop windows are governed by excludeDesktop alone; the on-screen filter above is not
    // applied to them.
    if (!options.excludeDesktop) {
        for (const DesktopWindow& desktop : world_.desktop().windows()) {
            entries.push_back(entryOf(desktop.window, desktop.ownerName));
        }
    }
    world_.calls().record("WindowServer", "copyWindowInfo", {scope}, std::to_string(entries.size()));
    return entries;
}

std::optional<std::vector<PlistValue>>
SimWindowServer::copyWindowDescriptions(const std::vector<WindowNumber>& numbers) const {
    if (world_.faults().take("WindowServer.copyWindowDescriptions")) {
        world_.calls().record("WindowServer", "copyWindowDescriptions", {}, "null");
        return std::nullopt;
    }
    std::vector<PlistValue> entries;
    const std::vector<DesktopWindow> desktop = world_.desktop().windows();
    for (const WindowNumber number : numbers) {
        // The world's windows are tried before the desktop's. A number that names neither is
        // skipped and a repeated one is answered again: for 7, 99, 7 with only 7 known, the result
        // has two entries and the log shows 3 asked, 2 answered.
        if (const std::optional<SimWindow> window = world_.windows().window(number)) {
            entries.push_back(entryOf(*window, ownerNameOf(*window)));
            continue;
        }
        const auto found = std::find_if(desktop.begin(), desktop.end(),
                                        [number](const DesktopWindow& each) { return each.window.number == number; });
        if (found != desktop.end()) {
            entries.push_back(entryOf(found->window, found->ownerName));
        }
    }
    world_.calls().record("WindowServer", "copyWindowDescriptions", {std::to_string(numbers.size())},
                          std::to_string(entries.size()));
    return entries;
}

// Our own pid is tested first because its name comes from the main bundle and not from the process
// table. For other owners the result is empty when the process is not found or has no localized
// name.
std::optional<std::string> SimWindowServer::ownerNameOf(const SimWindow& window) const {
    if (window.owner == world_.windows().ownPid()) {
        return world_.mainBundle().displayName;
    }
    const auto owner = world_.apps().process(window.owner);
    return owner ? owner->localizedName : std::nullopt;
}

WindowNumber SimWindowServer::windowNumberAt(Point location, WindowNumber below) const {
    return world_.windows().windowAtAppKitPoint(location, below);
}

std::optional<std::vector<WindowNumber>> SimWindowServer::windowNumbers(WindowNumberScope scope) const {
    const WorldWindows& windows = world_.windows();
    std::vector<WindowNumber> numbers;
    for (const SimWindow& window : windows.list()) {
        // Both scopes require the window to be on screen; the scope only decides whether other
        // owners' windows count.
        if (window.onScreen && (scope == WindowNumberScope::allApplications || window.owner == windows.ownPid())) {
            numbers.push_back(window.number);
        }
    }
    if (scope == WindowNumberScope::allApplications) {
        const std::vector<WindowNumber> desktop = world_.desktop().windowNumbers();
        numbers.insert(numbers.end(), desktop.begin(), desktop.end());
    }
    return numbers;
}

// Availability is checked when the callable is fetched, not each time it is used. Callers must
// test the result before calling it, since invoking an empty std::function throws.
WindowImageCall SimWindowServer::windowImageCall() const {
    if (!world_.desktop().isWindowImageCallAvailable()) {
        return {};
    }
    // The callable captures the world and not this object, so it may outlive the SimWindowServer
    // but must not outlive the World.
    return [&world = world_](WindowNumber number) -> std::optional<Image> {
        const std::string argument = std::to_string(number);
        if (world.faults().take("WindowServer.createImage", argument)) {
            world.calls().record("WindowServer", "createImage", {argument}, "null");
            return std::nullopt;
        }
        const std::optional<SimWindow> window = world.windows().window(number);
        // Our own windows take the second branch together with numbers missing from the window
        // list, so windowImages() is never asked for the pixels of one of ours.
        std::optional<Image> image = window && window->owner != world.windows().ownPid()
                                         ? world.windowImages().copy(number)
                                         : world.desktop().copyWindow(number);
        world.calls().record("WindowServer", "createImage", {argument}, image ? "image" : "null");
        return image;
    };
}

SpacesForWindowsCall SimWindowServer::spacesForWindowsCall() const {
    if (world_.desktop().spacesCall() == WorldDesktop::SpacesCall::missing) {
        return {};
    }
    return [&world = world_](const std::vector<WindowNumber>& windows) -> std::optional<PlistValue> {
        std::vector<std::string> arguments;
        for (const WindowNumber window : windows) {
            arguments.push_back(std::to_string(window));
        }
        // Logged before the fault is taken, so a call that fails is in the log as well, without a
        // result.
        world.calls().record("WindowServer", "copySpacesForWindows", arguments);
        if (world.faults().take("WindowServer.copySpacesForWindows")) {
            return std::nullopt;
        }
        // Answers a string where callers expect an array, which makes them go through their type
        // check.
        if (world.desktop().spacesCall() == WorldDesktop::SpacesCall::malformed) {
            return PlistValue(std::string("spaces"));
        }
        // The desktop's one ordinary Space, listed once for all the windows on it.
        PlistArray spaces;
        // One match is enough: windows 5 and 6 both on the Space give [1], not [1, 1]. If every
        // number is unknown or on no Space, the answer is an empty array, not nullopt.
        for (const WindowNumber window : windows) {
            if (!world.desktop().isOnNoSpace(window) && world.windows().window(window)) {
                spaces.push_back(PlistValue(std::int64_t{1}));
                break;
            }
        }
        return PlistValue(std::move(spaces));
    };
}

} // namespace zelmar::platform::sim
