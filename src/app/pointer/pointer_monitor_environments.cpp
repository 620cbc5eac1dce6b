/*
 * Builds the sets of callbacks through which the two pointer monitors reach the platform, and
 * forwards menu tracking to the global one. The callbacks capture the host's service pointers by
 * value, so none of them refers back to the Host object. Monitor tokens travel as type-erased
 * shared pointers, wrapped on registration and unwrapped on removal, so both ends must agree on
 * the type inside.
 */
#include "app/pointer/pointer_monitor_environments.h"

#include <unistd.h>

namespace zelmar::app {

namespace {

using Token = std::shared_ptr<void>;

// An absent token becomes a null pointer, which removeMonitor takes as nothing to remove.
Token tokenFor(std::optional<platform::MonitorToken> token) {
    return token ? std::make_shared<platform::MonitorToken>(*token) : nullptr;
}

// The cast from void is unchecked, so a non-null token must be one that tokenFor made.
void removeMonitor(platform::PointerInput& input, const Token& token) {
    if (token) {
        input.removeMonitor(*std::static_pointer_cast<platform::MonitorToken>(token));
    }
}

} // namespace

GlobalPointerMonitor::Environment globalPointerMonitorEnvironment(const platform::Host& host,
                                                                  std::shared_ptr<PassivePointerTaps> taps) {
    GlobalPointerMonitor::Environment environment;
    const std::shared_ptr<platform::PointerInput> input = host.pointerInput;
    environment.addMonitor = [input](std::uint64_t mask, std::function<void(const platform::InputEvent&)> handler) {
        return tokenFor(input->addGlobalMonitor(mask, std::move(handler)));
    };
    // The taps live as long as the monitor that uses them.
    environment.taps = taps.get();
    // The body does not use `taps`; capturing it is what keeps the object behind the raw
    // `environment.taps` pointer alive. Dropping the capture could leave that pointer dangling.
    environment.removeMonitor = [input, taps](Token token) { removeMonitor(*input, token); };
    environment.pointerLocation = [input] { return input->mouseLocation(); };
    environment.pressedMouseButtons = [input] { return input->pressedMouseButtons(); };
    const std::shared_ptr<platform::WindowServer> server = host.windowServer;
    environment.windowNumber = [server](Point point) {
        return static_cast<std::int64_t>(server->windowNumberAt(point));
    };
    // A server that gives no list yields nullopt, which stays distinct from an empty list of
    // windows.
    environment.windowNumbers = [server]() -> std::optional<std::vector<std::int64_t>> {
        const std::optional<std::vector<platform::WindowNumber>> numbers =
            server->windowNumbers(platform::WindowNumberScope::allApplications);
        if (!numbers) {
            return std::nullopt;
        }
        return std::vector<std::int64_t>(numbers->begin(), numbers->end());
    };
    // The screens are asked on each call, so a changed arrangement is seen; with no screens there
    // is no frame, and front() is not reached.
    environment.firstScreenFrame = [screens = host.screens]() -> std::optional<Rect> {
        const std::vector<platform::ScreenInfo> all = screens->screens();
        return all.empty() ? std::nullopt : std::optional<Rect>(all.front().frame);
    };
    // The registry's process id takes precedence; the system's own id serves when the host has no
    // registry.
    environment.ownPID = host.windowRegistry ? static_cast<std::int32_t>(host.windowRegistry->ownPid())
                                             : static_cast<std::int32_t>(::getpid());
    return environment;
}

ZelmarVekSpaceReservationPointerMonitor::Environment spaceReservationPointerEnvironment(const platform::Host& host) {
    ZelmarVekSpaceReservationPointerMonitor::Environment environment;
    const std::shared_ptr<platform::PointerInput> input = host.pointerInput;
    environment.addLocalMonitor =
        [input](std::uint64_t mask,
                std::function<std::optional<platform::InputEvent>(const platform::InputEvent&)> handler) {
            return tokenFor(input->addLocalMonitor(mask, std::move(handler)));
        };
    environment.removeLocalMonitor = [input](Token token) { removeMonitor(*input, token); };
    environment.pointerLocation = [input] { return input->mouseLocation(); };
    // Our windows' moves are mirrored into the registry; a change of their order stands in for the
    // notices of moved windows and closed menus, which this platform does not send.
    if (host.windowRegistry) {
        // This token holds a Connection, not a MonitorToken, so it must not be handed to
        // removeLocalMonitor. Without a registry the callback is not assigned here.
        environment.observeTrackingLocationChanges = [registry = host.windowRegistry](std::function<void()> changed) {
            return Token(std::make_shared<Connection>(registry->orderChanged().connect(std::move(changed))));
        };
    }
    return environment;
}

ScopedConnections connectMenuTracking(platform::Menus& menus, std::weak_ptr<GlobalPointerMonitor> monitor) {
    // The monitor keys a tracking session on the menu's identity; the menu outlives its tracking,
    // so the handle it is given does not own it.
    const auto handle = [](platform::Menu& menu) {
        // Aliasing an empty shared_ptr gives a handle with the menu's address but no ownership:
        // its use count is 0 and dropping it deletes nothing. Both notices for one menu therefore
        // carry the same address, and the handle must not be followed after the menu is destroyed.
        return std::shared_ptr<platform::Menu>(std::shared_ptr<platform::Menu>(), &menu);
    };
    ScopedConnections connections;
    connections.add(menus.trackingBegan().connect([monitor, handle](platform::Menu& menu) {
        // The locked pointer keeps the monitor alive through the call; once the monitor is gone,
        // the notice is dropped.
        if (const std::shared_ptr<GlobalPointerMonitor> alive = monitor.lock()) {
            alive->menuDidBeginTracking(handle(menu));
        }
    }));
    connections.add(menus.trackingEnded().connect([monitor, handle](platform::Menu& menu) {
        if (const std::shared_ptr<GlobalPointerMonitor> alive = monitor.lock()) {
            alive->menuDidEndTracking(handle(menu));
        }
    }));
    return connections;
}

} // namespace zelmar::app
